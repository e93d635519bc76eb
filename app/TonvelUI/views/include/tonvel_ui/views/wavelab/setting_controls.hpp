#pragma once
// The pickers and check boxes of a view that stand for stored settings, each
// bound to its row of the settings table both ways where it is made:
//   size_ = controls_.choice(add_fft_size_picker(*bar, sizes, 84), ts::kFftSize);
// The user's pick or toggle writes the row, and mark_all shows every row's
// stored value on its control without writing it back, so a view that
// follows the store brings all its bound controls up to date with one call,
// whichever window wrote.

#include <functional>
#include <vector>

#include "tonvel_ui/core/settings_table.hpp"

class QCheckBox;
class QComboBox;

namespace tonvel_ui::models {
class SettingsStore;
}  // namespace tonvel_ui::models

namespace tonvel_ui::views {

class SettingControls {
 public:
  explicit SettingControls(models::SettingsStore& store) : store_(store) {}

  // Each returns the control it binds.
  // A picker whose entries hold numbers: whole numbers for a whole row.
  QComboBox* choice(QComboBox* box, const core::NumberSetting& row);
  // A picker whose entries hold texts.
  QComboBox* choice(QComboBox* box, const core::TextSetting& row);
  QCheckBox* check(QCheckBox* box, const core::FlagSetting& row);

  // Marks each control with its row as the store reads it.
  void mark_all() const;

 private:
  models::SettingsStore& store_;
  std::vector<std::function<void()>> marks_;
};

}  // namespace tonvel_ui::views
