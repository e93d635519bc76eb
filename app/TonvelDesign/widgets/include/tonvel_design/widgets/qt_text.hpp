#pragma once
// UTF-8 text of the core (a std::string, a std::string_view, a literal) as a
// Qt string: the application's one conversion, used by the design system's
// widgets, the views and the program alike.

#include <QString>
#include <string_view>

namespace tonvel_design::widgets {

inline QString qt_text(std::string_view utf8) {
  return QString::fromUtf8(utf8.data(), static_cast<qsizetype>(utf8.size()));
}

}  // namespace tonvel_design::widgets
