/*
 * Hosts the envelope lab: a toolbar with track and note pickers over a two-page stack. Page 0 is
 * an empty state and page 1 is the envelope plot with a scrolling readout column. The view owns
 * its EnvelopeLabModel. User picks go to the model, and each model change runs sync, which refills
 * the pickers, shows or hides them, and picks the page depending on whether a measurement exists.
 */
#include "tonvel_ui/views/wavelab/envelope_lab_view.hpp"

#include <QComboBox>
#include <QHBoxLayout>
#include <QScrollArea>
#include <QStackedWidget>
#include <QVBoxLayout>
#include <algorithm>

#include "tonvel_design/core/tokens.hpp"
#include "tonvel_design/widgets/indicators.hpp"
#include "tonvel_design/widgets/paint.hpp"
#include "tonvel_ui/core/wavelab/envelope_lab.hpp"
#include "tonvel_ui/models/wavelab/envelope_lab_model.hpp"
#include "tonvel_ui/views/design_names.hpp"
#include "tonvel_ui/views/envelope_views.hpp"
#include "tonvel_ui/views/lab_text.hpp"
#include "tonvel_ui/views/lab_toolbar.hpp"
#include "tonvel_ui/views/qt_text.hpp"

namespace tonvel_ui::views {

namespace envelope_text = core::envelope_lab_text;

namespace {

constexpr int kEnvelopeTrackWidth = 150;
constexpr int kEnvelopeNoteWidth = 210;
constexpr int kEnvelopeReadoutsWidth = 300;

QComboBox* envelope_picker(int width) {
  auto* picker = new QComboBox;
  picker->setFixedWidth(width);
  // The picker keeps a fixed width whatever its entries' lengths.
  picker->setSizeAdjustPolicy(QComboBox::AdjustToMinimumContentsLengthWithIcon);
  return picker;
}

// The entries a picker holds, as (text, data) pairs.
std::vector<std::pair<QString, qlonglong>> envelope_entries(const QComboBox& picker) {
  std::vector<std::pair<QString, qlonglong>> entries;
  for (int i = 0; i < picker.count(); ++i) entries.emplace_back(picker.itemText(i), picker.itemData(i).toLongLong());
  return entries;
}

// Refills a picker only when its entries differ, so that an open list is
// not reset by a measurement, and selects `selected` (none when no entry
// carries it).
void envelope_fill(QComboBox& picker, const std::vector<std::pair<QString, qlonglong>>& entries, qlonglong selected) {
  // Refills and selections made from the model emit no signals from the picker.
  const QSignalBlocker quiet(&picker);
  // Entries are compared as ordered (text, data) pairs; any difference in order, text or data
  // causes a full refill.
  if (envelope_entries(picker) != entries) {
    picker.clear();
    for (const auto& [label, data] : entries) picker.addItem(label, data);
  }
  // findData returns −1 when no entry carries `selected`, and index −1 leaves the picker with no
  // selection.
  picker.setCurrentIndex(picker.findData(selected));
}

}  // namespace

EnvelopeLabView::EnvelopeLabView(models::EnvelopeLabModel::Parts parts, QWidget* parent)
    : QWidget(parent), model_(new models::EnvelopeLabModel(parts, core::LabRegistry::shared(), this)) {
  auto* column = new QVBoxLayout(this);
  column->setContentsMargins(0, 0, 0, 0);
  column->setSpacing(0);

  auto* bar = new LabToolbar;
  track_picker_ = envelope_picker(kEnvelopeTrackWidth);
  track_option_ = new LabOption(tr("Track"), track_picker_);
  bar->add(track_option_);
  note_picker_ = envelope_picker(kEnvelopeNoteWidth);
  note_option_ = new LabOption(tr("Note"), note_picker_);
  bar->add(note_option_);
  bar->add(new TokenLabel(qt_text(envelope_text::kCaption), td::fonts::caption, td::ColorToken::textTertiary));
  column->addWidget(bar);

  content_ = new QStackedWidget;
  empty_ = new tw::EmptyState(qt_text(envelope_text::kEmptyTitle), qt_text(envelope_text::kCompileFirst), qt_text(envelope_text::kEmptySymbol));
  // The empty state is added first and the measured page second, which fixes index 0 for empty and
  // index 1 for the envelope.
  content_->addWidget(empty_);
  auto* measured = new QWidget;
  auto* row = new QHBoxLayout(measured);
  row->setContentsMargins(0, 0, 0, 0);
  row->setSpacing(0);
  plot_ = new EnvelopePlot;
  plot_->setObjectName(QStringLiteral("envelope-plot"));
  row->addWidget(plot_, 1);
  auto* side = new TokenBand(td::ColorToken::well);
  auto* side_column = new QVBoxLayout(side);
  side_column->setContentsMargins(tw::to_margins(td::metrics::pad));
  readouts_ = new EnvelopeReadouts;
  side_column->addWidget(readouts_);
  side_column->addStretch(1);
  QScrollArea* scroll = upright_scroll(side);
  scroll->setFixedWidth(kEnvelopeReadoutsWidth);
  row->addWidget(scroll);
  content_->addWidget(measured);
  column->addWidget(content_, 1);

  connect(track_picker_, &QComboBox::activated, this,
          [this](int index) { model_->pick_track(track_picker_->itemData(index).toLongLong()); });
  // The note's position is passed directly; it equals the item data because sync_notes adds notes
  // in order from 0.
  connect(note_picker_, &QComboBox::activated, this, [this](int index) { model_->pick_note(index); });
  connect(model_, &models::EnvelopeLabModel::changed, this, &EnvelopeLabView::sync);
  sync();
}

EnvelopeLabView::~EnvelopeLabView() = default;

// True only while the measured page (index 1) is shown.
bool EnvelopeLabView::showing_envelope() const { return content_->currentIndex() == 1; }

void EnvelopeLabView::sync_tracks() {
  std::vector<std::pair<QString, qlonglong>> entries;
  if (model_->timeline())
    for (const auto* track : core::envelope_lab_tracks(*model_->timeline()))
      entries.emplace_back(qt_text(track->name), track->id);
  const auto* track = model_->track();
  // With no current track, −1 is passed as the selection, so no entry is selected.
  envelope_fill(*track_picker_, entries, track ? track->id : -1);
}

void EnvelopeLabView::sync_notes() {
  std::vector<std::pair<QString, qlonglong>> entries;
  if (const auto* track = model_->track()) {
    // At most kEnvelopeNoteChoices notes are offered, taken from the start of the track's notes.
    const std::size_t count = std::min(track->notes.size(), core::kEnvelopeNoteChoices);
    for (std::size_t i = 0; i < count; ++i)
      entries.emplace_back(qt_text(core::envelope_lab_note_label(i, track->notes[i])), static_cast<qlonglong>(i));
  }
  envelope_fill(*note_picker_, entries, model_->note_index());
}

void EnvelopeLabView::sync() {
  const bool compiled = model_->timeline().has_value();
  track_option_->setVisible(compiled);
  // The note picker is shown only when the timeline is compiled and a track is chosen.
  note_option_->setVisible(compiled && model_->track() != nullptr);
  sync_tracks();
  sync_notes();
  // A measurement feeds the plot, with gate and theory, and the readouts, then shows page 1.
  if (const auto& measurement = model_->measurement()) {
    plot_->set_envelope(*measurement, model_->gate(), model_->theory());
    readouts_->set_envelope(*measurement, model_->theory());
    content_->setCurrentIndex(1);
    return;
  }
  const auto& message = model_->message();
  // Without a measurement, the model's message is shown, or the compile-first text when it has
  // none.
  empty_->set_texts(qt_text(envelope_text::kEmptyTitle), qt_text(message ? *message : std::string(envelope_text::kCompileFirst)));
  content_->setCurrentIndex(0);
}

}  // namespace tonvel_ui::views
