#pragma once
// What the editor queries keep between calls: the parsed files and the
// symbol index of the last load. Editors ask many questions about the same
// texts, and a keystroke changes one file, so a query reparses at most the
// files whose text changed and reindexes only when one did.

#include <memory>
#include <mutex>
#include <string_view>

#include "tonvel_compiler/parse_cache.hpp"
#include "tonvel_compiler/services/services.hpp"

namespace tonvel_compiler::services::detail {

class IndexCache {
 public:
  // Loads the modules and gives the index of what was loaded: the kept one
  // when every file's name and text are those it was built from. Callers
  // on several threads take turns.
  std::shared_ptr<const Indexed> index(std::string_view path, std::string_view text,
                                       tonvel_semantics::modules::SourceLoader& loader,
                                       const tonvel_ir::registry::Registry& registry);

 private:
  std::mutex mutex_;
  ParseCache parses_{ParseCache::Keep::LatestText};
  // Handed out shared and never changed, so a query still reading it is
  // not disturbed when the next load replaces it.
  std::shared_ptr<const Indexed> last_;
};

}  // namespace tonvel_compiler::services::detail
