#pragma once
// The row of a list parameter ("hertz_list", "scalar_list") in the
// instrument lab's inspector: the name, a one-line field of numbers and a
// hint. Return commits the parsed list to the owner, also when it is empty
// or unchanged; typing alone commits nothing. The owner passes the stored
// list back, which rewrites the text only when the list differs from the
// one shown, so that a commit that changes nothing keeps what was typed.

#include <QWidget>
#include <functional>
#include <vector>

#include "tonvel_ui/core/lab_param.hpp"

class QLineEdit;

namespace tonvel_ui::views {

class TokenLabel;

class ListField : public QWidget {
  Q_OBJECT

 public:
  ListField(core::LabParam param, std::vector<double> values, std::function<void(std::vector<double>)> on_commit,
            QWidget* parent = nullptr);

  const core::LabParam& param() const { return param_; }
  void set_values(std::vector<double> values);

  QLineEdit* field() const { return field_; }
  TokenLabel* name_label() const { return name_; }

 private:
  void show_values();

  core::LabParam param_;
  std::vector<double> values_;
  std::function<void(std::vector<double>)> on_commit_;
  TokenLabel* name_;
  QLineEdit* field_;
};

}  // namespace tonvel_ui::views
