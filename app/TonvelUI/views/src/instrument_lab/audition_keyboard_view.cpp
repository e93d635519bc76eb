/*
 * A playable keyboard and its controls. AuditionKeyboardArea turns mouse presses, drags and letter
 * keys into note-on and note-off through player_, which tracks what is held. It sends each
 * resulting note to the lab model and paints the keys lit from the model's sounding set.
 * AuditionKeyboardView sets an octave spin box, a velocity slider and a scale button beside it.
 * The octave is a setting that reaches the area through show_octave; velocity lives in the model.
 * Losing focus or being hidden releases everything the player holds.
 */
#include "tonvel_ui/views/instrument_lab/audition_keyboard_view.hpp"

#include <QHBoxLayout>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPushButton>
#include <QSignalBlocker>
#include <QSpinBox>
#include <QVBoxLayout>
#include <vector>

#include "tonvel_base/number_text.hpp"
#include "tonvel_design/core/tokens.hpp"
#include "tonvel_design/widgets/paint.hpp"
#include "tonvel_ui/core/instrument_lab/audition_keyboard.hpp"
#include "tonvel_ui/core/settings_table.hpp"
#include "tonvel_ui/models/instrument_lab/instrument_lab_model.hpp"
#include "tonvel_ui/models/settings_store.hpp"
#include "tonvel_ui/views/design_names.hpp"
#include "tonvel_ui/views/lab_toolbar.hpp"
#include "tonvel_ui/views/qt_text.hpp"
#include "tonvel_ui/views/wavelab/lab_display.hpp"

