/*
 * Shows one timeline track's header: name, subtitle, gain, mute and solo chips and a level meter.
 * It paints a colour bar, a selection tint and a bottom hairline. Chip toggles, clicks and menu
 * actions all go to the document model's studio edits. set_track pushes a new track snapshot into
 * every label and chip. set_meter feeds live levels to the meter. Each menu action reads track_
 * when it fires, so it acts on the latest snapshot.
 */
#include "tonvel_ui/views/studio/track_header.hpp"

#include <QAccessible>
#include <QContextMenuEvent>
#include <QHBoxLayout>
#include <QMenu>
#include <QPainter>
#include <QVBoxLayout>

#include "tonvel_design/core/tokens.hpp"
#include "tonvel_design/widgets/indicators.hpp"
#include "tonvel_design/widgets/level_meter.hpp"
#include "tonvel_design/widgets/paint.hpp"
#include "tonvel_ui/core/studio/timeline_texts.hpp"
#include "tonvel_ui/models/document_model.hpp"
#include "tonvel_ui/models/document_project.hpp"
#include "tonvel_ui/models/source_edits.hpp"
#include "tonvel_ui/models/studio/studio_edits.hpp"
#include "tonvel_ui/views/check_binding.hpp"
#include "tonvel_ui/views/design_names.hpp"
#include "tonvel_ui/views/lab_text.hpp"
#include "tonvel_ui/views/qt_text.hpp"

