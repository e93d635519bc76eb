#pragma once
// The engine's view of a project's modules: an import is answered by an
// open editor's unsaved text, else by the project folder's file, else by an
// installed package. Built afresh for each compile and each editor query; it
// borrows the session's overlays and root and keeps nothing.

#include <expected>
#include <filesystem>
#include <map>
#include <optional>
#include <string>
#include <string_view>

#include "tonvel_semantics/modules.hpp"

namespace tonvel_driver {

// Module files larger than this are not read: 4 MiB is far beyond any
// hand-written source and keeps a stray binary from being parsed.
inline constexpr std::uintmax_t kMaxModuleBytes = 4194304;

// The text of a module file, or why there is none: the system's reason
// when it cannot be read, or "not a regular file", "larger than 4 MiB",
// "not valid UTF-8 text".
[[nodiscard]] std::expected<std::string, std::string> read_module_text(const std::filesystem::path& path);

// read_module_text without the reason.
std::optional<std::string> read_module_file(const std::filesystem::path& path);

class ModuleSource : public tonvel_semantics::modules::SourceLoader {
 public:
  // `base` is the main module's folder (see base_folder); overlays are keyed
  // by module path relative to the project root; without a root only
  // overlays answer.
  ModuleSource(std::string base, const std::map<std::string, std::string>& overlays,
               const std::optional<std::filesystem::path>& root)
      : base_(std::move(base)), overlays_(overlays), root_(root) {}

  // The folder part of a main module's path: before its last "/", or empty
  // when there is none, when it is the first character, or when the path is
  // absolute.
  static std::string base_folder(std::string_view main_name);

  // lib.util -> "<base>/lib/util.tonvel"; nothing for a name that is not
  // dot-separated segments of [A-Za-z0-9_].
  std::optional<std::string> module_path(std::string_view dotted) const;

  // The name a module is reported by, in diagnostics and locations: its own
  // name when it is the main module `main_name`, a standard module (std.…)
  // or a file name (….tonvel), else its module path, or the name unchanged
  // when it is not a valid dotted name.
  std::string display_name(std::string_view module, std::string_view main_name) const;

  // Never reports an error: every problem (unknown module, unreadable,
  // over-large or non-UTF-8 file, a link out of the project) is nothing.
  std::optional<std::string> load(std::string_view dotted) override;

  // Why `load` gave nothing for a module whose file is there: it could not
  // be read, or the folder on the way to it could not be searched. A module
  // that is missing, or whose link leads out of the project, has no reason.
  std::optional<tonvel_semantics::modules::Unreadable> unreadable(std::string_view dotted) override;

 private:
  // Notes why the file of `dotted` (shown as `file`) gave no text.
  std::optional<std::string> refused(std::string_view dotted, std::string file, std::string reason);

  std::string base_;
  const std::map<std::string, std::string>& overlays_;
  const std::optional<std::filesystem::path>& root_;
  // The modules `load` found but could not read, by dotted name.
  std::map<std::string, tonvel_semantics::modules::Unreadable, std::less<>> unreadable_;
};

}  // namespace tonvel_driver
