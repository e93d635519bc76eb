#pragma once
// File names the application proposes in its save dialogs, made from
// titles a composition chose: the person still confirms the path, but the
// proposal never names another folder or a hidden file.

#include <string>
#include <string_view>

namespace tonvel_ui::core {

// The title with "/" and NUL turned into "-", and a leading "." too, then
// "." and the extension: "a/b" → "a-b.pdf", ".x" → "-x.pdf". An empty
// title proposes "Untitled".
std::string suggested_file_name(std::string_view title, std::string_view extension);

}  // namespace tonvel_ui::core
