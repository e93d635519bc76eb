#pragma once
// File names the application suggests from texts it does not control (a
// composition's title): the user still confirms the path, but a suggestion
// never names another folder or a hidden file.

#include <string>
#include <string_view>

namespace tonvel_ui::core {

// `stem` with every "/" and NUL, and a leading ".", turned into "-", then
// "." and the extension: "a/b" and "flac" give "a-b.flac", ".x" and "pdf"
// give "-x.pdf".
std::string suggested_file_name(std::string_view stem, std::string_view extension);

}  // namespace tonvel_ui::core
