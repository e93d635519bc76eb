/*
 * Each distinct factory is installed once, under a mutex so concurrent first calls cannot install
 * it twice; the widget is then marked, and any interface Qt kept is dropped so the next query
 * reaches the factories.
 */
#include "accessible_mark.hpp"

#include <QWidget>
#include <mutex>
#include <set>

namespace tonvel_design::widgets {

void mark_accessible(QWidget& widget, const char* property, const QVariant& value,
                     QAccessible::InterfaceFactory factory) {
  static std::mutex guard;
  static std::set<QAccessible::InterfaceFactory> installed;
  {
    const std::scoped_lock lock(guard);
    if (installed.insert(factory).second) QAccessible::installFactory(factory);
  }
  widget.setProperty(property, value);
  if (QAccessibleInterface* kept = QAccessible::queryAccessibleInterface(&widget))
    QAccessible::deleteAccessibleInterface(QAccessible::uniqueId(kept));
}

}  // namespace tonvel_design::widgets
