/*
 * Hides a widget of any class from assistive technologies: hide_from_accessibility sets a dynamic
 * property through mark_accessible, and hidden_factory then reads each widget marked true as
 * invisible, unfocusable static text.
 */
#include "tonvel_design/widgets/accessible_hidden.hpp"

#include <QAccessibleWidget>
#include <QWidget>

#include "accessible_mark.hpp"

namespace tonvel_design::widgets {
namespace {

// A dynamic property marks the widgets: they are of any class.
constexpr const char* kHiddenProperty = "tonvelAccessibleHidden";

class HiddenAccessible : public QAccessibleWidget {
 public:
  explicit HiddenAccessible(QWidget* widget) : QAccessibleWidget(widget, QAccessible::StaticText) {}

  QAccessible::State state() const override {
    QAccessible::State s = QAccessibleWidget::state();
    s.invisible = true;
    s.focusable = false;
    return s;
  }
  // Every kind of text, name and description alike, comes back empty, so nothing of the widget is
  // read out.
  QString text(QAccessible::Text) const override { return {}; }
};

QAccessibleInterface* hidden_factory(const QString&, QObject* object) {
  auto* widget = qobject_cast<QWidget*>(object);
  if (widget && hidden_from_accessibility(*widget)) return new HiddenAccessible(widget);
  return nullptr;
}

}  // namespace

void hide_from_accessibility(QWidget& widget) { mark_accessible(widget, kHiddenProperty, true, hidden_factory); }

bool hidden_from_accessibility(const QWidget& widget) { return widget.property(kHiddenProperty).toBool(); }

}  // namespace tonvel_design::widgets
