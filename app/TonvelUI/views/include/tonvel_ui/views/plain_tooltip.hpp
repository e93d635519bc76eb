#pragma once
// Tooltips show data as plain text: Qt renders a tooltip that looks like
// markup as rich text, so a message holding "<img …>" or "<b>" would be
// interpreted. The text is escaped and kept on its lines, as written.

#include <QString>

namespace tonvel_ui::views {

QString plain_tooltip(const QString& text);

}  // namespace tonvel_ui::views
