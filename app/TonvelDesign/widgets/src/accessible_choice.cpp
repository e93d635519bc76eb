/*
 * Gives a combo box marked by present_as_choice an accessible reading of its own, named by its
 * caption. The mark is a dynamic property, and choice_factory, installed through mark_accessible,
 * makes a ChoiceAccessible only for combo boxes that carry it, leaving all others to Qt. The
 * interface reports the current choice as both its value and its read-only text, shows the
 * drop-down view as its single child, and opens or closes that view on the show-menu or the press
 * action.
 */
#include "tonvel_design/widgets/accessible_choice.hpp"

#include <QAbstractItemView>
#include <QAccessibleWidget>
#include <QComboBox>
#include <QLabel>

#include "accessible_mark.hpp"
#include "read_only_text.hpp"

namespace tonvel_design::widgets {
namespace {

// A dynamic property marks the lists.
constexpr const char* kChoiceProperty = "tonvelAccessibleChoice";

// A combo box as Qt reads it elsewhere, but named by its caption: its text
// (and its value) is the choice shown, its one child the list that drops
// down, and a press opens or closes that list.
class ChoiceAccessible final : public QAccessibleWidget, public ReadOnlyText {
 public:
  explicit ChoiceAccessible(QComboBox* list) : QAccessibleWidget(list, QAccessible::ComboBox) {}

  QString text(QAccessible::Text t) const override {
    if (t == QAccessible::Value) return list()->currentText();
    return QAccessibleWidget::text(t);
  }

  QAccessible::State state() const override {
    QAccessible::State s = QAccessibleWidget::state();
    s.expandable = true;
    // Expanded follows the popup view's visibility, so it holds only while the list is dropped
    // down.
    s.expanded = list()->view()->isVisible();
    return s;
  }

  void* interface_cast(QAccessible::InterfaceType t) override {
    if (t == QAccessible::TextInterface) return static_cast<QAccessibleTextInterface*>(this);
    return QAccessibleWidget::interface_cast(t);
  }

  int childCount() const override { return 1; }
  QAccessibleInterface* child(int index) const override {
    return index == 0 ? QAccessible::queryAccessibleInterface(list()->view()) : nullptr;
  }
  int indexOfChild(const QAccessibleInterface* child) const override {
    return child && child->object() == list()->view() ? 0 : -1;
  }

  QStringList actionNames() const override {
    return QStringList{showMenuAction(), pressAction()} << QAccessibleWidget::actionNames();
  }
  void doAction(const QString& name) override {
    if (name == showMenuAction() || name == pressAction()) {
      // Each action toggles: on an open list it closes the list rather than opening it again.
      if (list()->view()->isVisible()) {
        list()->hidePopup();
      } else {
        list()->showPopup();
      }
      return;
    }
    QAccessibleWidget::doAction(name);
  }

  QString shown_text() const override { return list()->currentText(); }

 private:
  // The cast holds because choice_factory builds this interface for a QComboBox only.
  QComboBox* list() const { return static_cast<QComboBox*>(widget()); }
};

QAccessibleInterface* choice_factory(const QString&, QObject* object) {
  auto* list = qobject_cast<QComboBox*>(object);
  if (list && list->property(kChoiceProperty).toBool()) return new ChoiceAccessible(list);
  return nullptr;
}

}  // namespace

void present_as_choice(QComboBox& list, QLabel* shown_caption) {
  mark_accessible(list, kChoiceProperty, true, choice_factory);
  // With the caption as buddy, the label's text can name the box.
  if (shown_caption != nullptr) shown_caption->setBuddy(&list);
}

}  // namespace tonvel_design::widgets