namespace tonvel_ui::views {

using core::AuditionKeyboard;

AuditionKeyboardArea::AuditionKeyboardArea(models::InstrumentLabModel& lab, QWidget* parent)
    : PlotCanvas(tr("Audition keyboard"), parent), lab_(lab), octave_(AuditionKeyboard::kOctaveDefault) {
  setAccessibleDescription(tr("Plays the instrument being edited"));
  setFocusPolicy(Qt::StrongFocus);
  setMinimumHeight(kMinimumHeight);
  // The painter reads the sounding set on every paint. The view repaints on soundingChanged, so
  // keys light up for notes played from anywhere, including the scale.
  set_painter([this](double width, double height, td::Appearance appearance) {
    std::vector<std::int64_t> lit;
    // Only the pitches are drawn; the ids paired with them are ignored.
    for (const auto& [note, id] : lab_.sounding()) lit.push_back(note);
    return AuditionKeyboard::display(octave_, lit, hasFocus(), width, height, appearance);
  });
  set_value(qt_text(AuditionKeyboard::accessible_value(octave_)));
}

void AuditionKeyboardArea::set_octave(int octave) {
  // An unchanged octave keeps the accessible value and skips the repaint.
  if (octave == octave_) return;
  octave_ = octave;
  set_value(qt_text(AuditionKeyboard::accessible_value(octave_)));
  update();
}

// Each on or off goes to the model as is: the player, not this method, decides which notes a
// gesture starts or ends.
void AuditionKeyboardArea::send(const core::AuditionPlayer::Notes& notes) {
  for (const core::AuditionPlayer::Note& note : notes) {
    if (note.on) {
      lab_.note_on(note.pitch);
    } else {
      lab_.note_off(note.pitch);
    }
  }
}

void AuditionKeyboardArea::play_at(const QPointF& point) {
  // Taking focus lets the letter keys play next and gives the painter its focused look.
  // focusOutEvent later releases what was held.
  setFocus(Qt::MouseFocusReason);
  send(player_.pointer_at(AuditionKeyboard::hit_test(point.x(), point.y(), width(), height(), octave_)));
}

void AuditionKeyboardArea::mousePressEvent(QMouseEvent* event) {
  if (event->button() != Qt::LeftButton) return PlotCanvas::mousePressEvent(event);
  play_at(event->position());
}

void AuditionKeyboardArea::mouseMoveEvent(QMouseEvent* event) {
  // While the left button is held, every move hit-tests again and the player decides from the key
  // under the pointer whether anything changes.
  if (!(event->buttons() & Qt::LeftButton)) return PlotCanvas::mouseMoveEvent(event);
  play_at(event->position());
}

void AuditionKeyboardArea::mouseReleaseEvent(QMouseEvent* event) {
  if (event->button() != Qt::LeftButton) return PlotCanvas::mouseReleaseEvent(event);
  send(player_.pointer_released());
}

bool AuditionKeyboardArea::key(QKeyEvent* event, bool down) {
  const std::string text = event->text().toLower().toStdString();
  // Text that is not a keyboard key returns false, so the event is ignored and can travel on to
  // parent widgets.
  if (!AuditionKeyboard::key_semitone(text)) return false;
  // X11 repeats a held key as release/press pairs: both halves are dropped.
  if (event->isAutoRepeat()) return true;
  // The player may answer with nothing, for example for a key it does not hold; then nothing is
  // sent.
  const auto notes = down ? player_.key_down(text, octave_) : player_.key_up(text, octave_);
  if (notes) send(*notes);
  return true;
}

void AuditionKeyboardArea::keyPressEvent(QKeyEvent* event) {
  if (key(event, true)) return event->accept();
  event->ignore();
}

void AuditionKeyboardArea::keyReleaseEvent(QKeyEvent* event) {
  if (key(event, false)) return event->accept();
  event->ignore();
}

void AuditionKeyboardArea::focusInEvent(QFocusEvent* event) {
  PlotCanvas::focusInEvent(event);
  // Repaints so the focus look shows.
  update();
}

// Releases that arrive elsewhere never reach the keys: what the keys and
// the pointer started ends here instead of sounding on.
void AuditionKeyboardArea::focusOutEvent(QFocusEvent* event) {
  PlotCanvas::focusOutEvent(event);
  send(player_.release_all());
  update();
}

void AuditionKeyboardArea::hideEvent(QHideEvent* event) {
  PlotCanvas::hideEvent(event);
  // A hidden keyboard cannot receive the releases either, so held notes end here.
  send(player_.release_all());
}

AuditionKeyboardView::AuditionKeyboardView(models::InstrumentLabModel& lab, models::SettingsStore& settings,
                                           QWidget* parent)
    : QWidget(parent), lab_(lab), settings_(settings) {
  auto* row = new QHBoxLayout(this);
  row->setContentsMargins(0, 0, 0, 0);
  row->setSpacing(10);

  auto* controls = new QWidget;
  controls->setFixedWidth(kControlsWidth);
  auto* column = new QVBoxLayout(controls);
  column->setContentsMargins(0, 0, 0, 0);
  column->setSpacing(tw::to_px(td::metrics::gapSmall));
  octave_ = new QSpinBox;
  octave_->setRange(AuditionKeyboard::kOctaveMin, AuditionKeyboard::kOctaveMax);
  octave_->setPrefix(tr("Octave "));
  octave_->setAccessibleName(tr("Octave"));
  octave_->setFont(tw::to_qfont(td::fonts::value));
  column->addWidget(octave_);
  velocity_ = new LabSlider(AuditionKeyboard::kVelocityMin, AuditionKeyboard::kVelocityMax, 80, tr("Velocity"));
  column->addWidget(new LabOption(tr("Velocity"), velocity_));
  scale_ = new QPushButton(tr("Play Scale"));
  scale_->setToolTip(tr("One octave of the major scale from the analysis pitch"));
  column->addWidget(scale_, 0, Qt::AlignLeft);
  column->addStretch(1);
  row->addWidget(controls, 0, Qt::AlignVCenter);

  area_ = new AuditionKeyboardArea(lab);
  row->addWidget(area_, 1);

  connect(octave_, &QSpinBox::valueChanged, this,
          [this](int octave) { settings_.write(core::settings::kInstrumentLabOctave, octave); });
  connect(&settings_, &models::SettingsStore::valueChanged, this, [this](const QString& key) {
    if (key == qt_text(core::settings::kInstrumentLabOctave.key)) show_octave();
  });
  // A slider move sets the model's velocity; the slider's text follows through velocityChanged and
  // show_velocity.
  connect(velocity_, &LabSlider::moved, this, [this](double velocity) { lab_.set_velocity(velocity); });
  connect(&lab_, &models::InstrumentLabModel::velocityChanged, this, &AuditionKeyboardView::show_velocity);
  connect(scale_, &QPushButton::clicked, this, [this] { lab_.play_scale(); });
  // The sounding set changes with every note, also those of the scale.
  connect(&lab_, &models::InstrumentLabModel::soundingChanged, area_, qOverload<>(&QWidget::update));
  show_octave();
  show_velocity();
}

void AuditionKeyboardView::show_octave() {
  const int octave = static_cast<int>(settings_.read(core::settings::kInstrumentLabOctave));
  // The blocker keeps setValue from writing the same octave back to the settings.
  const QSignalBlocker quiet(octave_);
  octave_->setValue(octave);
  area_->set_octave(octave);
}

void AuditionKeyboardView::show_velocity() {
  velocity_->show_number(lab_.velocity());
  // The number shows with two decimals, e.g. 0.8 is written as "0.80".
  velocity_->set_value_text(qt_text(tonvel_base::fixed_number_text(lab_.velocity(), 2)));
}

}  // namespace tonvel_ui::views
