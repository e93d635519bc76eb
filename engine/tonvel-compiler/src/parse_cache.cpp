/*
 * Caches parse results across compilations, keyed by a hash of each file's path, file id and text.
 * load hands the module loader a parse callback that reuses an entry only when path, id and text
 * all match, and otherwise parses and stores afresh, counting reused files and summing lex and
 * parse time. same_files compares two loaded module sets by name and text.
 */
#include "tonvel_compiler/parse_cache.hpp"

#include <unordered_set>
#include <vector>

#include "tonvel_base/hash.hpp"

namespace tonvel_compiler {

using tonvel_parser::parser::Parsed;

bool same_files(const tonvel_semantics::modules::ModuleSet& a,
                const tonvel_semantics::modules::ModuleSet& b) {
  if (a.files.size() != b.files.size()) return false;
  for (std::size_t i = 0; i < a.files.size(); ++i) {
    const auto& x = a.files[i];
    const auto& y = b.files[i];
    // Files sharing one text pointer skip the comparison; otherwise the texts are compared by
    // value.
    if (x.name != y.name || (x.source != y.source && *x.source != *y.source)) return false;
  }
  return true;
}

CachedLoad ParseCache::load(std::string_view path, std::string text,
                            tonvel_semantics::modules::SourceLoader& loader,
                            std::uint32_t import_limit) {
  CachedLoad out;
  std::vector<std::uint64_t> used;

  auto parse = [&](std::string_view file_path, std::uint32_t file_id,
                   std::string_view file_text) -> std::shared_ptr<const Parsed> {
    const std::string id_text = std::to_string(file_id);
    // A hash match alone is not trusted; the stored path, id and text are compared before an entry
    // is reused.
    const std::uint64_t key = tonvel_base::hash_of({file_path, id_text, file_text});
    used.push_back(key);
    if (auto it = entries_.find(key); it != entries_.end()) {
      const ParseEntry& e = it->second;
      if (e.path == file_path && e.file_id == file_id && *e.text == file_text) {
        ++out.cached_files;
        return e.parsed;
      }
    }
    // No entry, or another file under the same key: parse and replace.
    auto timed = tonvel_parser::parser::parse_timed(file_text, file_id);
    out.lex_time += timed.lex_time;
    out.parse_time += timed.parse_time;
    auto parsed = std::make_shared<const Parsed>(std::move(timed.parsed));
    // Under LatestText, older entries for the same path and id are dropped, so each file keeps
    // only its newest text.
    if (keep_ == Keep::LatestText) {
      std::erase_if(entries_, [&](const auto& kv) {
        return kv.second.file_id == file_id && kv.second.path == file_path;
      });
    }
    entries_.insert_or_assign(
        key, ParseEntry{std::string(file_path), std::make_shared<const std::string>(file_text),
                        file_id, parsed});
    return parsed;
  };
  out.modules = tonvel_semantics::modules::load_modules_with(path, std::move(text), loader,
                                                             import_limit, parse);

  // Past kLimit, every entry this load did not use is dropped; the entries left can still exceed
  // the limit when one load uses more files than that.
  if (entries_.size() > kLimit) {
    std::unordered_set<std::uint64_t> keep(used.begin(), used.end());
    std::erase_if(entries_, [&](const auto& kv) { return !keep.contains(kv.first); });
  }
  return out;
}

}  // namespace tonvel_compiler
