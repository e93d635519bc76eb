#pragma once
// What the server asks of the engine library and of the disk: a compile's
// diagnostics, an editor query's JSON answer, and the text of a module file
// that is not open. The program uses the library's adapters (AdapterBackend);
// the fuzz target puts a stand-in here so that it exercises the server
// without the whole compiler.

#include <cstdint>
#include <filesystem>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "tonvel_ir/diag/diagnostic.hpp"

namespace tonvel_lsp {

// The project around one document, built afresh for each compile and query.
// Imports are looked up beside the module, in the folder part of its module
// path.
struct ModuleContext {
  // Project-relative path to the unsaved text of each open document under
  // the root.
  std::map<std::string, std::string> overlays;
  std::optional<std::filesystem::path> root;
};

class Backend {
 public:
  virtual ~Backend() = default;

  // The diagnostics of compiling `text` as the module `name` (its default
  // composition, no studio edits); a span's file 0 is the module itself.
  virtual std::vector<tonvel_ir::diag::Diagnostic> compile(std::string_view name, std::string_view text,
                                                           const ModuleContext& context) = 0;

  // The JSON answer of one editor query at a byte offset within `text`.
  virtual std::string query(std::string_view kind, std::string_view text, std::uint32_t offset,
                            const ModuleContext& context, std::string_view name) = 0;

  // The text of a module file, or nothing when it cannot be read or is not
  // valid UTF-8.
  virtual std::optional<std::string> read_file(const std::filesystem::path& path) = 0;
};

}  // namespace tonvel_lsp
