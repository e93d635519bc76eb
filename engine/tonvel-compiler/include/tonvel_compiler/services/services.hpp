#pragma once
// The editor services: completion, hover, signature help, go to definition,
// find references and the outline of the file being edited. Every query
// answers from the text it is given and the modules the loader gives now:
// it loads and indexes them on the compiler's large-stack worker thread and
// answers the rest on the caller's thread. Work is kept between queries:
// a file is parsed again only when its text has changed, and the symbol
// index is kept while no loaded file has changed, so a query after an edit
// reparses only the edited file. Queries may come from several threads; they
// take turns at loading. No query fails: a position that names nothing gives
// an empty list or no result.

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "tonvel_compiler/compile_output.hpp"
#include "tonvel_compiler/services/completion.hpp"
#include "tonvel_compiler/services/document_symbol.hpp"
#include "tonvel_compiler/services/hover.hpp"
#include "tonvel_compiler/services/location.hpp"
#include "tonvel_compiler/services/signature_help.hpp"
#include "tonvel_ir/registry.hpp"
#include "tonvel_lexer/lexer.hpp"
#include "tonvel_semantics/modules.hpp"
#include "tonvel_semantics/resolve/symbol_index.hpp"

namespace tonvel_compiler::services {

// The entry file's tokens with what their texts view: the file's text and
// the values of its strings written with escapes (kept in `lexed`).
struct EntryTokens {
  std::shared_ptr<const std::string> text;
  tonvel_lexer::Lexed lexed;  // of *text, as file 0
};

// What every query starts from.
struct Indexed {
  // The entry file is always file 0.
  tonvel_semantics::modules::ModuleSet modules;
  tonvel_semantics::resolve::SymbolIndex index;
  // Shared by every index of the same entry text.
  std::shared_ptr<const EntryTokens> entry;

  // The entry file's tokens, ending with the end-of-file token.
  const std::vector<tonvel_lexer::Token>& tokens() const { return entry->lexed.tokens; }
};

namespace detail {
class IndexCache;
}

class Services {
 public:
  // Imports nested deeper than this are not followed by the queries.
  static constexpr std::uint32_t kImportLimit = 16;

  // On the shared registry (built on first use).
  Services();
  // On another registry, which must outlive the handle.
  explicit Services(const tonvel_ir::registry::Registry& registry);
  ~Services();

  const tonvel_ir::registry::Registry& registry() const { return *registry_; }

  // Loads the entry file's modules through `loader` and indexes their
  // symbols, on the large-stack worker thread. While no loaded file has
  // changed, every call gives the same index.
  std::shared_ptr<const Indexed> index(std::string_view path, std::string_view text,
                                       tonvel_semantics::modules::SourceLoader& loader) const;

  // The words that may be typed at `offset`, in the order they were found,
  // filtered by the partial word before the cursor.
  std::vector<Completion> completions(std::string_view path, std::string_view text,
                                      std::uint32_t offset,
                                      tonvel_semantics::modules::SourceLoader& loader) const;

  std::optional<Hover> hover(std::string_view path, std::string_view text, std::uint32_t offset,
                             tonvel_semantics::modules::SourceLoader& loader) const;

  std::optional<SignatureHelp> signature_help(
      std::string_view path, std::string_view text, std::uint32_t offset,
      tonvel_semantics::modules::SourceLoader& loader) const;

  // Where the name at `offset` is defined.
  std::optional<Location> definition(std::string_view path, std::string_view text,
                                     std::uint32_t offset,
                                     tonvel_semantics::modules::SourceLoader& loader) const;

  // The definition of the name at `offset` first, then every use of it by
  // file and position.
  std::vector<Location> references(std::string_view path, std::string_view text,
                                   std::uint32_t offset,
                                   tonvel_semantics::modules::SourceLoader& loader) const;

  std::vector<DocumentSymbol> document_symbols(
      std::string_view path, std::string_view text,
      tonvel_semantics::modules::SourceLoader& loader) const;

 private:
  const tonvel_ir::registry::Registry* registry_;
  std::unique_ptr<detail::IndexCache> cache_;
};

}  // namespace tonvel_compiler::services
