#include "index_cache.hpp"

#include <string>

#include "tonvel_lexer/lexer.hpp"
#include "tonvel_semantics/analyze.hpp"

namespace tonvel_compiler::services::detail {

std::shared_ptr<const Indexed> IndexCache::index(std::string_view path, std::string_view text,
                                                 tonvel_semantics::modules::SourceLoader& loader,
                                                 const tonvel_ir::registry::Registry& registry) {
  std::lock_guard lock(mutex_);
  CachedLoad loaded = parses_.load(path, std::string(text), loader, Services::kImportLimit);
  if (last_ && same_files(last_->modules, loaded.modules)) return last_;

  auto out = std::make_shared<Indexed>();
  // The parse keeps no tokens, and the cursor analysis needs them; an edit
  // elsewhere leaves the entry file's tokens as they were. They are lexed
  // from the loaded copy of the text, which they keep alive with them.
  const std::shared_ptr<const std::string>& source = loaded.modules.files.front().source;
  if (last_ && *last_->entry->text == *source) {
    out->entry = last_->entry;
  } else {
    auto entry = std::make_shared<EntryTokens>();
    entry->text = source;
    entry->lexed = tonvel_lexer::lex(*source, 0);
    out->entry = std::move(entry);
  }
  out->modules = std::move(loaded.modules);
  out->index = tonvel_semantics::index_symbols(out->modules, registry);
  last_ = out;
  return last_;
}

}  // namespace tonvel_compiler::services::detail
