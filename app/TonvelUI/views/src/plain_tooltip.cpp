/*
 * Wraps HTML-escaped text in a paragraph that keeps its spaces and line breaks.
 */
#include "tonvel_ui/views/plain_tooltip.hpp"

namespace tonvel_ui::views {

QString plain_tooltip(const QString& text) {
  return QStringLiteral("<p style='white-space:pre'>") + text.toHtmlEscaped() + QStringLiteral("</p>");
}

}  // namespace tonvel_ui::views
