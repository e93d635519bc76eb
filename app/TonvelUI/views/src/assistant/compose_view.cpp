#include "tonvel_ui/views/assistant/compose_view.hpp"

#include <QLabel>

namespace tonvel_ui::views {

// Until the composer's view lands, compose mode shows an empty pane.
QWidget* make_compose_view(const WindowParts&, QWidget* parent) {
  auto* pane = new QLabel(parent);
  pane->setAccessibleName(QStringLiteral("compose"));
  return pane;
}

}  // namespace tonvel_ui::views
