/*
 * Shows, in one fixed-height row, the audio output's description, an engine line with an overruns
 * warning, the piece summary and a monitor level slider with its gain text. The constructor builds
 * the widgets, then ties each model signal to a sync method that reads the model again and
 * rewrites the matching labels through the core text helpers. Only the slider writes back: a move
 * sets the audio port's monitor gain, and sync_monitor blocks the slider's signals while
 * positioning it, so a value coming from the port is never sent back.
 */
#include "tonvel_ui/views/status_bar.hpp"

#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QSignalBlocker>
#include <cmath>

#include "tonvel_design/core/tokens.hpp"
#include "tonvel_design/widgets/accessible_hidden.hpp"
#include "tonvel_design/widgets/paint.hpp"
#include "tonvel_design/widgets/symbol_icon.hpp"
#include "tonvel_design/widgets/value_slider.hpp"
#include "tonvel_ui/core/status_texts.hpp"
#include "tonvel_ui/models/compile_cycle.hpp"
#include "tonvel_ui/models/engine_port.hpp"
#include "tonvel_ui/models/transport.hpp"
#include "tonvel_ui/views/design_names.hpp"
#include "tonvel_ui/views/lab_text.hpp"

namespace tonvel_ui::views {

namespace {

// The bar's measures, points.
constexpr int kStatusHeight = 24;
constexpr int kStatusSpacing = 14;
constexpr int kSliderWidth = 90;
constexpr int kGainWidth = 58;
constexpr int kStatusIcon = 14;
// The monitor slider's range in tenths of a dB.
constexpr int kSliderSteps = 10;
// With kSliderSteps at 10, -600 is -60.0 dB; the top of the range is 0 dB, so the slider never
// offers gain above unity.
constexpr int kSliderMin = -600;

// A symbol drawn in a token's colour at a fixed size.
class StatusSymbol : public QWidget {
 public:
  // The symbol is copied into a std::string, so the caller's view need not outlive the widget.
  StatusSymbol(std::string_view symbol, td::ColorToken token, QWidget* parent)
      : QWidget(parent), symbol_(symbol), token_(token) {
    setFixedSize(kStatusIcon, kStatusIcon);
  }
  void set_token(td::ColorToken token) {
    token_ = token;
    update();
  }

 protected:
  void paintEvent(QPaintEvent*) override {
    QPainter p(this);
    tw::paint_symbol(p, QRectF(rect()), symbol_, tw::token_color(token_, *this));
  }

 private:
  std::string symbol_;
  td::ColorToken token_;
};

// The monitor slider works in tenths of a dB; assistive technologies get
// dB, and as text the gain as the label beside it shows it.
class MonitorSlider final : public tw::ValueSlider {
 public:
  // Holds a reference to the gain label, which must outlive the slider; both are children of the
  // same monitor widget.
  MonitorSlider(const QLabel& gain, QWidget* parent) : tw::ValueSlider(Qt::Horizontal, parent), gain_(gain) {}
  QString accessible_value() const override { return gain_.text(); }

 protected:
  // Position to dB and back: -235 reads as -23.5 dB, and -23.46 dB rounds to position -235.
  double number_at(int tenths) const override { return static_cast<double>(tenths) / kSliderSteps; }
  int position_of(double db) const override { return static_cast<int>(std::lround(db * kSliderSteps)); }

