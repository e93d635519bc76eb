#include "tonvel_design/widgets/accessible_tabs.hpp"

#include <QAbstractButton>
#include <QAccessibleWidget>
#include <QApplication>
#include <QKeyEvent>
#include <algorithm>

#include "accessible_mark.hpp"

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

// The focus policy a tab has while Tab may stop at it, as its owner set it
// (taken when the tab first shows).
constexpr const char* kTabFocusProperty = "tonvelTabFocusPolicy";

bool is_tab(const QObject* object) { return object->property(kTabProperty).toBool(); }

// The tabs of the list `tab` belongs to, from left to right.
QList<QAbstractButton*> tabs_beside(const QAbstractButton& tab) {
  QList<QAbstractButton*> tabs;
  if (QWidget* list = tab.parentWidget()) {
    for (QAbstractButton* b : list->findChildren<QAbstractButton*>(Qt::FindDirectChildrenOnly))
      if (is_tab(b)) tabs.append(b);
  }
  std::stable_sort(tabs.begin(), tabs.end(),
                   [](const QAbstractButton* a, const QAbstractButton* b) { return a->x() < b->x(); });
  return tabs;
}

// Tab stops at the chosen tab of the list alone, or at every tab while none
// is chosen; a click still focuses a tab as its owner allows.
void place_tab_stops(const QAbstractButton& tab) {
  const QList<QAbstractButton*> tabs = tabs_beside(tab);
  const bool any_chosen = std::any_of(tabs.begin(), tabs.end(), [](const QAbstractButton* b) { return b->isChecked(); });
  for (QAbstractButton* b : tabs) {
    if (!b->property(kTabFocusProperty).isValid()) {
      if (!b->isVisible()) continue;
      b->setProperty(kTabFocusProperty, static_cast<int>(b->focusPolicy()));
    }
    const auto stop = static_cast<Qt::FocusPolicy>(b->property(kTabFocusProperty).toInt());
    const bool stops = b->isChecked() || !any_chosen;
    const Qt::FocusPolicy passed = (stop & Qt::ClickFocus) ? Qt::ClickFocus : Qt::NoFocus;
    b->setFocusPolicy(stops ? stop : passed);
  }
}

// Arrow keys on a focused tab choose the tab beside it, which takes the
// focus; they never leave the list.
bool choose_beside(QAbstractButton& tab, int key) {
  const QList<QAbstractButton*> tabs = tabs_beside(tab);
  const bool forward = key == Qt::Key_Right || key == Qt::Key_Down;
  const bool mirrored = tab.layoutDirection() == Qt::RightToLeft && (key == Qt::Key_Left || key == Qt::Key_Right);
  const int step = forward != mirrored ? 1 : -1;
  for (qsizetype i = tabs.indexOf(&tab) + step; i >= 0 && i < tabs.size(); i += step) {
    QAbstractButton* next = tabs[i];
    if (!next->isVisible() || !next->isEnabled()) continue;
    next->click();
    next->setFocus(step > 0 ? Qt::TabFocusReason : Qt::BacktabFocusReason);
    break;
  }
  return true;
}

// Keeps the tab stops in place and moves along the tabs by arrow keys.
class TabKeys final : public QObject {
 public:
  using QObject::QObject;

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override {
    // A tab being destroyed is no button any more by the time its last
    // events arrive.
    auto* tab = qobject_cast<QAbstractButton*>(watched);
    if (tab == nullptr) return false;
    if (event->type() == QEvent::Show) {
      place_tab_stops(*tab);
    } else if (event->type() == QEvent::KeyPress) {
      const auto* key = static_cast<QKeyEvent*>(event);
      const bool arrow = key->key() == Qt::Key_Left || key->key() == Qt::Key_Right || key->key() == Qt::Key_Up ||
                         key->key() == Qt::Key_Down;
      const Qt::KeyboardModifiers mods = key->modifiers() & ~Qt::KeyboardModifiers(Qt::KeypadModifier);
      if (arrow && mods == Qt::NoModifier) return choose_beside(*tab, key->key());
    }
    return false;
  }
};

}  // namespace

void present_as_tab_list(QWidget& list) { mark_accessible(list, kTabListProperty, true, tab_factory); }

void present_as_tab(QAbstractButton& button) {
  mark_accessible(button, kTabProperty, true, tab_factory);
  button.installEventFilter(new TabKeys(&button));
  // Screen readers hear the chosen tab change; Tab follows it.
  QObject::connect(&button, &QAbstractButton::toggled, &button, [&button](bool) {
    QAccessible::State changed;
    changed.selected = true;
    QAccessibleStateChangeEvent event(&button, changed);
    QAccessible::updateAccessibility(&event);
    place_tab_stops(button);
  });
  // Qt takes Tab from the other buttons of a group when one of them gains
  // the focus; put the stops back once it has.
  QObject::connect(qApp, &QApplication::focusChanged, &button, [&button](QWidget*, QWidget* now) {
    if (now == &button) place_tab_stops(button);
  });
}

}  // namespace tonvel_design::widgets
