#include "tonvel_design/widgets/accessible_value.hpp"

#include <QAbstractButton>
#include <QAccessibleWidget>
#include <QToolButton>
#include <QWidget>
#include <atomic>
#include <cmath>
#include <mutex>

#include "read_only_text.hpp"

namespace tonvel_design::widgets {
namespace {

// One element for a value widget: a slider when adjustable, static text
// otherwise; in both cases its text is the value as shown. A drawing that
// shows no value (an audition keyboard) is a canvas without text. A button
// that shows a value (a menu button naming its choice) stays a button.
class ValueAccessible : public QAccessibleWidget, public QAccessibleValueInterface, public ReadOnlyText {
 public:
  ValueAccessible(QWidget* w, AccessibleValue* value) : QAccessibleWidget(w), value_(value) {}

  QAccessible::Role role() const override {
    if (value_->adjustable()) return QAccessible::Slider;
    if (auto* tool = qobject_cast<QToolButton*>(widget()); tool && tool->menu()) return QAccessible::ButtonMenu;
    if (qobject_cast<QAbstractButton*>(widget())) return QAccessible::Button;
    return reads_as_text() ? QAccessible::StaticText : QAccessible::Canvas;
  }

  QAccessible::State state() const override {
    QAccessible::State s = QAccessibleWidget::state();
    if (!value_->adjustable()) s.readOnly = true;
    return s;
  }

  QString text(QAccessible::Text t) const override {
    if (t == QAccessible::Value) return value_->accessible_value();
    return QAccessibleWidget::text(t);
  }

  void* interface_cast(QAccessible::InterfaceType t) override {
    if (t == QAccessible::ValueInterface && value_->adjustable()) return static_cast<QAccessibleValueInterface*>(this);
    if (t == QAccessible::TextInterface && reads_as_text()) return static_cast<QAccessibleTextInterface*>(this);
    return QAccessibleWidget::interface_cast(t);
  }

  // The drawing has no parts of its own.
  int childCount() const override { return 0; }
  QAccessibleInterface* child(int) const override { return nullptr; }

  QStringList actionNames() const override {
    QStringList names = QAccessibleWidget::actionNames();
    if (value_->adjustable()) names << increaseAction() << decreaseAction();
    if (role() == QAccessible::ButtonMenu) names << showMenuAction();
    if (role() == QAccessible::Button) names << pressAction();
    return names;
  }

  void doAction(const QString& name) override {
    if (value_->adjustable() && name == increaseAction()) {
      value_->accessible_adjust(true);
    } else if (value_->adjustable() && name == decreaseAction()) {
      value_->accessible_adjust(false);
    } else if (role() == QAccessible::ButtonMenu && name == showMenuAction()) {
      static_cast<QToolButton*>(widget())->showMenu();
    } else if (role() == QAccessible::Button && name == pressAction()) {
      static_cast<QAbstractButton*>(widget())->click();
    } else {
      QAccessibleWidget::doAction(name);
    }
  }

  // The value in numbers.
  QVariant currentValue() const override {
    const AccessibleRange r = value_->accessible_range();
    const double v = value_->accessible_number();
    // A level below a fader's range sits where its lower end does.
    return r.maximum > r.minimum ? std::fmax(r.minimum, std::fmin(v, r.maximum)) : v;
  }
  void setCurrentValue(const QVariant& v) override {
    bool ok = false;
    const double number = v.toDouble(&ok);
    if (ok && std::isfinite(number)) value_->accessible_set(number);
  }
  QVariant maximumValue() const override { return value_->accessible_range().maximum; }
  QVariant minimumValue() const override { return value_->accessible_range().minimum; }
  QVariant minimumStepSize() const override { return value_->accessible_range().step; }

  // The value as shown is the element's text.
  QString shown_text() const override { return value_->accessible_value(); }

 private:
  bool reads_as_text() const { return value_->adjustable() || !value_->accessible_value().isEmpty(); }

  AccessibleValue* value_;
};

QAccessibleInterface* value_factory(const QString&, QObject* object) {
  auto* widget = qobject_cast<QWidget*>(object);
  if (!widget) return nullptr;
  if (auto* value = dynamic_cast<AccessibleValue*>(widget)) return new ValueAccessible(widget, value);
  return nullptr;
}

std::atomic<ValueListener> value_listener{nullptr};

}  // namespace

AccessibleValue::AccessibleValue() { install_accessible_values(); }

void install_accessible_values() {
  static std::once_flag once;
  std::call_once(once, [] { QAccessible::installFactory(value_factory); });
}

void announce_value(QWidget& widget, double number) {
  QAccessibleValueChangeEvent event(&widget, number);
  QAccessible::updateAccessibility(&event);
  if (ValueListener listener = value_listener.load()) listener(widget, number);
}

ValueListener listen_to_values(ValueListener listener) { return value_listener.exchange(listener); }

}  // namespace tonvel_design::widgets
