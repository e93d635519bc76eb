#include "tonvel_ui/views/param_rows.hpp"

#include <QComboBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QSignalBlocker>
#include <QToolButton>
#include <cmath>

#include "tonvel_base/saturate.hpp"
#include "tonvel_design/core/tokens.hpp"
#include "tonvel_design/widgets/accessible_choice.hpp"
#include "tonvel_design/widgets/paint.hpp"
#include "tonvel_ui/views/design_names.hpp"
#include "tonvel_ui/views/lab_text.hpp"
#include "tonvel_ui/views/qt_text.hpp"
#include "tonvel_ui/views/toolbar_button.hpp"

namespace tonvel_ui::views {

namespace {

// The reset button's undo arrow, and its size in points.
constexpr std::string_view kResetSymbol = "arrow.uturn.backward";
constexpr int kResetIconSize = 14;

// The name column of both rows: in the text colour when touched, secondary
// otherwise; cut in the middle when too long.
TokenLabel* make_name_label(const core::LabParam& param, bool touched) {
  auto* label = new TokenLabel(qt_text(param.name), param_name_font(touched),
                               touched ? td::ColorToken::text : td::ColorToken::textSecondary);
  label->set_elide(Qt::ElideMiddle);
  label->setFixedWidth(ParamSlider::kNameWidth);
  return label;
}

void restyle_name(TokenLabel* label, bool touched) {
  label->set_font_spec(param_name_font(touched));
  label->set_token(touched ? td::ColorToken::text : td::ColorToken::textSecondary);
}

// The slider step that shows a position; positions outside 0…1 sit at the
// ends.
int slider_step(double position) {
  const double steps = std::round(position * ParamSliderControl::kSteps);
  return static_cast<int>(std::clamp<std::int64_t>(tonvel_base::saturating_cast<std::int64_t>(steps), 0,
                                                   ParamSliderControl::kSteps));
}

QString row_help(const core::LabParam& p) {
  std::string help = p.doc + "\nRange " + core::param_display(p, p.min) + " \u2026 " +
                     core::param_display(p, p.max) + ", default " + core::param_display(p, p.default_value);
  if (p.automatable) help += " \u00B7 automatable";
  return qt_text(help);
}

// The help is the control's: assistive technologies read it with the
// slider or picker, which the name beside it labels; a pointer finds it
// over either.
void show_help(const QString& help, QLabel& name, QWidget& control) {
  control.setToolTip(help);
  name.setToolTip(help);
  name.setBuddy(&control);
}

}  // namespace

td::FontSpec param_name_font(bool set) {
  return td::fonts::weighted(td::fonts::detail, set ? td::FontWeight::semibold : td::FontWeight::regular);
}

ParamSliderControl::ParamSliderControl(core::LabParam param, QWidget* parent)
    : ValueSlider(Qt::Horizontal, parent), param_(std::move(param)) {
  setRange(0, kSteps);
  setSingleStep(kSteps / 100);
  setPageStep(kSteps / 10);
  setTracking(true);
}

double ParamSliderControl::number_at(int position) const {
  return core::param_value(param_, static_cast<double>(position) / kSteps);
}

int ParamSliderControl::position_of(double number) const { return slider_step(core::param_position(param_, number)); }

ParamSlider::ParamSlider(core::LabParam param, double value, bool touched, std::function<void(double)> on_change,
                         std::function<void()> on_reset, QWidget* parent)
    : QWidget(parent),
      param_(std::move(param)),
      on_change_(std::move(on_change)),
      on_reset_(std::move(on_reset)),
      name_(make_name_label(param_, touched)),
      slider_(new ParamSliderControl(param_)),
      readout_(new TokenLabel(QString(), td::fonts::value, td::ColorToken::text)),
      reset_(new ToolbarButton(kResetSymbol)) {
  auto* row = new QHBoxLayout(this);
  row->setContentsMargins(0, 0, 0, 0);
  row->setSpacing(tw::to_px(td::metrics::gap));
  row->addWidget(name_, 0, Qt::AlignVCenter);
  slider_->setAccessibleName(qt_text(param_.name));
  row->addWidget(slider_, 1, Qt::AlignVCenter);
  readout_->setFixedWidth(kReadoutWidth);
  readout_->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
  row->addWidget(readout_, 0, Qt::AlignVCenter);

  // As tall as the row's text.
  reset_->setIconSize(QSize(kResetIconSize, kResetIconSize));
  reset_->setToolTip(QStringLiteral("Back to the default of the model or preset"));
  reset_->setAccessibleName(QStringLiteral("Reset ") + qt_text(param_.name));
  // Hidden while untouched, but still holding its place, so the sliders of
  // touched and untouched rows line up.
  QSizePolicy keep = reset_->sizePolicy();
  keep.setRetainSizeWhenHidden(true);
  reset_->setSizePolicy(keep);
  row->addWidget(reset_, 0, Qt::AlignVCenter);
  show_help(row_help(param_), *name_, *slider_);

  connect(slider_, &QSlider::valueChanged, this, [this](int step) {
    if (on_change_) on_change_(core::param_value(param_, static_cast<double>(step) / ParamSliderControl::kSteps));
  });
  connect(reset_, &QToolButton::clicked, this, [this] {
    if (on_reset_) on_reset_();
  });
  set_value(value, touched);
}

void ParamSlider::set_value(double value, bool touched) {
  {
    // The slider only has 10001 steps: letting this move call back would
    // write a rounded value over the owner's.
    const QSignalBlocker quiet(slider_);
    slider_->setValue(slider_step(core::param_position(param_, value)));
  }
  const QString text = qt_text(core::param_display(param_, value));
  readout_->set_full_text(text);
  slider_->set_value_text(text);
  restyle_name(name_, touched);
  reset_->setEnabled(touched);
  reset_->setVisible(touched);
}

ParamChoice::ParamChoice(core::LabParam param, const QString& value, bool touched,
                         std::function<void(const QString&)> on_change, QWidget* parent)
    : QWidget(parent),
      param_(std::move(param)),
      on_change_(std::move(on_change)),
      name_(make_name_label(param_, touched)),
      picker_(new QComboBox) {
  auto* row = new QHBoxLayout(this);
  row->setContentsMargins(0, 0, 0, 0);
  row->setSpacing(tw::to_px(td::metrics::gap));
  row->addWidget(name_, 0, Qt::AlignVCenter);
  if (param_.choices) {
    for (const std::string& choice : *param_.choices) picker_->addItem(qt_text(choice));
  }
  picker_->setAccessibleName(qt_text(param_.name));
  tonvel_design::widgets::present_as_choice(*picker_, name_);
  row->addWidget(picker_, 0, Qt::AlignVCenter);
  row->addStretch(1);
  show_help(qt_text(param_.doc), *name_, *picker_);
  // Only a choice the user makes is reported, never one passed in.
  connect(picker_, &QComboBox::activated, this, [this](int index) {
    if (on_change_ && index >= 0) on_change_(picker_->itemText(index));
  });
  set_value(value, touched);
}

void ParamChoice::set_value(const QString& value, bool touched) {
  {
    const QSignalBlocker quiet(picker_);
    picker_->setCurrentIndex(picker_->findText(value, Qt::MatchExactly | Qt::MatchCaseSensitive));
  }
  restyle_name(name_, touched);
}

}  // namespace tonvel_ui::views
