#include "tonvel_design/widgets/accessible_role.hpp"

#include <QAccessibleWidget>
#include <QWidget>

#include "accessible_mark.hpp"

namespace tonvel_design::widgets {
namespace {

// A dynamic property holds the role: the widgets are of any class.
constexpr const char* kRoleProperty = "tonvelAccessibleRole";

QAccessibleInterface* role_factory(const QString&, QObject* object) {
  auto* widget = qobject_cast<QWidget*>(object);
  if (!widget) return nullptr;
  const QVariant role = widget->property(kRoleProperty);
  if (!role.isValid()) return nullptr;
  return new QAccessibleWidget(widget, static_cast<QAccessible::Role>(role.toInt()));
}

}  // namespace

void present_in_role(QWidget& widget, QAccessible::Role role) {
  mark_accessible(widget, kRoleProperty, static_cast<int>(role), role_factory);
}

}  // namespace tonvel_design::widgets
