#pragma once
// Widgets that show a value to assistive technologies, and optionally let
// them adjust it: each one is a single accessible element with a name, a
// value text and, when adjustable, increase and decrease actions.

#include <QString>

class QWidget;

namespace tonvel_design::widgets {

class AccessibleValue {
 public:
  virtual ~AccessibleValue() = default;
  virtual QString accessible_value() const = 0;
  virtual bool adjustable() const { return false; }
  virtual void accessible_adjust(bool /*increment*/) {}
};

// Registers the accessibility factory for AccessibleValue widgets (once per
// process; later calls do nothing).
void install_accessible_values();

}  // namespace tonvel_design::widgets
