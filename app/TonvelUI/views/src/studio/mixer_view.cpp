/*
 * Shows the document's timeline as a sideways-scrolling row of mixer strips, with the loudness
 * panel after a divider, or an empty state when there is no timeline. The timeline and bundle
 * signals rebuild the row through reload. reload matches new strip values to the existing
 * MixerStrip widgets by strip key, so a strip that stays keeps its widget. The track selection
 * signal only restyles the strips, and the meter signal only hands each strip its meter.
 * dock_mixer puts a MixerView into the studio's dock while the mixer panel is chosen there.
 */
#include "tonvel_ui/views/studio/mixer_view.hpp"

#include <QHBoxLayout>
#include <QPainter>
#include <QScrollArea>
#include <QStyle>
#include <QVBoxLayout>
#include <algorithm>

#include "tonvel_design/core/tokens.hpp"
#include "tonvel_design/widgets/indicators.hpp"
#include "tonvel_design/widgets/paint.hpp"
#include "tonvel_ui/core/studio/mixer_strips.hpp"
#include "tonvel_ui/models/compile_cycle.hpp"
#include "tonvel_ui/models/document_model.hpp"
#include "tonvel_ui/models/document_project.hpp"
#include "tonvel_ui/models/studio/studio_edits.hpp"
#include "tonvel_ui/models/transport.hpp"
#include "tonvel_ui/views/design_names.hpp"
#include "tonvel_ui/views/lab_text.hpp"
#include "tonvel_ui/views/qt_text.hpp"
#include "tonvel_ui/views/studio/loudness_panel.hpp"
#include "tonvel_ui/views/studio/mixer_strip.hpp"
#include "tonvel_ui/views/studio/studio_space.hpp"

namespace tonvel_ui::views {

namespace {

// Margin around the strip row on all four sides; the next two set the gap between strips and the
// space on each side of the divider's hairline.
constexpr int kMixerInset = 8;
constexpr int kMixerStripGap = 1;
constexpr int kMixerDividerSpace = 4;

// The hairline turned upright, as tall as the row.
QWidget* vertical_hairline() {
  auto* rule = new Hairline;
  rule->setMinimumHeight(0);
  rule->setMaximumHeight(QWIDGETSIZE_MAX);
  rule->setFixedWidth(1);
  // The height limits are opened first so that the expanding policy can give the rule the row's
  // full height.
  rule->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Expanding);
  return rule;
}

// The scrollers show what lies under them: the mixer's canvas.
QScrollArea* clear_mixer_scroller() {
  auto* scroller = new QScrollArea;
  scroller->setWidgetResizable(true);
  scroller->setFrameShape(QFrame::NoFrame);
  // Without its own fill, the viewport lets the colour that MixerView::paintEvent lays down show
  // through.
  scroller->viewport()->setAutoFillBackground(false);
  // The strips' controls take the focus; the scroller follows it.
  scroller->setFocusPolicy(Qt::NoFocus);
  return scroller;
}

}  // namespace

MixerView::MixerView(models::DocumentModel& model, QWidget* parent) : QWidget(parent), model_(model) {
  setObjectName(QStringLiteral("mixer"));
  setAccessibleName(tr("Mixer"));
  auto* outer = new QVBoxLayout(this);
  outer->setContentsMargins(0, 0, 0, 0);
  empty_ = new tw::EmptyState(qt_text(core::mixer_text::kEmptyTitle), qt_text(core::mixer_text::kEmptyMessage),
                              qt_text(core::mixer_text::kEmptySymbol));
  outer->addWidget(empty_);

  scroller_ = clear_mixer_scroller();
  scroller_->setHorizontalScrollBarPolicy(Qt::ScrollBarAsNeeded);
  // The resizable content follows the viewport's height, so only sideways scrolling is needed.
  scroller_->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  auto* content = new QWidget;
  content->setAutoFillBackground(false);
  row_ = new QHBoxLayout(content);
  row_->setContentsMargins(kMixerInset, kMixerInset, kMixerInset, kMixerInset);
  row_->setSpacing(kMixerStripGap);

  // divider_ is kept as a member because reload moves it in front of the master strip whenever the
  // row is reordered.
  divider_ = new QWidget;
  auto* divider_row = new QHBoxLayout(divider_);
  divider_row->setContentsMargins(kMixerDividerSpace, 0, kMixerDividerSpace, 0);
  divider_row->addWidget(vertical_hairline());
  loudness_ = new LoudnessPanel(model_.transport(), model_.audio());
  auto* loudness_scroller = clear_mixer_scroller();
  // The panel keeps its width beside the scroller's bar.
  const int bar = loudness_scroller->style()->pixelMetric(QStyle::PM_ScrollBarExtent);
  loudness_scroller->setFixedWidth(LoudnessPanel::kWidth + bar);
  loudness_scroller->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  loudness_scroller->setWidget(loudness_);
  loudness_->setParent(loudness_scroller->viewport());
  // Not resizable: the panel keeps the size adjustSize gives it and scrolls upright when it is
  // taller than the view.
  loudness_scroller->setWidgetResizable(false);
  loudness_->adjustSize();
  row_->addWidget(divider_);
  row_->addWidget(loudness_scroller);
  // The trailing stretch keeps the strips packed to the left.
  row_->addStretch(1);
  scroller_->setWidget(content);
  outer->addWidget(scroller_);

  // Only a new timeline or bundle rebuilds the row; a selection change restyles the strips and a
  // meter change only updates meters.
  connect(&model_.compile_cycle(), &models::CompileCycle::timelineChanged, this, &MixerView::reload);
  connect(&model_.project(), &models::DocumentProject::bundleChanged, this, &MixerView::reload);
  connect(&model_.studio_edits(), &models::StudioEdits::selectedTrackChanged, this, &MixerView::refresh_strips);
  connect(&model_.transport(), &models::Transport::metersChanged, this, &MixerView::update_meters);
  reload();
}

