#pragma once
// File paths to "file://" URIs and back. Paths are byte strings; nothing is
// made absolute or normalised.

#include <optional>
#include <string>
#include <string_view>

namespace tonvel_lsp {

// "file://" and the path read as UTF-8 (invalid bytes replaced by U+FFFD),
// every byte but [A-Za-z0-9-._~/] escaped as %XX with upper-case digits.
std::string path_to_uri(std::string_view path);

// The path of a "file://" URI (exactly that, lower case), an optional
// "localhost" dropped and %hh escapes decoded; nothing for another scheme or
// when the decoded bytes are not valid UTF-8.
std::optional<std::string> uri_to_path(std::string_view uri);

}  // namespace tonvel_lsp
