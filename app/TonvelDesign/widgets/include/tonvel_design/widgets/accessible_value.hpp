#pragma once
// Widgets that show a value to assistive technologies, and optionally let
// them adjust it. Each one is a single accessible element (its drawing has
// no parts) of one of two kinds:
//
// - a read-out (meters, the position, figures): static text named by its
//   caption whose text is the value as shown ("Level": "-12.0 dB"); while
//   it shows no value, a canvas without text;
// - an adjustable control (faders, pan, zoom, the ruler): a slider with the
//   value interface in numbers (current, minimum, maximum, step) and the
//   value as shown as its text ("+1.0 dB", "C", "L25"), increase and
//   decrease actions, and an announcement of every change.
//
// The accessibility bridge of Linux reads the value interface for numbers
// and the text interface for what is shown; text(QAccessible::Value) alone
// reaches no screen reader there.

#include <QString>
#include <QVariant>

class QWidget;

namespace tonvel_design::widgets {

// The numbers of an adjustable control, in the unit of its current value.
struct AccessibleRange {
  double minimum = 0;
  double maximum = 0;
  // What one increase or decrease action adds or takes away.
  double step = 0;
};

class AccessibleValue {
 public:
  // Installs the accessibility factory before the widget can give itself a
  // name: Qt keeps the first interface it makes for a widget, and one made
  // before the factory knows the widget would be a generic one.
  AccessibleValue();
  virtual ~AccessibleValue() = default;
  AccessibleValue(const AccessibleValue&) = delete;
  AccessibleValue& operator=(const AccessibleValue&) = delete;

  // The value as shown.
  virtual QString accessible_value() const = 0;

  // Adjustable controls override all of these.
  virtual bool adjustable() const { return false; }
  virtual void accessible_adjust(bool /*increment*/) {}
  virtual double accessible_number() const { return 0; }
  virtual AccessibleRange accessible_range() const { return {}; }
  // Sets the value as one edit, as a user's gesture would.
  virtual void accessible_set(double /*number*/) {}
};

// Registers the accessibility factory for AccessibleValue widgets (once per
// process; later calls do nothing). The application calls it at start-up.
void install_accessible_values();

// Tells assistive technologies that the value of an adjustable `widget` is
// now `number`. Read-outs announce nothing: meters and the position change
// up to 30 times a second, and a screen reader reads them when asked.
void announce_value(QWidget& widget, double number);

// Qt hands such events only to a running platform bridge (none on the
// offscreen platform), so every announcement is also given to this
// listener, in the manner of QAccessible::installUpdateHandler: tests
// listen here. Returns the previous listener; none by default.
using ValueListener = void (*)(QWidget& widget, const QVariant& value);
ValueListener listen_to_values(ValueListener listener);

}  // namespace tonvel_design::widgets
