#include "tonvel_design/widgets/accessible_tabs.hpp"

#include <QAbstractButton>
#include <QAccessibleWidget>
#include <mutex>

namespace tonvel_design::widgets {
namespace {

// Dynamic properties that mark the widgets: the classes of the buttons
// differ (tool buttons, drawn tabs), their reading does not.
constexpr const char* kTabProperty = "tonvelAccessibleTab";
constexpr const char* kTabListProperty = "tonvelAccessibleTabList";

class TabAccessible : public QAccessibleWidget {
 public:
  explicit TabAccessible(QAbstractButton* button) : QAccessibleWidget(button, QAccessible::PageTab) {}

  QAccessible::State state() const override {
    QAccessible::State s = QAccessibleWidget::state();
    s.selectable = true;
    s.selected = button()->isChecked();
    return s;
  }

  QString text(QAccessible::Text t) const override {
    if (t == QAccessible::Name && widget()->accessibleName().isEmpty()) return button()->text();
    return QAccessibleWidget::text(t);
  }

  QStringList actionNames() const override { return QStringList(pressAction()) << QAccessibleWidget::actionNames(); }

  void doAction(const QString& name) override {
    if (name == pressAction()) {
      // A click, not a toggle: the button's owner chooses on clicked, and a
      // chosen tab stays chosen.
      if (button()->isEnabled()) button()->click();
      return;
    }
    QAccessibleWidget::doAction(name);
  }

 private:
  QAbstractButton* button() const { return static_cast<QAbstractButton*>(widget()); }
};

QAccessibleInterface* tab_factory(const QString&, QObject* object) {
  auto* widget = qobject_cast<QWidget*>(object);
  if (!widget) return nullptr;
  if (widget->property(kTabListProperty).toBool()) return new QAccessibleWidget(widget, QAccessible::PageTabList);
  if (auto* button = qobject_cast<QAbstractButton*>(widget); button && button->property(kTabProperty).toBool())
    return new TabAccessible(button);
  return nullptr;
}

void install_tab_factory() {
  static std::once_flag once;
  std::call_once(once, [] { QAccessible::installFactory(tab_factory); });
}

// Drops the interface Qt may have kept for the widget from before it was
// marked; the next query goes through the factory.
void forget_interface(QWidget& widget) {
  if (QAccessibleInterface* kept = QAccessible::queryAccessibleInterface(&widget))
    QAccessible::deleteAccessibleInterface(QAccessible::uniqueId(kept));
}

}  // namespace

void present_as_tab_list(QWidget& list) {
  install_tab_factory();
  list.setProperty(kTabListProperty, true);
  forget_interface(list);
}

void present_as_tab(QAbstractButton& button) {
  install_tab_factory();
  button.setProperty(kTabProperty, true);
  forget_interface(button);
  // Screen readers hear the chosen tab change.
  QObject::connect(&button, &QAbstractButton::toggled, &button, [&button](bool) {
    QAccessible::State changed;
    changed.selected = true;
    QAccessibleStateChangeEvent event(&button, changed);
    QAccessible::updateAccessibility(&event);
  });
}

}  // namespace tonvel_design::widgets
