/*
 * Shows each track of the compiled timeline by its pan: the canvas draws all tracks together, and
 * a scrolling side panel lists one read-out per track under a legend. refresh() rebuilds both from
 * the compile cycle's timeline and the studio's colour index for each track. It runs on
 * construction, on every timeline change and on every bundle change of the project. With no
 * timeline or no tracks the stack shows its empty state.
 */
#include "tonvel_ui/views/wavelab/spatial_lab_view.hpp"

#include <QScrollArea>
#include <QVBoxLayout>

#include "tonvel_design/core/tokens.hpp"
#include "tonvel_design/widgets/indicators.hpp"
#include "tonvel_design/widgets/paint.hpp"
#include "tonvel_ui/models/compile_cycle.hpp"
#include "tonvel_ui/models/document_project.hpp"
#include "tonvel_ui/models/studio/studio_edits.hpp"
#include "tonvel_ui/views/design_names.hpp"
#include "tonvel_ui/views/lab_text.hpp"
#include "tonvel_ui/views/lab_toolbar.hpp"
#include "tonvel_ui/views/plot_canvas.hpp"
#include "tonvel_ui/views/qt_text.hpp"
#include "tonvel_ui/views/wavelab/lab_display.hpp"

namespace tonvel_ui::views {

namespace spatial = core::spatial_text;

SpatialLabView::SpatialLabView(const models::CompileCycle& cycle, const models::DocumentProject& project,
                               const models::StudioEdits& studio, QWidget* parent)
    : QWidget(parent), cycle_(cycle), studio_(studio) {
  auto* column = new QVBoxLayout(this);
  column->setContentsMargins(0, 0, 0, 0);
  column->setSpacing(0);

  auto* bar = new LabToolbar;
  bar->add(new TokenLabel(tr(spatial::kCaption.data()), td::fonts::caption, td::ColorToken::textTertiary));
  column->addWidget(bar);

  canvas_ = new PlotCanvas(tr(spatial::kCanvasName.data()));
  canvas_->set_painter([this](double w, double h, td::Appearance appearance) {
    // The painter reads tracks_ as refresh() last built it.
    return core::spatial_lab_display(tracks_, w, h, appearance);
  });

  auto* scroll = new QScrollArea;
  scroll->setObjectName(QStringLiteral("spatial-tracks"));
  // What it holds is read where it is; the area takes no keyboard focus.
  scroll->setFocusPolicy(Qt::NoFocus);
  scroll->setFixedWidth(kPanelWidth);
  scroll->setFrameShape(QFrame::NoFrame);
  scroll->setWidgetResizable(true);
  scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  auto* panel = new TokenBand(td::ColorToken::well);
  list_ = new QVBoxLayout(panel);
  list_->setContentsMargins(tw::to_margins(td::metrics::pad));
  list_->setSpacing(6);
  auto* legend = new TokenLabel(tr(spatial::kLegend.data()), td::fonts::caption, td::ColorToken::textSecondary);
  legend->setWordWrap(true);
  list_->addWidget(legend);
  // The stretch stays the list's last item; read-outs are inserted before it so they pack at the
  // top under the legend.
  list_->addStretch(1);
  scroll->setWidget(panel);

  stack_ = new LabChartStack(canvas_, scroll, tr(spatial::kEmptyTitle.data()), tr(spatial::kEmptyMessage.data()),
                             qt_text(spatial::kEmptySymbol));
  column->addWidget(stack_, 1);

  connect(&cycle_, &models::CompileCycle::timelineChanged, this, &SpatialLabView::refresh);
  // The track colours live in the studio state of the bundle.
  connect(&project, &models::DocumentProject::bundleChanged, this, &SpatialLabView::refresh);
  refresh();
}

SpatialLabView::~SpatialLabView() = default;

void SpatialLabView::refresh() {
  const auto& timeline = cycle_.timeline();
  // tracks_ empties first, so with no timeline the chart falls back to its empty state.
  tracks_.clear();
  if (timeline) {
    for (const tonvel_bridge::TimelineTrack& track : timeline->tracks)
      tracks_.push_back({track.name, track.pan, studio_.color_index(track)});
  }
  // One read-out per track, made anew: a compile may rename or reorder them.
  for (tw::Readout* r : readouts_) delete r;
  readouts_.clear();
  for (const core::SpatialTrack& track : tracks_) {
    readouts_.push_back(new tw::Readout(QString::fromStdString(track.name),
                                        qt_text(core::spatial_track_value(track.pan))));
    // count() - 1 is the stretch's position: with only the legend and stretch, count() is 2, so
    // the first read-out goes in at 1, after the legend, and each later one just before the
    // stretch.
    list_->insertWidget(list_->count() - 1, readouts_.back());
  }
  canvas_->set_value(qt_text(core::spatial_accessible_value(tracks_)));
  // The chart shows only when at least one track exists.
  stack_->show_chart(!tracks_.empty());
  canvas_->update();
}

}  // namespace tonvel_ui::views
