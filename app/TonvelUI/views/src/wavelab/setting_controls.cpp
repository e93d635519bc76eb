/*
 * Binds Qt controls to settings: each method connects a user action on a control to a store write,
 * and records a closure that sets the control from the stored value. mark_all() runs every
 * recorded closure, so a view calls it after the store changes to bring its controls in line.
 */
#include "tonvel_ui/views/wavelab/setting_controls.hpp"

#include <QCheckBox>
#include <QComboBox>
#include <cstdint>

#include "tonvel_ui/models/settings_store.hpp"
#include "tonvel_ui/views/wavelab/lab_display.hpp"

namespace tonvel_ui::views {

// The connections capture the store, not this object: a control may outlive
// the view's members while the view's children are deleted.

QComboBox* SettingControls::choice(QComboBox* box, const core::NumberSetting& row) {
  // The store and the setting row are captured by reference, so both must outlive the box.
  models::SettingsStore& store = store_;
  QObject::connect(box, &QComboBox::activated, box,
                   [box, &store, &row](int index) { store.write(row, box->itemData(index).toDouble()); });
  marks_.emplace_back([box, &store, &row] {
    const double value = store.read(row);
    // Whole-number settings are marked by their integer value, e.g. a stored 1024.0 as 1024;
    // others by the double itself.
    if (row.whole)
      mark_integer_choice(box, static_cast<std::int64_t>(value));
    else
      mark_choice(box, value);
  });
  return box;
}

QComboBox* SettingControls::choice(QComboBox* box, const core::TextSetting& row) {
  models::SettingsStore& store = store_;
  QObject::connect(box, &QComboBox::activated, box,
                   [box, &store, &row](int index) { store.write(row, box->itemData(index).toString()); });
  marks_.emplace_back([box, &store, &row] { mark_choice(box, store.read(row)); });
  return box;
}

QCheckBox* SettingControls::check(QCheckBox* box, const core::FlagSetting& row) {
  models::SettingsStore& store = store_;
  // The box is the connection's context object, so Qt drops the connection when the box is
  // deleted.
  QObject::connect(box, &QCheckBox::toggled, box, [&store, &row](bool on) { store.write(row, on); });
  marks_.emplace_back([box, &store, &row] { mark_check(box, store.read(row)); });
  return box;
}

void SettingControls::mark_all() const {
  // Marks run in the order the controls were bound.
  for (const std::function<void()>& mark : marks_) mark();
}

}  // namespace tonvel_ui::views