 private:
  const QLabel& gain_;
};

QLabel* status_label(QWidget* parent, td::ColorToken token = td::ColorToken::textSecondary) {
  return new TokenLabel(QString(), td::fonts::value, token, parent);
}

}  // namespace

StatusBar::StatusBar(const models::Transport& transport, const models::CompileCycle& cycle, models::AudioPort& audio,
                     QWidget* parent)
    : QWidget(parent), transport_(transport), cycle_(cycle), audio_(audio) {
  setObjectName(QStringLiteral("status-bar"));
  setFixedHeight(kStatusHeight);
  auto* row = new QHBoxLayout(this);
  row->setContentsMargins(tw::to_margins(td::metrics::inset, 0));
  row->setSpacing(kStatusSpacing);

  auto* output_group = new QHBoxLayout;
  output_group->setSpacing(tw::to_px(td::metrics::gapSmall));
  output_icon_ = new StatusSymbol("hifispeaker", td::ColorToken::textSecondary, this);
  output_ = status_label(this);
  output_->setObjectName(QStringLiteral("output-description"));
  output_group->addWidget(output_icon_);
  output_group->addWidget(output_);
  row->addLayout(output_group);

  engine_ = status_label(this);
  engine_->setObjectName(QStringLiteral("engine-line"));
  row->addWidget(engine_);
  overruns_ = status_label(this, td::ColorToken::warning);
  overruns_->setObjectName(QStringLiteral("engine-overruns"));
  row->addWidget(overruns_);
  row->addStretch(1);
  summary_ = status_label(this);
  summary_->setObjectName(QStringLiteral("piece-summary"));
  row->addWidget(summary_);

  auto* monitor = new QWidget(this);
  monitor->setToolTip(tr("Monitor level: what you hear, never what is rendered"));
  auto* monitor_row = new QHBoxLayout(monitor);
  monitor_row->setContentsMargins(0, 0, 0, 0);
  monitor_row->setSpacing(tw::to_px(td::metrics::gapSmall));
  monitor_icon_ = new StatusSymbol("speaker.wave.2", td::ColorToken::textSecondary, monitor);
  gain_ = status_label(monitor);
  gain_->setFixedWidth(kGainWidth);
  gain_->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
  // The slider says the level itself.
  tw::hide_from_accessibility(*gain_);
  slider_ = new MonitorSlider(*gain_, monitor);
  slider_->setObjectName(QStringLiteral("monitor-level"));
  slider_->setRange(kSliderMin, 0);
  slider_->setFixedWidth(kSliderWidth);
  slider_->setAccessibleName(tr("Monitor level"));
  monitor_row->addWidget(monitor_icon_);
  monitor_row->addWidget(slider_);
  monitor_row->addWidget(gain_);
  row->addWidget(monitor);

  // A user's move writes the gain at once, in tenths; updates from the
  // service are blocked so nothing is written back rounded.
  connect(slider_, &QSlider::valueChanged, this,
          [this](int tenths) { audio_.set_monitor_gain_db(static_cast<double>(tenths) / kSliderSteps); });

  connect(&audio, &models::AudioPort::hostStateChanged, this, &StatusBar::sync_output);
  connect(&audio, &models::AudioPort::monitorGainDbChanged, this, &StatusBar::sync_monitor);
  connect(&transport, &models::Transport::engineStatsChanged, this, &StatusBar::sync_engine);
  // The engine line depends on whether the transport plays as well as on the stats, so both
  // signals re-run the same sync.
  connect(&transport, &models::Transport::isPlayingChanged, this, &StatusBar::sync_engine);
  connect(&cycle, &models::CompileCycle::timelineChanged, this, &StatusBar::sync_summary);

  // Fills every label once from the current model state; the blocker in sync_monitor keeps this
  // first positioning from writing the gain back.
  sync_output();
  sync_engine();
  sync_summary();
  sync_monitor();
}

void StatusBar::paintEvent(QPaintEvent*) {
  QPainter p(this);
  p.fillRect(rect(), tw::token_color(td::ColorToken::well, *this));
}

void StatusBar::sync_output() { output_->setText(audio_.output_description()); }

void StatusBar::sync_engine() {
  const auto& stats = transport_.engine_stats();
  // Whether the engine line shows at all is decided by core::shows_engine_line from the playing
  // state and the stats; its text is only rebuilt while it shows.
  const bool shown = core::shows_engine_line(transport_.is_playing(), stats);
  engine_->setVisible(shown);
  if (shown) engine_->setText(QString::fromStdString(core::engine_line(stats)));
  const auto overruns = core::overruns_text(stats);
  // The overruns warning shows only alongside the engine line and only when overruns_text returns
  // a value; its text is still refreshed while hidden, so it is current when it appears.
  overruns_->setVisible(shown && overruns.has_value());
  if (overruns) overruns_->setText(QStringLiteral("\u26A0 ") + QString::fromStdString(*overruns));
}

void StatusBar::sync_summary() {
  const auto summary = core::piece_summary(cycle_.timeline());
  summary_->setVisible(summary.has_value());
  // With no summary the label is hidden and also emptied, so no stale text remains.
  summary_->setText(summary ? QString::fromStdString(*summary) : QString());
}

void StatusBar::sync_monitor() {
  const double db = audio_.monitor_gain_db();
  const QString text = QString::fromStdString(core::monitor_text(db));
  gain_->setText(text);
  // Blocks valueChanged until the end of the method, so setting the position does not call
  // set_monitor_gain_db with the rounded value.
  const QSignalBlocker block(slider_);
  // A non-finite gain, such as minus infinity, goes to the bottom of the range. Finite gains round
  // to tenths and clamp: -12.34 dB gives -123, +3 dB gives 30 then 0, -75 dB gives -750 then -600.
  const double tenths = std::isfinite(db) ? std::round(db * kSliderSteps) : kSliderMin;
  slider_->setValue(static_cast<int>(std::fmax(std::fmin(tenths, 0.0), kSliderMin)));
}

}  // namespace tonvel_ui::views
