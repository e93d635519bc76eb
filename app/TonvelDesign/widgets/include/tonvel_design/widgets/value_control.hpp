#pragma once
// What the fader and the pan control share: a value they show and edit, the
// bracketing of every edit by editingChanged(true) and editingChanged(false),
// the double click that resets the value to 0, keyboard focus that redraws,
// and adjustment by assistive technologies. Each write is announced by
// valueEdited; the caller's model answers with set_value.

#include <QWidget>

#include "tonvel_design/widgets/accessible_value.hpp"

namespace tonvel_design::widgets {

class ValueControl : public QWidget, public AccessibleValue {
  Q_OBJECT

 public:
  double value() const { return value_; }
  // Shows a value without announcing an edit.
  void set_value(double value);

  bool adjustable() const override { return true; }
  void accessible_adjust(bool increment) override;

 signals:
  void valueEdited(double value);
  void editingChanged(bool editing);

 protected:
  explicit ValueControl(const QString& label, QWidget* parent);

  // The value after one assistive increment or decrement.
  virtual double adjusted(double value, bool increment) const = 0;
  // Whether a drag is under way, and its end (the release of the button).
  virtual bool dragging() const = 0;
  virtual void end_drag() = 0;

  void write(double value);
  // One edit of a single write: keys, double clicks, assistive actions.
  void edit_once(double value);

  void mouseReleaseEvent(QMouseEvent*) override;
  void mouseDoubleClickEvent(QMouseEvent*) override;
  void focusInEvent(QFocusEvent*) override;
  void focusOutEvent(QFocusEvent*) override;

 private:
  double value_ = 0;
  bool swallow_release_ = false;  // the release that follows a double click
};

}  // namespace tonvel_design::widgets
