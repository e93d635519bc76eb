/*
 * Makes a file name from a stem and an extension, and gives the path and name shown for a source
 * path.
 */
#include "tonvel_ui/core/file_names.hpp"

#include "tonvel_ui/core/code/code_space_texts.hpp"

namespace tonvel_ui::core {

std::string suggested_file_name(std::string_view stem, std::string_view extension) {
  std::string name(stem);
  for (char& c : name) {
    // Slashes and NUL bytes become '-', so the stem stays a single path component.
    if (c == '/' || c == '\0') c = '-';
  }
  // A leading dot is replaced, so ".env" with "txt" becomes "-env.txt" rather than a hidden name.
  if (!name.empty() && name.front() == '.') name.front() = '-';
  name += '.';
  name += extension;
  return name;
}

std::string ShownSourceNames::shown_path(std::string_view path) const {
  // Only when lone_name is set is lone_main shown under that name. Every other path is shown as
  // given.
  if (!lone_name.empty() && path == lone_main) return lone_name;
  return std::string(path);
}

std::string ShownSourceNames::shown_name(std::string_view path) const {
  return last_path_component(shown_path(path));
}

}  // namespace tonvel_ui::core