void MixerView::reload() {
  const auto& timeline = model_.compile_cycle().timeline();
  empty_->setVisible(!timeline);
  scroller_->setVisible(timeline.has_value());
  // With no timeline, every strip widget is deleted and the empty state shows instead.
  if (!timeline) {
    for (MixerStrip* s : strips_) delete s;
    strips_.clear();
    return;
  }
  const auto& edits = model_.studio_edits();
  // Each strip's colour index comes from the studio edits for its track.
  const auto values =
      core::mixer_strips(*timeline, [&edits](const tonvel_bridge::TimelineTrack& t) { return edits.color_index(t); });

  // Strips are kept by their address: one whose strip is still there takes
  // its new values in place, so a control under the pointer stays.
  std::vector<MixerStrip*> kept;
  kept.reserve(values.size());
  for (const core::StripValues& v : values) {
    // A matched entry is set to nullptr, so a repeated key cannot claim the same widget twice and
    // the delete loop below passes over it.
    const auto it = std::find_if(strips_.begin(), strips_.end(),
                                 [&](MixerStrip* s) { return s != nullptr && s->values().strip == v.strip; });
    if (it != strips_.end()) {
      (*it)->set_values(v);
      kept.push_back(*it);
      *it = nullptr;
    } else {
      kept.push_back(new MixerStrip(model_.studio_edits(), v));
    }
  }
  // Deleting a null pointer does nothing, so only the unmatched old strips are destroyed.
  for (MixerStrip* gone : strips_) delete gone;
  strips_ = std::move(kept);

  // Tracks and buses, the divider, then the master. The row is reordered
  // only when a strip came or went.
  std::vector<QWidget*> order(strips_.begin(), strips_.end());
  order.insert(order.end() - 1, divider_);
  bool in_order = true;
  // The check walks the layout from index 0. A new strip is not in the layout yet, so it always
  // fails the check and forces a reorder.
  for (std::size_t i = 0; i < order.size() && in_order; ++i) {
    const QLayoutItem* item = row_->itemAt(static_cast<int>(i));
    in_order = item != nullptr && item->widget() == order[i];
  }
  if (!in_order) {
    for (QWidget* w : order) row_->removeWidget(w);
    // Inserting from index 0 keeps the loudness scroller and the stretch after the strips, and it
    // places the new strips in the row.
    for (std::size_t i = 0; i < order.size(); ++i) row_->insertWidget(static_cast<int>(i), order[i]);
  }
  // New strips get their meters at once, without waiting for the next meter signal.
  update_meters();
}

void MixerView::paintEvent(QPaintEvent*) {
  QPainter p(this);
  p.fillRect(rect(), tw::token_color(td::ColorToken::canvas, *this));
}

void MixerView::refresh_strips() {
  // Each strip restyles itself against the new track selection.
  for (MixerStrip* s : strips_) s->refresh();
}

void dock_mixer(StudioSpace& space, models::DocumentModel& model) {
  const auto fill = [&space, &model] {
    // The mixer is wanted only while the dock panel's name equals StudioSpace::kDockMixer.
    const bool wanted = space.dock_panel().toStdString() == StudioSpace::kDockMixer;
    const bool shown = qobject_cast<MixerView*>(space.dock_content()) != nullptr;
    // A new MixerView is made only into an empty dock, so content from another panel is never
    // replaced here.
    if (wanted && !shown && space.dock_content() == nullptr) space.set_dock_content(new MixerView(model));
    // The mixer is removed once another panel is chosen.
    if (!wanted && shown) space.set_dock_content(nullptr);
  };
  QObject::connect(&space, &StudioSpace::dockChanged, &space, fill);
  // Called once now so that a dock already set to the mixer is filled at once.
  fill();
}

void MixerView::update_meters() {
  const auto& meters = model_.transport().meters();
  for (MixerStrip* s : strips_) {
    const auto it = meters.find(s->values().strip);
    // A strip whose key has no entry in the meter map gets nullptr.
    s->set_meter(it == meters.end() ? nullptr : &it->second);
  }
}

}  // namespace tonvel_ui::views
