#pragma once
// The one compile every command goes through: a path from the command line
// (a source file or a project folder) compiled inside its project, with
// imports resolved in the project (or next to a lone file) and from
// installed packages, and the project's studio edits applied as the studio
// applies them unless --no-studio was given.

#include <expected>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

#include "tonvel_cli/failure.hpp"
#include "tonvel_driver/compile.hpp"

namespace tonvel_cli {

// The main file of a project whose project.json names none.
inline constexpr std::string_view kDefaultMain = "src/main.tonvel";

// A file compiled inside its project.
struct Unit {
  // Problems of the source are diagnostics in here, never failures. The
  // program carries the project's studio edits (on a copy of the compiled
  // one) when they apply.
  tonvel_driver::Compiled compiled;
  // The name the entry was compiled and is reported under: the path relative
  // to the project root, else the file name alone.
  std::string name;
  // The folder that resolves imports and assets: the canonical project root,
  // else the folder of the file as written ("." when none).
  std::optional<std::filesystem::path> root;
  // Whether `root` is a real project (studio edits apply only then).
  bool in_project = false;
};

// Io failures only (unreadable source or project.json, a manifest main path
// that leaves the project). Prints the studio-edit warnings on standard
// error.
[[nodiscard]] std::expected<Unit, Failure> compile_file(std::string_view path,
                                                        const std::optional<std::string>& composition);

}  // namespace tonvel_cli