namespace tonvel_ui::views {

namespace {

// Width of the painted colour bar; the row's left margin adds it so the content clears the bar.
constexpr int kColourBarWidth = 4;
constexpr int kLineGap = 3;
constexpr int kMeterWidth = 10;
constexpr int kMeterInset = 6;
// Opacity of the track colour used as the background while the track is selected.
constexpr double kSelectionTint = 0.14;

// The mixer strip for a track is keyed by the track kind plus the track id narrowed to 32 bits.
models::StripID strip_of(const tonvel_bridge::TimelineTrack& track) {
  return models::StripID{tonvel_bridge::StripKind::track, static_cast<std::uint32_t>(track.id)};
}

}  // namespace

TrackHeader::TrackHeader(models::DocumentModel& model, const tonvel_bridge::TimelineTrack& track, QWidget* parent)
    : QWidget(parent), model_(model), track_(track) {
  name_ = new TokenLabel({}, td::fonts::weighted(td::fonts::body, td::FontWeight::semibold), td::ColorToken::text);
  name_->set_elide(Qt::ElideRight);
  subtitle_ = new TokenLabel({}, td::fonts::caption, td::ColorToken::textSecondary);
  subtitle_->set_elide(Qt::ElideRight);
  gain_ = new TokenLabel({}, td::fonts::caption, td::ColorToken::textTertiary);
  mute_ = new tw::ToggleChip(QStringLiteral("M"), td::color(td::ColorToken::warning, td::Appearance::light), {});
  solo_ = new tw::ToggleChip(QStringLiteral("S"), td::color(td::ColorToken::wave, td::Appearance::light), {});
  for (tw::ToggleChip* chip : {mute_, solo_}) {
    chip->setCheckable(true);
    // Clicks only: Space belongs to the workspace.
    chip->setFocusPolicy(Qt::TabFocus);
  }
  meter_ = new tw::LevelMeter;
  meter_->setFixedWidth(kMeterWidth);

  auto* chips = new QHBoxLayout;
  chips->setContentsMargins(0, 0, 0, 0);
  chips->setSpacing(tw::to_px(td::metrics::gapSmall));
  chips->addWidget(mute_);
  chips->addWidget(solo_);
  chips->addWidget(gain_);
  chips->addStretch(1);

  auto* text = new QVBoxLayout;
  text->setContentsMargins(0, 0, 0, 0);
  text->setSpacing(kLineGap);
  text->addStretch(1);
  text->addWidget(name_);
  text->addWidget(subtitle_);
  text->addLayout(chips);
  text->addStretch(1);

  auto* meter_column = new QVBoxLayout;
  meter_column->setContentsMargins(0, kMeterInset, 0, kMeterInset);
  meter_column->addWidget(meter_);

  auto* row = new QHBoxLayout(this);
  const int gap = tw::to_px(td::metrics::gap);
  // The left margin is the 4-pixel colour bar plus one gap, because paintEvent draws the bar over
  // that area.
  row->setContentsMargins(kColourBarWidth + gap, 0, gap, 0);
  row->setSpacing(gap);
  row->addLayout(text, 1);
  row->addLayout(meter_column);

  // The getters read track_ rather than the constructor's argument, so the chips follow each later
  // set_track.
  bind_check(
      *mute_, [this] { return track_.mute; }, [this](bool on) { model_.studio_edits().set_mute(strip_of(track_), on); });
  bind_check(
      *solo_, [this] { return track_.solo; }, [this](bool on) { model_.studio_edits().set_solo(strip_of(track_), on); });
  set_track(track);
}

// Selection lives in the studio edits and is compared by track id, so a header never stores its
// own selected flag.
bool TrackHeader::selected() const { return model_.studio_edits().selected_track() == track_.id; }

void TrackHeader::set_track(const tonvel_bridge::TimelineTrack& track) {
  track_ = track;
  setAccessibleName(qt_text(core::track_accessible_name(track_)));
  // Track names and instruments are data: shown as plain text.
  name_->set_full_text(qt_text(track_.name));
  subtitle_->set_full_text(qt_text(core::track_subtitle(track_)));
  gain_->set_full_text(qt_text(core::track_gain_text(track_.gain_db)));
  // Mute and solo get the same treatment: tooltip, accessible name and checked state, each taken
  // from the new snapshot.
  for (const auto& [chip, help, name, on] :
       {std::tuple{mute_, core::mute_help(track_), core::mute_name(track_), track_.mute},
        std::tuple{solo_, core::solo_help(track_), core::solo_name(track_), track_.solo}}) {
    chip->setToolTip(qt_text(help));
    chip->setAccessibleName(qt_text(name));
    if (chip->isChecked() != on) chip->setChecked(on);
  }
  // Ends with refresh, so the repaint and the accessibility notice also cover this new data.
  refresh();
}

void TrackHeader::refresh() {
  update();
  // The StateChanged event lets assistive tools read the header's state again, for example after
  // the selection moves.
  QAccessibleEvent event(this, QAccessible::StateChanged);
  QAccessible::updateAccessibility(&event);
}

void TrackHeader::set_meter(const td::MeterLevel& level) {
  meter_->set_values(td::LevelMeterValues{level.peakLeft, level.peakRight, level.rmsLeft, level.rmsRight,
                                          level.holdLeft, level.holdRight, true});
}

void TrackHeader::paintEvent(QPaintEvent*) {
  QPainter p(this);
  const auto ap = tw::appearance_of(*this);
  // The colour comes from the studio's colour index for this track and is resolved for the current
  // light or dark appearance.
  const td::Rgba colour = td::track_color(model_.studio_edits().color_index(track_)).resolve(ap);
  // A selected header is filled with its track colour at 14% opacity; any other header gets the
  // well colour.
  p.fillRect(rect(), tw::to_qcolor(selected() ? td::with_opacity(colour, kSelectionTint)
                                              : td::color(td::ColorToken::well, ap)));
  p.fillRect(QRect(0, 0, kColourBarWidth, height()), tw::to_qcolor(colour));
  p.fillRect(QRect(0, height() - 1, width(), 1), tw::to_qcolor(td::color(td::ColorToken::hairline, ap)));
}

void TrackHeader::mousePressEvent(QMouseEvent* event) {
  // Only the left button selects the track; the base handler still runs for every button.
  if (event->button() == Qt::LeftButton) model_.studio_edits().set_selected_track(track_.id);
  QWidget::mousePressEvent(event);
}

QMenu* TrackHeader::make_menu() {
  auto* menu = new QMenu(this);
  const auto strip = strip_of(track_);
  for (const core::TrackMenuRow& row :
       core::track_menu(model_.studio_edits().has_override(strip), model_.studio_edits().note_override_count(track_.name))) {
    const QString title = qt_text(row.title);
    switch (row.item) {
      case core::TrackMenuItem::showInCode:
        // The reveal range starts and ends at span_start, so it marks the start of the track's
        // span in the main file.
        menu->addAction(title, this, [this] { model_.sources().reveal(model_.project().main_path(), track_.span_start, track_.span_start); });
        break;
      case core::TrackMenuItem::colour: {
        QMenu* colours = menu->addMenu(title);
        // One colour entry per palette slot, from index 0 to kTrackPaletteSize − 1; colour is
        // stored by track name.
        for (std::size_t i = 0; i < td::kTrackPaletteSize; ++i) {
          const auto index = static_cast<std::int64_t>(i);
          colours->addAction(qt_text(core::colour_item_title(index)), this,
                             [this, index] { model_.studio_edits().set_track_color(track_.name, index); });
        }
        break;
      }
      case core::TrackMenuItem::resetMixer:
        menu->addAction(title, this, [this, strip] { model_.studio_edits().reset_strip(strip); });
        break;
      case core::TrackMenuItem::discardNoteEdits:
        menu->addAction(title, this, [this] { model_.studio_edits().remove_note_overrides(track_.name); });
        break;
    }
  }
  return menu;
}

void TrackHeader::contextMenuEvent(QContextMenuEvent* event) {
  QMenu* menu = make_menu();
  // WA_DeleteOnClose frees the menu once it closes, so a new one is built on each right-click
  // without piling up.
  menu->setAttribute(Qt::WA_DeleteOnClose);
  menu->popup(event->globalPos());
}

}  // namespace tonvel_ui::views
