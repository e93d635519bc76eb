/*
 * A mixer channel strip: name and subtitle, a short list of effects, pan, mute and solo chips, a
 * fader beside a level meter, gain and peak-hold text, and either a reset button or an output
 * line. set_values takes each new strip record and updates labels and controls, rebuilding the
 * effect rows only when the effects change. Every control edit goes straight to StudioEdits for
 * values_.strip, and refresh reads overrides and the selected track back from it. set_meter is fed
 * separately, and paintEvent has a short path so a meter tick repaints only the panel under the
 * meter.
 */
#include "tonvel_ui/views/studio/mixer_strip.hpp"

#include <QAccessible>
#include <QHBoxLayout>
#include <QMouseEvent>
#include <QPaintEvent>
#include <QPainter>
#include <QPainterPath>
#include <QPushButton>
#include <QVBoxLayout>

#include "tonvel_design/core/tokens.hpp"
#include "tonvel_design/widgets/accessible_hidden.hpp"
#include "tonvel_design/widgets/fader.hpp"
#include "tonvel_design/widgets/indicators.hpp"
#include "tonvel_design/widgets/level_meter.hpp"
#include "tonvel_design/widgets/paint.hpp"
#include "tonvel_design/widgets/pan_control.hpp"
#include "tonvel_design/core/pan.hpp"
#include "tonvel_ui/core/studio/timeline_texts.hpp"
#include "tonvel_ui/models/studio/studio_edits.hpp"
#include "tonvel_ui/views/check_binding.hpp"
#include "tonvel_ui/views/design_names.hpp"
#include "tonvel_ui/views/lab_text.hpp"
#include "tonvel_ui/views/qt_text.hpp"
#include "tonvel_ui/views/plain_tooltip.hpp"

namespace tonvel_ui::views {

namespace strip_text = core::mixer_text;

namespace {

// Height of the colour bar across the top; the column's top margin leaves room for it plus a row
// gap, 3 + 6 = 9.
constexpr int kStripColourBar = 3;
constexpr int kStripRowGap = 6;
constexpr int kStripInset = 6;
constexpr int kEffectsHeight = 46;
constexpr int kEffectGap = 2;
constexpr int kEffectRowHeight = 15;
constexpr int kEffectInset = 4;
constexpr double kEffectCorner = 3;
constexpr int kStripPanBlockHeight = 26;
constexpr int kStripChipsHeight = 18;
constexpr int kStripFaderRowMin = 44;
constexpr int kStripMeterWidth = 14;
constexpr int kStripOutputHeight = 16;

// One effect of the strip: its kind and preset on a well, struck through
// while bypassed; its parameters and mix as the tooltip. Assistive
// technologies read it as static text, with the help as its description
// (as written: the tooltip's markup is for drawing it).
class EffectRow final : public QWidget, public tw::AccessibleValue {
 public:
  // Text and bypass state are taken once here; a changed effect needs a new row, which set_effects
  // builds.
  explicit EffectRow(const tonvel_bridge::TimelineEffect& effect) : bypass_(effect.bypass) {
    text_ = QString::fromStdString(core::effect_row_text(effect));
    setFixedHeight(kEffectRowHeight);
    const QString help = QString::fromStdString(core::effect_help(effect));
    setToolTip(plain_tooltip(help));
    setAccessibleDescription(help);
    setAccessibleName(text_);
  }
  QString accessible_value() const override { return text_; }

 protected:
  void paintEvent(QPaintEvent*) override {
    QPainter p(this);
    const auto ap = tw::appearance_of(*this);
    fill_rounded(p, QRectF(rect()), kEffectCorner, tw::to_qcolor(td::color(td::ColorToken::well, ap)));
    QFont font = tw::to_qfont(td::fonts::caption);
    // A bypassed effect is struck through and drawn in the tertiary colour.
    font.setStrikeOut(bypass_);
    p.setFont(font);
    p.setPen(tw::to_qcolor(td::color(bypass_ ? td::ColorToken::textTertiary : td::ColorToken::textSecondary, ap)));
    const QRect inner = rect().adjusted(kEffectInset, 0, -kEffectInset, 0);
    p.drawText(inner, Qt::AlignLeft | Qt::AlignVCenter,
               QFontMetrics(font).elidedText(text_, Qt::ElideRight, inner.width()));
  }

