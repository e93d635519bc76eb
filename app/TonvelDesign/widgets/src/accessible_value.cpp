#include "tonvel_design/widgets/accessible_value.hpp"

#include <QAccessibleWidget>
#include <QWidget>
#include <atomic>
#include <mutex>

namespace tonvel_design::widgets {
namespace {

class ValueAccessible : public QAccessibleWidget {
 public:
  ValueAccessible(QWidget* w, AccessibleValue* value)
      : QAccessibleWidget(w, value->adjustable() ? QAccessible::Slider : QAccessible::Indicator),
        value_(value) {}

  QString text(QAccessible::Text t) const override {
    if (t == QAccessible::Value) return value_->accessible_value();
    return QAccessibleWidget::text(t);
  }

  // The drawing has no parts of its own.
  int childCount() const override { return 0; }
  QAccessibleInterface* child(int) const override { return nullptr; }

  QStringList actionNames() const override {
    QStringList names = QAccessibleWidget::actionNames();
    if (value_->adjustable()) names << increaseAction() << decreaseAction();
    return names;
  }

  void doAction(const QString& name) override {
    if (value_->adjustable() && name == increaseAction()) {
      value_->accessible_adjust(true);
    } else if (value_->adjustable() && name == decreaseAction()) {
      value_->accessible_adjust(false);
    } else {
      QAccessibleWidget::doAction(name);
    }
  }

 private:
  AccessibleValue* value_;
};

QAccessibleInterface* factory(const QString&, QObject* object) {
  auto* widget = qobject_cast<QWidget*>(object);
  if (!widget) return nullptr;
  if (auto* value = dynamic_cast<AccessibleValue*>(widget)) return new ValueAccessible(widget, value);
  return nullptr;
}

}  // namespace

void install_accessible_values() {
  static std::once_flag once;
  std::call_once(once, [] { QAccessible::installFactory(factory); });
}

namespace {
std::atomic<ValueListener> value_listener{nullptr};
}  // namespace

void announce_value(QWidget& widget, const QVariant& value) {
  QAccessibleValueChangeEvent event(&widget, value);
  QAccessible::updateAccessibility(&event);
  if (ValueListener listener = value_listener.load()) listener(widget, value);
}

ValueListener listen_to_values(ValueListener listener) { return value_listener.exchange(listener); }

}  // namespace tonvel_design::widgets
