#include "tonvel_ui/core/file_names.hpp"

namespace tonvel_ui::core {

std::string suggested_file_name(std::string_view title, std::string_view extension) {
  std::string name;
  name.reserve(title.size() + extension.size() + 1);
  for (char c : title) name += c == '/' || c == '\0' ? '-' : c;
  if (name.empty()) name = "Untitled";
  if (name.front() == '.') name.front() = '-';
  return name + "." + std::string(extension);
}

}  // namespace tonvel_ui::core
