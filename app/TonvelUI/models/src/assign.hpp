#pragma once
// The one rule of the models' observed properties: a property signals only
// when it is given a value that differs from the one it holds.

#include <utility>

namespace tonvel_ui::models::detail {

template <typename Owner, typename T, typename V>
void assign(Owner* owner, T& field, V&& value, void (Owner::*changed)()) {
  if (field == value) return;
  field = std::forward<V>(value);
  emit(owner->*changed)();
}

}  // namespace tonvel_ui::models::detail
