/*
 * A base widget for live lab plots: the constructor makes a zero-margin column, place() puts a
 * toolbar above a LabPlotStack that holds the plot, and follow() re-runs the subclass's
 * sync_controls() and refresh() when a matching setting changes or the refresh clock ticks.
 * place() must run before follow(), because follow() calls refresh() at once, and the refresh
 * paths reach show_nothing() and show_drawn(), which use the canvas_ and body_ that place() sets.
 */
#include "tonvel_ui/views/wavelab/live_lab_display.hpp"

#include <QVBoxLayout>

#include "tonvel_ui/models/settings_store.hpp"
#include "tonvel_ui/models/wavelab/lab_refresh.hpp"
#include "tonvel_ui/views/plot_canvas.hpp"
#include "tonvel_ui/views/wavelab/lab_display.hpp"

namespace tonvel_ui::views {

LiveLabDisplay::LiveLabDisplay(models::LabSignal& signal, models::SettingsStore& settings, QWidget* parent)
    : QWidget(parent), signal_(signal), store_(settings), controls_(settings), column_(new QVBoxLayout(this)) {
  column_->setContentsMargins(0, 0, 0, 0);
  column_->setSpacing(0);
}

LiveLabDisplay::~LiveLabDisplay() = default;

void LiveLabDisplay::place(QWidget* bar, QWidget* plot, PlotCanvas* canvas) {
  canvas_ = canvas;
  column_->addWidget(bar);
  body_ = new LabPlotStack(signal_, plot);
  column_->addWidget(body_, 1);
}

// Stacks the canvas over its read-out row in a plain widget, with the canvas taking all spare
// height, then hands that widget to the other place().
void LiveLabDisplay::place(QWidget* bar, PlotCanvas* canvas, LabReadoutRow* readouts) {
  auto* plot = new QWidget;
  auto* plot_column = new QVBoxLayout(plot);
  plot_column->setContentsMargins(0, 0, 0, 0);
  plot_column->setSpacing(0);
  plot_column->addWidget(canvas, 1);
  plot_column->addWidget(readouts);
  place(bar, plot, canvas);
}

void LiveLabDisplay::follow(models::LabRefresh& refresh, SettingFilter own) {
  connect(&store_, &models::SettingsStore::valueChanged, this, [this, own](const QString& key) {
    // Keys the filter rejects are ignored, so other views' settings cause no resync or redraw
    // here.
    if (!own(key)) return;
    sync_controls();
    this->refresh();
  });
  connect(&refresh, &models::LabRefresh::tick, this, [this] { this->refresh(); });
  // Run once now so the controls and picture match the store before the first change or tick.
  sync_controls();
  this->refresh();
}

// silent is passed straight to the plot stack's empty state, and the canvas's value is cleared so
// no stale reading remains.
void LiveLabDisplay::show_nothing(bool silent) {
  canvas_->set_value(QString());
  body_->show_empty(silent);
}

void LiveLabDisplay::show_drawn(const QString& value) {
  canvas_->set_value(value);
  body_->show_plot();
  canvas_->update();
}

}  // namespace tonvel_ui::views
