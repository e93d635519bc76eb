#pragma once
// Widgets that show a value to assistive technologies, and optionally let
// them adjust it: each one is a single accessible element with a name, a
// value text and, when adjustable, increase and decrease actions.

#include <QString>
#include <QVariant>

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

// Tells assistive technologies that the value of `widget` is now `value`.
void announce_value(QWidget& widget, const QVariant& value);

// Qt hands such events only to a running platform bridge (none on the
// offscreen platform), so every announcement is also given to this
// listener, in the manner of QAccessible::installUpdateHandler: tests
// listen here. Returns the previous listener; none by default.
using ValueListener = void (*)(QWidget& widget, const QVariant& value);
ValueListener listen_to_values(ValueListener listener);

}  // namespace tonvel_design::widgets
