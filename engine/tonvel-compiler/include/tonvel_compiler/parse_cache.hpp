#pragma once
// Parsed files kept between loads of a project's modules, so that a file
// whose text has not changed (the standard modules above all) is parsed once.
// The compiler and the editor services each load through one. One caller at
// a time: whoever holds a cache guards it.

#include <chrono>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <unordered_map>

#include "tonvel_parser/parser.hpp"
#include "tonvel_semantics/modules.hpp"

namespace tonvel_compiler {

struct ParseEntry {
  std::string path;
  std::shared_ptr<const std::string> text;
  std::uint32_t file_id = 0;
  std::shared_ptr<const tonvel_parser::parser::Parsed> parsed;
};

// What one load through the cache did.
struct CachedLoad {
  tonvel_semantics::modules::ModuleSet modules;
  // Lexing and parsing of the files the cache did not serve.
  std::chrono::steady_clock::duration lex_time{0};
  std::chrono::steady_clock::duration parse_time{0};
  std::uint32_t cached_files = 0;
};

// Whether two loads read the same files: the same names and texts, in the
// same order. Loading depends on nothing else, so such loads are equal.
bool same_files(const tonvel_semantics::modules::ModuleSet& a,
                const tonvel_semantics::modules::ModuleSet& b);

class ParseCache {
 public:
  // The cache is trimmed once it holds more entries than this.
  static constexpr std::size_t kLimit = 256;

  // What the cache keeps of a file whose text has changed.
  enum class Keep {
    // Every text, up to kLimit entries: a compile that goes back to an
    // earlier text finds its parse.
    EveryText,
    // Only the latest text of each (path, file number). Editor queries come
    // with every keystroke, and each version of a large file would hold its
    // tree (megabytes for a few thousand lines) until the limit is reached.
    LatestText,
  };

  explicit ParseCache(Keep keep = Keep::EveryText) : keep_(keep) {}

  // Loads the entry file's modules, parsing only the files whose (path, file
  // number, text) no entry holds; a parse is kept under its file number
  // because every span in it carries that number. When the cache has grown
  // past kLimit, only this load's files are kept.
  CachedLoad load(std::string_view path, std::string text,
                  tonvel_semantics::modules::SourceLoader& loader, std::uint32_t import_limit);

 private:
  // The compiler's tests look into the entries through this seam, and
  // nothing else does.
  friend struct CompilerTestSeam;

  // Keyed by hash_of(path, file id in decimal, text); the entry's own fields
  // are compared on every hit.
  std::unordered_map<std::uint64_t, ParseEntry> entries_;
  Keep keep_;
};

}  // namespace tonvel_compiler
