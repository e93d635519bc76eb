#pragma once
// The core's UTF-8 texts as Qt strings, for the views that show them.

#include <QString>
#include <string_view>

namespace tonvel_ui::views {

inline QString qt_text(std::string_view utf8) {
  return QString::fromUtf8(utf8.data(), static_cast<qsizetype>(utf8.size()));
}

}  // namespace tonvel_ui::views
