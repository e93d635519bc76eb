#pragma once
// What the fader and the pan control share: a value they show and edit, the
// bracketing of every edit by editingChanged(true) and editingChanged(false),
// the double click that resets the value to 0, keyboard focus that redraws,
// and adjustment by assistive technologies. Each write is announced by
// valueEdited (the caller's model answers with set_value) and, to assistive
// technologies, as a value change.
//
// A bracket always closes, and never nests: a key or an assistive step
// during a drag writes inside the drag's bracket, and a control hidden,
// disabled or destroyed in the middle of an edit ends it then.

#include <QWidget>

#include "tonvel_design/widgets/accessible_value.hpp"

namespace tonvel_design::widgets {

class ValueControl : public QWidget, public AccessibleValue {
  Q_OBJECT

 public:
  ~ValueControl() override;

  double value() const { return value_; }
  // Shows a value without announcing an edit.
  void set_value(double value);
  // Whether an edit is open (editingChanged(true) was the last sent).
  bool editing() const { return editing_; }

  bool adjustable() const override { return true; }
  void accessible_adjust(bool increment) override;
  double accessible_number() const override { return value_; }
  // Brought into the range first; one edit like an assistive step.
  void accessible_set(double number) override;

 signals:
  void valueEdited(double value);
  void editingChanged(bool editing);

 protected:
  explicit ValueControl(const QString& label, QWidget* parent);

  // The value after one assistive increment or decrement.
  virtual double adjusted(double value, bool increment) const = 0;
  // Whether a drag is under way, and forgetting it.
  virtual bool dragging() const = 0;
  virtual void end_drag() = 0;

  // Opens the edit bracket unless it is open.
  void begin_edit();
  // Ends the drag, if any, and closes the bracket, if open.
  void end_edit();
  void write(double value);
  // One edit of a single write (keys, double clicks, assistive actions), or
  // a write inside the drag's bracket while one is open.
  void edit_once(double value);

  void mouseReleaseEvent(QMouseEvent*) override;
  void mouseDoubleClickEvent(QMouseEvent*) override;
  void focusInEvent(QFocusEvent*) override;
  void focusOutEvent(QFocusEvent*) override;
  void hideEvent(QHideEvent*) override;
  void changeEvent(QEvent*) override;

 private:
  double value_ = 0;
  bool editing_ = false;
  bool swallow_release_ = false;  // the release that follows a double click
};

}  // namespace tonvel_design::widgets
