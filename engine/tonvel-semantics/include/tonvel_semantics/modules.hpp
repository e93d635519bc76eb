#pragma once
// Module loading: one entry file becomes a ModuleSet holding the entry file,
// the three standard modules and every module they import, each parsed once
// and numbered (0 the entry, 1-3 std.music, std.instruments, std.effects,
// then the imports in depth-first order). Loading never touches the disk:
// project modules come from a SourceLoader the caller supplies. It never
// fails as a whole; every problem becomes a diagnostic (I7001 to I7004).

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "tonvel_ir/diag/diagnostic.hpp"
#include "tonvel_ir/diag/line_index.hpp"
#include "tonvel_parser/parser.hpp"

namespace tonvel_semantics::modules {

using tonvel_parser::parser::Parsed;

// One loaded module. Its position in ModuleSet::files is its file number,
// the `file` of every span inside it.
struct SourceFile {
  std::string name;  // entry: the caller's name; others: the dotted module name
  std::shared_ptr<const std::string> source;
  std::shared_ptr<const Parsed> parsed;
  std::shared_ptr<const tonvel_ir::diag::LineIndex> lines;
  uint32_t id = 0;
  bool is_std = false;
};

struct ModuleSet {
  std::vector<SourceFile> files;
  // Diagnostics of loading itself; parse diagnostics stay in each Parsed.
  std::vector<tonvel_ir::diag::Diagnostic> diagnostics;
};

// A module file that exists but cannot be read.
struct Unreadable {
  // As the user finds it ("src/lib.tonvel").
  std::string file;
  // The system's reason ("Permission denied") or the reader's ("not valid
  // UTF-8 text").
  std::string reason;

  friend bool operator==(const Unreadable&, const Unreadable&) = default;
};

// Where the text of a project module comes from. It is never asked for `std`,
// a name beginning with "std.", a module already loaded or a name on the
// current import chain.
class SourceLoader {
 public:
  virtual ~SourceLoader() = default;
  // The module's source text by its dotted name, or nothing when there is no
  // such module or it cannot be read.
  virtual std::optional<std::string> load(std::string_view dotted_name) = 0;
  // Asked only after `load` gave nothing for the name: when the module
  // exists but could not be read, its file and why; nothing when there is no
  // such module.
  virtual std::optional<Unreadable> unreadable(std::string_view dotted_name) {
    (void)dotted_name;
    return std::nullopt;
  }
};

// Parses one file: (module name, file number, text) -> a shared Parsed whose
// spans carry that file number. Called exactly once per loaded file, in load
// order, so it may answer from a cache.
using ParseFn =
    std::function<std::shared_ptr<const Parsed>(std::string_view, uint32_t, std::string_view)>;

// The toolchain's language version: files asking for a newer one get I7004.
inline constexpr uint32_t kToolchainMajor = 0;
inline constexpr uint32_t kToolchainMinor = 1;

// Loads with the plain parser. The editor services pass an import limit of 16.
ModuleSet load_modules(std::string_view entry_name, std::string entry_text, SourceLoader& loader,
                       uint32_t import_limit);

ModuleSet load_modules_with(std::string_view entry_name, std::string entry_text,
                            SourceLoader& loader, uint32_t import_limit, const ParseFn& parse);

}  // namespace tonvel_semantics::modules
