#pragma once
// Where an import of an installed package's module lives: the module a.b of
// package p is packages/p/src/a/b.tonvel under the project root.

#include <filesystem>
#include <optional>
#include <string_view>

namespace tonvel_pkg {

// A dotted module name: non-empty segments of ASCII letters, digits and "_"
// separated by single dots.
bool valid_module_name(std::string_view module);

// The canonical path of the module's source file, or nothing when the names
// are not valid, the file does not exist, or it resolves outside the
// package's own src folder (a link cannot lead out of it).
std::optional<std::filesystem::path> module_file(const std::filesystem::path& root,
                                                 std::string_view package, std::string_view module);

}  // namespace tonvel_pkg