 private:
  QString text_;
  bool bypass_;
};

// The tint is resolved for the light appearance whatever the widget's appearance.
tw::ToggleChip* make_strip_chip(std::string_view letter, td::ColorToken tint, std::string_view help) {
  auto* chip = new tw::ToggleChip(qt_text(letter), td::color(tint, td::Appearance::light), qt_text(help));
  chip->setCheckable(true);
  // Clicks only: Space belongs to the workspace.
  chip->setFocusPolicy(Qt::TabFocus);
  return chip;
}

}  // namespace

MixerStrip::MixerStrip(models::StudioEdits& edits, const core::StripValues& values, QWidget* parent)
    : QWidget(parent), edits_(edits), values_(values) {
  setFixedWidth(kWidth);
  auto* column = new QVBoxLayout(this);
  column->setContentsMargins(kStripInset, kStripColourBar + kStripRowGap, kStripInset, kStripRowGap);
  column->setSpacing(kStripRowGap);

  name_ = new TokenLabel({}, td::fonts::label, td::ColorToken::text);
  name_->set_elide(Qt::ElideMiddle);
  subtitle_ = new TokenLabel({}, td::fonts::caption, td::ColorToken::textTertiary);
  subtitle_->set_elide(Qt::ElideRight);

  effects_box_ = new QWidget;
  effects_box_->setFixedHeight(kEffectsHeight);
  effects_rows_ = new QVBoxLayout(effects_box_);
  effects_rows_->setContentsMargins(0, 0, 0, 0);
  effects_rows_->setSpacing(kEffectGap);
  // This stretch stays the last item: set_effects keeps it and inserts rows before it, so the rows
  // sit at the top of the box.
  effects_rows_->addStretch(1);

  pan_block_ = new QWidget;
  pan_block_->setFixedHeight(kStripPanBlockHeight);
  auto* pan_column = new QVBoxLayout(pan_block_);
  pan_column->setContentsMargins(0, 0, 0, 0);
  pan_column->setSpacing(0);
  // Names come from the first record; set_values renames every control when the record changes.
  const core::StripControlNames names = core::strip_control_names(values.name);
  pan_ = new tw::PanControl(QString::fromStdString(names.pan));
  pan_->setFixedHeight(static_cast<int>(td::pan::kHeight));
  pan_text_ = new TokenLabel({}, td::fonts::caption, td::ColorToken::textSecondary);
  pan_text_->setAlignment(Qt::AlignHCenter | Qt::AlignTop);
  // The pan control says its value itself.
  tw::hide_from_accessibility(*pan_text_);
  pan_column->addWidget(pan_);
  pan_column->addWidget(pan_text_);
  // Same height as the pan block and shown in its place when the strip has no pan, so the rows
  // below stay at the same height.
  pan_spacer_ = new QWidget;
  pan_spacer_->setFixedHeight(kStripPanBlockHeight);

  auto* chips_row = new QWidget;
  chips_row->setFixedHeight(kStripChipsHeight);
  auto* chips = new QHBoxLayout(chips_row);
  chips->setContentsMargins(0, 0, 0, 0);
  chips->setSpacing(tw::to_px(td::metrics::gapSmall));
  mute_ = make_strip_chip(strip_text::kMuteText, td::ColorToken::warning, strip_text::kMuteHelp);
  solo_ = make_strip_chip(strip_text::kSoloText, td::ColorToken::wave, strip_text::kSoloHelp);
  chips->addWidget(mute_);
  chips->addWidget(solo_);
  chips->addStretch(1);

  auto* fader_row = new QHBoxLayout;
  fader_row->setSpacing(kStripRowGap);
  fader_ = new tw::Fader(td::FaderRange{core::kStripGainLow, core::kStripGainHigh},
                         QString::fromStdString(names.gain));
  meter_ = new tw::LevelMeter;
  meter_->setFixedWidth(kStripMeterWidth);
  // The strip paints its plain panel under the meter (see paintEvent): the
  // meter paints it itself, and a meter tick repaints the meter alone.
  meter_->set_backdrop(td::ColorToken::panel);
  fader_row->addWidget(fader_, 1);
  fader_row->addWidget(meter_);
  auto* fader_box = new QWidget;
  fader_box->setMinimumHeight(kStripFaderRowMin);
  fader_box->setLayout(fader_row);
  fader_row->setContentsMargins(0, 0, 0, 0);

  gain_ = new TokenLabel({}, td::fonts::value, td::ColorToken::text);
  gain_->setAlignment(Qt::AlignHCenter);
  // The fader says its value itself.
  tw::hide_from_accessibility(*gain_);
  peak_ = new TokenLabel({}, td::fonts::caption, td::ColorToken::textTertiary);
  peak_->setAlignment(Qt::AlignHCenter);
  peak_->setToolTip(qt_text(strip_text::kPeakHoldHelp));

  auto* reset = new QPushButton(qt_text(strip_text::kResetTitle));
  reset->setObjectName(QStringLiteral("mixer-reset"));
  reset->setFont(tw::to_qfont(td::fonts::caption));
  reset->setToolTip(qt_text(strip_text::kResetHelp));
  // Two taller than the output row it alternates with in refresh.
  reset->setFixedHeight(kStripOutputHeight + 2);
  reset->setFocusPolicy(Qt::TabFocus);
  reset_ = reset;
  output_row_ = new QWidget;
  output_row_->setFixedHeight(kStripOutputHeight);
  auto* output_line = new QVBoxLayout(output_row_);
  output_line->setContentsMargins(0, 0, 0, 0);
  output_ = new TokenLabel({}, td::fonts::caption, td::ColorToken::textTertiary);
  output_->set_elide(Qt::ElideRight);
  output_->setFixedHeight(kStripOutputHeight);
  output_line->addWidget(output_);

  column->addWidget(name_);
  column->addWidget(subtitle_);
  column->addWidget(effects_box_);
  column->addWidget(pan_block_);
  column->addWidget(pan_spacer_);
  column->addWidget(chips_row);
  column->addWidget(fader_box, 1);
  column->addWidget(gain_);
  column->addWidget(peak_);
  column->addWidget(reset_);
  column->addWidget(output_row_);

  // Every value a control reports goes straight to the setter: one change
  // each, heard at once when this window owns the engine.
  connect(fader_, &tw::Fader::valueEdited, this, [this](double db) { edits_.set_gain(values_.strip, db); });
  connect(pan_, &tw::PanControl::valueEdited, this, [this](double p) { edits_.set_pan(values_.strip, p); });
  // The chips read their state from values_, where a missing mute or solo counts as off, and write
  // through StudioEdits.
  bind_check(
      *mute_, [this] { return values_.mute.value_or(false); }, [this](bool on) { edits_.set_mute(values_.strip, on); });
  bind_check(
      *solo_, [this] { return values_.solo.value_or(false); }, [this](bool on) { edits_.set_solo(values_.strip, on); });
  connect(reset_, &QAbstractButton::clicked, this, [this] { edits_.reset_strip(values_.strip); });

  // Fills every label and control from the first record, then shows the meter with no level, which
  // also sets the peak-hold text.
  set_values(values);
  set_meter(nullptr);
}

void MixerStrip::set_values(const core::StripValues& values) {
  // An unchanged record, after the first, only brings the controls back to it and re-runs refresh,
  // which reads overrides and selection from StudioEdits.
  if (shown_ && values == values_) {
    sync_controls();
    refresh();
    return;
  }
  // Measured before values_ is overwritten: the effect rows are rebuilt on the first call or when
  // the list differs.
  const bool effects_changed = !shown_ || values.effects != values_.effects;
  shown_ = true;
  values_ = values;
  // The colour bar.
  update();
  // Names are data: plain text throughout.
  setAccessibleName(QString::fromStdString(values_.name));
  const core::StripControlNames names = core::strip_control_names(values_.name);
  // The pairs bind references into names, which lives until the end of the method.
  for (const auto& [control, name] : {std::pair<QWidget*, const std::string&>{fader_, names.gain},
                                      {pan_, names.pan}, {mute_, names.mute}, {solo_, names.solo},
                                      {reset_, names.reset}}) {
    control->setAccessibleName(QString::fromStdString(name));
  }
  name_->set_full_text(QString::fromStdString(values_.name));
  subtitle_->set_full_text(QString::fromStdString(values_.subtitle));
  if (effects_changed) set_effects(values_.effects);

  // The pan block and its spacer swap places, so exactly one of them shows.
  pan_block_->setVisible(values_.pan.has_value());
  pan_spacer_->setVisible(!values_.pan.has_value());
  if (values_.pan) pan_text_->set_full_text(QString::fromStdString(td::pan::text(*values_.pan)));
  // Mute and solo chips are hidden for a record without those values.
  mute_->setVisible(values_.mute.has_value());
  solo_->setVisible(values_.solo.has_value());
  gain_->set_full_text(QString::fromStdString(core::track_gain_text(values_.gain_db)));
  sync_controls();
  refresh();
}

void MixerStrip::sync_controls() {
  // Controls show the strip record.
  if (values_.pan) pan_->set_value(*values_.pan);
  fader_->set_value(values_.gain_db);
  // A chip is set only when its state differs from the record.
  if (mute_->isChecked() != values_.mute.value_or(false)) mute_->setChecked(values_.mute.value_or(false));
  if (solo_->isChecked() != values_.solo.value_or(false)) solo_->setChecked(values_.solo.value_or(false));
}

void MixerStrip::set_effects(const std::vector<tonvel_bridge::TimelineEffect>& effects) {
  // The effect rows are read-only: rebuilding them disturbs no gesture.
  while (effects_rows_->count() > 1) {
    // Every item but the last, the stretch, is taken from the front and deleted with its widget.
    QLayoutItem* item = effects_rows_->takeAt(0);
    delete item->widget();
    delete item;
  }
  int at = 0;
  // At most kShownEffects rows, inserted in order from the top; hidden_effects_text gives a line
  // for the effects left out when there are any.
  for (std::size_t i = 0; i < effects.size() && i < core::kShownEffects; ++i)
    effects_rows_->insertWidget(at++, new EffectRow(effects[i]));
  if (const auto more = core::hidden_effects_text(effects.size())) {
    effects_rows_->insertWidget(
        at++, new TokenLabel(QString::fromStdString(*more), td::fonts::caption, td::ColorToken::textTertiary));
  }
}

void MixerStrip::set_meter(const td::MeterLevel* level) {
  // A copy of the level, so the next call can compare with it; nullptr means no level.
  const std::optional<td::MeterLevel> next = level ? std::optional(*level) : std::nullopt;
  // A strip that stays silent repaints nothing.
  if (next == meter_level_ && !peak_->full_text().isEmpty()) return;
  meter_level_ = next;
  // With no level the meter gets a default MeterLevel.
  const td::MeterLevel shown = next.value_or(td::MeterLevel{});
  meter_->set_values(td::LevelMeterValues{shown.peakLeft, shown.peakRight, shown.rmsLeft, shown.rmsRight,
                                          shown.holdLeft, shown.holdRight, true});
  const core::PeakHold hold = core::peak_hold(level);
  const QString hold_text = QString::fromStdString(hold.text);
  // The text is set only when it changes; the colour is set every time.
  if (peak_->full_text() != hold_text) peak_->set_full_text(hold_text);
  peak_->set_token(hold.color);
}

bool MixerStrip::selected() const {
  // Only a track strip can be selected; it is when its id matches the selected track.
  return values_.strip.kind == tonvel_bridge::StripKind::track &&
         edits_.selected_track() == std::int64_t{values_.strip.id};
}

void MixerStrip::refresh() {
  const bool overridden = edits_.has_override(values_.strip);
  // A strip with an override shows its reset button in place of the output row.
  reset_->setVisible(overridden);
  output_row_->setVisible(!overridden);
  const QString output = QString::fromStdString(core::output_text(values_.output));
  if (output_->full_text() != output) output_->set_full_text(output);
  // A blank or whitespace-only output text hides the label; its row keeps its height.
  output_->setVisible(!output.trimmed().isEmpty());
  // The outline follows the selection.
  const bool outlined = selected();
  // Repaints only when the outline changes, the one part of paintEvent that refresh affects.
  if (outlined != outlined_) {
    outlined_ = outlined;
    update();
  }
}

QString MixerStrip::peak_hold_text() const { return peak_->full_text(); }
QString MixerStrip::output_line() const { return output_->full_text(); }

void MixerStrip::paintEvent(QPaintEvent* event) {
  QPainter p(this);
  const auto ap = tw::appearance_of(*this);
  // A meter tick repaints what lies beneath the meter: the plain panel,
  // away from the colour bar and the outline.
  const QRect inner = rect().adjusted(kStripInset, kStripColourBar + 1, -kStripInset, -kStripInset);
  // A dirty area wholly inside the inner rectangle, below the colour bar and within the insets,
  // such as a meter tick, is only filled with the panel colour. For a strip 90 wide and 300 high
  // that is x 6 to 83 and y 4 to 293; anything touching the edge gets the full paint.
  if (inner.contains(event->rect())) {
    p.fillRect(event->rect(), tw::to_qcolor(td::color(td::ColorToken::panel, ap)));
    return;
  }
  p.setRenderHint(QPainter::Antialiasing);
  QPainterPath shape;
  shape.addRoundedRect(QRectF(rect()), kCorner, kCorner);
  p.fillPath(shape, tw::to_qcolor(td::color(td::ColorToken::panel, ap)));
  p.save();
  p.setClipPath(shape);
  // Clipped to the rounded shape so the colour bar follows the top corners.
  p.fillRect(QRectF(0, 0, width(), kStripColourBar), tw::to_qcolor(values_.color.resolve(ap)));
  p.restore();
  // The outline lies inside the shape.
  QPainterPath outline;
  // The half-pixel inset, with the radius reduced by the same amount, puts the 1-pixel pen on
  // pixel centres.
  outline.addRoundedRect(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5), kCorner - 0.5, kCorner - 0.5);
  QPen pen(tw::to_qcolor(td::color(outlined_ ? td::ColorToken::accent : td::ColorToken::hairline, ap)), 1);
  p.setPen(pen);
  p.drawPath(outline);
}

void MixerStrip::mousePressEvent(QMouseEvent* event) {
  // A tap on a track strip selects the track; bus and master strips ignore
  // it.
  if (event->button() == Qt::LeftButton && values_.strip.kind == tonvel_bridge::StripKind::track)
    edits_.set_selected_track(std::int64_t{values_.strip.id});
  // The press still goes on to the base class after any selection.
  QWidget::mousePressEvent(event);
}

}  // namespace tonvel_ui::views
