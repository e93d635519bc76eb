#include "tonvel_ui/core/file_names.hpp"

namespace tonvel_ui::core {

std::string suggested_file_name(std::string_view stem, std::string_view extension) {
  std::string name(stem);
  for (char& c : name) {
    if (c == '/' || c == '\0') c = '-';
  }
  if (!name.empty() && name.front() == '.') name.front() = '-';
  name += '.';
  name += extension;
  return name;
}

}  // namespace tonvel_ui::core
