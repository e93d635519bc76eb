#pragma once
// What the server asks of the engine library and of the disk: a compile's
// diagnostics, the editor questions' answers as the editor services' typed
// records, and the text of a module file that is not open. The program uses
// the library's driver (AdapterBackend); the fuzz target puts a stand-in
// here so that it exercises the server without the whole compiler.

#include <cstdint>
#include <filesystem>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "tonvel_driver/query.hpp"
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

// One editor question: the document's module name and text, the offset it
// is asked at, and the project around it.
struct Question {
  std::string_view name;
  std::string_view text;
  std::uint32_t offset = 0;
  const ModuleContext& context;
};

class Backend {
 public:
  virtual ~Backend() = default;

  // The diagnostics of compiling `text` as the module `name` (its default
  // composition, no studio edits); a span's file 0 is the module itself.
  virtual std::vector<tonvel_ir::diag::Diagnostic> compile(std::string_view name, std::string_view text,
                                                           const ModuleContext& context) = 0;

  // The editor questions about `text`, the module `name`, at a byte offset
  // within it. Locations name their files as the compile does: the module
  // path of a project module, the name itself for `name` and the standard
  // modules.
  virtual tonvel_driver::Completions completions(const Question& q) = 0;
  virtual std::optional<tonvel_compiler::services::Hover> hover(const Question& q) = 0;
  virtual std::optional<tonvel_compiler::Location> definition(const Question& q) = 0;
  virtual std::vector<tonvel_compiler::Location> references(const Question& q) = 0;
  virtual std::vector<tonvel_compiler::services::DocumentSymbol> symbols(const Question& q) = 0;
  virtual std::optional<tonvel_compiler::services::SignatureHelp> signature(const Question& q) = 0;

  // The text of a module file, or nothing when it cannot be read or is not
  // valid UTF-8.
  virtual std::optional<std::string> read_file(const std::filesystem::path& path) = 0;
};

}  // namespace tonvel_lsp
