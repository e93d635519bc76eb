#pragma once
// The rows that edit one parameter of an engine or effect as the registry
// describes it: a slider row for a number and a picker row for a choice.
// Neither keeps the value: the owner passes the current value and whether it
// is touched (set by the user rather than taken from the model or preset),
// hears about changes through the callbacks, and passes the result back.
// Passing a value in never calls back.

#include <QWidget>
#include <functional>

#include "tonvel_design/core/tokens.hpp"
#include "tonvel_design/widgets/value_slider.hpp"
#include "tonvel_ui/core/lab_param.hpp"

class QComboBox;
class QToolButton;

namespace tonvel_ui::views {

class TokenLabel;

// The font of a parameter's or a port's name: semibold once the user set it,
// regular while it keeps what the model or preset gives.
tonvel_design::core::FontSpec param_name_font(bool set);

// The slider of a row: 0…10000 steps over positions 0…1, one accessible
// element named after the parameter whose value is the parameter's value
// and whose text is the row's read-out.
class ParamSliderControl : public tonvel_design::widgets::ValueSlider {
  Q_OBJECT

 public:
  static constexpr int kSteps = 10000;

  explicit ParamSliderControl(core::LabParam param, QWidget* parent = nullptr);

  void set_value_text(const QString& text) { value_text_ = text; }
  QString accessible_value() const override { return value_text_; }

 protected:
  double number_at(int position) const override;
  int position_of(double number) const override;

 private:
  core::LabParam param_;
  QString value_text_;
};

class ParamSlider : public QWidget {
  Q_OBJECT

 public:
  static constexpr int kNameWidth = 150;
  static constexpr int kReadoutWidth = 86;

  ParamSlider(core::LabParam param, double value, bool touched, std::function<void(double)> on_change,
              std::function<void()> on_reset, QWidget* parent = nullptr);

  const core::LabParam& param() const { return param_; }
  // The owner's value and state; nothing is called back.
  void set_value(double value, bool touched);

  ParamSliderControl* slider() const { return slider_; }
  QToolButton* reset_button() const { return reset_; }
  TokenLabel* name_label() const { return name_; }
  TokenLabel* readout_label() const { return readout_; }

 private:
  core::LabParam param_;
  std::function<void(double)> on_change_;
  std::function<void()> on_reset_;
  TokenLabel* name_;
  ParamSliderControl* slider_;
  TokenLabel* readout_;
  QToolButton* reset_;
};

class ParamChoice : public QWidget {
  Q_OBJECT

 public:
  ParamChoice(core::LabParam param, const QString& value, bool touched, std::function<void(const QString&)> on_change,
              QWidget* parent = nullptr);

  const core::LabParam& param() const { return param_; }
  // A value that is none of the choices shows no selection.
  void set_value(const QString& value, bool touched);

  QComboBox* picker() const { return picker_; }
  TokenLabel* name_label() const { return name_; }

 private:
  core::LabParam param_;
  std::function<void(const QString&)> on_change_;
  TokenLabel* name_;
  QComboBox* picker_;
};

}  // namespace tonvel_ui::views
