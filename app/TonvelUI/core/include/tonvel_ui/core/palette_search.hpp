#pragma once
// The command palette's two matchers: the fuzzy score of an entry's title
// against the query, and the plain-text search over every source of a
// project. Both compare lower-cased text (full Unicode mappings); plain
// ASCII takes a fast path that gives the same answers.

#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace tonvel_ui::core {

// A query prepared once for scoring many candidates.
class FuzzyQuery {
 public:
  explicit FuzzyQuery(std::string_view query);

  // Lower is better; none when the candidate does not match. An empty
  // query scores 0. A substring (canonically equivalent text counting as
  // equal) scores the number of characters before its first occurrence;
  // otherwise the query's characters matched in order, first come first
  // served, score 100 plus the characters skipped between matches.
  std::optional<int> score(std::string_view candidate) const;

 private:
  bool empty_ = true;
  bool ascii_ = true;
  std::string lowered_;                  // the ASCII query, lower-cased
  std::vector<std::string> characters_;  // the query's characters otherwise
};

// "Compile": "comp" → 0, "pile" → 3, "cpl" → 103, "xyz" → none.
std::optional<int> fuzzy_score(std::string_view query, std::string_view candidate);

struct SearchHit {
  std::string path;
  std::int64_t line = 0;        // from 1
  std::string text;             // the line as written, trimmed of spaces and tabs
  std::int64_t utf8_start = 0;  // byte range in the source
  std::int64_t utf8_end = 0;
  friend bool operator==(const SearchHit&, const SearchHit&) = default;
};

// The lines of `sources` (relative path → text) whose lower-cased text holds
// the lower-cased query, at most one hit a line, in path order (code
// points) and line order, stopping at `limit` hits. A query under two
// characters finds nothing. The range is the match, or the whole line
// when lower-casing changed the line's length in bytes.
// The texts are viewed, not copied: a window's sources are searched at
// every key press.
using ProjectTexts = std::map<std::string, std::string_view>;
std::vector<SearchHit> search_project(const ProjectTexts& sources, std::string_view query, std::size_t limit);
std::vector<SearchHit> search_project(const std::map<std::string, std::string>& sources, std::string_view query,
                                      std::size_t limit);

}  // namespace tonvel_ui::core
