/*
 * Scores palette titles against a query and searches project texts for a substring, both ignoring
 * case. FuzzyQuery prepares the query once: it is lowered as ASCII when it is plain ASCII and
 * folded into characters otherwise. score then compares it with each candidate, where a lower
 * score ranks higher. search_project scans each source line by line and records hits with the line
 * number and byte offsets into the whole text, stopping once it reaches the limit.
 */
#include "tonvel_ui/core/palette_search.hpp"

#include <algorithm>
#include <array>
#include <cstring>

#include "tonvel_ui/core/text_case.hpp"
#include "tonvel_ui/core/unicode_text.hpp"

namespace tonvel_ui::core {
namespace {

// Printable ASCII (and tab): one byte is one character, and lower-casing
// maps bytes to bytes. Control characters are left to the Unicode path,
// where a carriage return and a line feed form one character.
bool is_plain_ascii(std::string_view text) {
  for (const char c : text) {
    const auto b = static_cast<unsigned char>(c);
    if (b >= 0x7f || (b < 0x20 && b != '\t')) return false;
  }
  return true;
}

// Maps 'A' to 'Z' onto 'a' to 'z' and leaves every other byte as it is, so lowering is one table
// lookup.
constexpr std::array<unsigned char, 256> kLower = [] {
  std::array<unsigned char, 256> table{};
  for (int i = 0; i < 256; ++i) table[i] = static_cast<unsigned char>(i >= 'A' && i <= 'Z' ? i + 32 : i);
  return table;
}();

unsigned char lower_byte(char c) { return kLower[static_cast<unsigned char>(c)]; }

std::string ascii_lowered(std::string_view text) {
  std::string out(text);
  for (char& c : out) c = static_cast<char>(lower_byte(c));
  return out;
}

// Lower-cases and then NFC-normalizes, so equal characters compare as equal strings one character
// at a time.
std::vector<std::string> folded_characters(std::string_view text) {
  const std::string folded = nfc(lower_case(text));
  std::vector<std::string> out;
  for (std::string_view ch : characters(folded)) out.emplace_back(ch);
  return out;
}

// The fuzzy rule over two sequences of comparable characters.
template <typename Seq, typename Eq>
std::optional<int> score_sequences(const Seq& query, const Seq& candidate, Eq equal) {
  const std::size_t q = query.size();
  const std::size_t n = candidate.size();
  if (q <= n) {
    for (std::size_t at = 0; at + q <= n; ++at) {
      std::size_t k = 0;
      while (k < q && equal(query[k], candidate[at + k])) ++k;
      if (k == q) return static_cast<int>(at);
    }
  }
  int gaps = 0;
  std::size_t next = 0;
  std::optional<std::size_t> previous;
  for (std::size_t k = 0; k < q; ++k) {
    while (next < n && !equal(query[k], candidate[next])) ++next;
    if (next == n) return std::nullopt;
    if (previous) gaps += static_cast<int>(next - *previous - 1);
    previous = next;
    ++next;
  }
  return 100 + gaps;
}

// Whether the line is ASCII, eight bytes at a time.
bool line_is_ascii(std::string_view line) {
  std::size_t i = 0;
  for (; i + 8 <= line.size(); i += 8) {
    std::uint64_t word;
    std::memcpy(&word, line.data() + i, 8);
    if (word & 0x8080808080808080ULL) return false;
  }
  for (; i < line.size(); ++i) {
    if (static_cast<unsigned char>(line[i]) >= 0x80) return false;
  }
  return true;
}

// The first offset of the lower-cased ASCII `needle` in `line` compared
// case-insensitively, or npos.
std::size_t find_ascii_folded(std::string_view line, std::string_view needle) {
  if (needle.size() > line.size()) return std::string_view::npos;
  const unsigned char first = static_cast<unsigned char>(needle[0]);
  const std::size_t last_start = line.size() - needle.size();
  for (std::size_t at = 0; at <= last_start; ++at) {
    if (lower_byte(line[at]) != first) continue;
    std::size_t k = 1;
    while (k < needle.size() && lower_byte(line[at + k]) == static_cast<unsigned char>(needle[k])) ++k;
    if (k == needle.size()) return at;
  }
  return std::string_view::npos;
}

// Trims only spaces and tabs; a line that is all blanks gives an empty view.
std::string_view trim_line(std::string_view text) {
  const auto first = text.find_first_not_of(" \t");
  if (first == std::string_view::npos) return {};
  return text.substr(first, text.find_last_not_of(" \t") - first + 1);
}

}  // namespace

// Only one of `lowered_` and `characters_` is filled, as the ASCII flag chooses.
FuzzyQuery::FuzzyQuery(std::string_view query) : empty_(query.empty()), ascii_(is_plain_ascii(query)) {
  if (ascii_) {
    lowered_ = ascii_lowered(query);
  } else {
    characters_ = folded_characters(query);
  }
}

// An empty query accepts every candidate with score 0. When both sides are plain ASCII, bytes are
// compared after lowering. Otherwise both are folded into characters, and an ASCII query is folded
// from its lowered form.
std::optional<int> FuzzyQuery::score(std::string_view candidate) const {
  if (empty_) return 0;
  if (ascii_ && is_plain_ascii(candidate)) {
    const std::string lowered = ascii_lowered(candidate);
    return score_sequences(std::string_view(lowered_), std::string_view(lowered),
                           [](char a, char b) { return a == b; });
  }
  const std::vector<std::string> query =
      ascii_ ? folded_characters(lowered_) : characters_;
  return score_sequences(query, folded_characters(candidate),
                         [](const std::string& a, const std::string& b) { return a == b; });
}

std::optional<int> fuzzy_score(std::string_view query, std::string_view candidate) {
  return FuzzyQuery(query).score(candidate);
}

std::vector<SearchHit> search_project(const std::map<std::string, std::string>& sources, std::string_view query,
                                      std::size_t limit) {
  ProjectTexts views;
  for (const auto& [path, text] : sources) views.emplace(path, text);
  return search_project(views, query, limit);
}

std::vector<SearchHit> search_project(const ProjectTexts& sources, std::string_view query, std::size_t limit) {
  std::vector<SearchHit> hits;
  const std::string needle = lower_case(query);
  // A query of fewer than two characters after lower-casing, or a zero limit, yields no hits.
  if (characters(needle).size() < 2 || limit == 0) return hits;
  if (needle.find('\n') != std::string::npos) return hits;  // no line holds a line feed
  const bool ascii_needle = line_is_ascii(needle);

  for (const auto& [path, text] : sources) {
    const std::string_view all = text;
    std::int64_t number = 0;
    std::size_t start = 0;
    // The `<=` bound still visits the empty line after a trailing line feed. Line numbers count
    // from 1.
    while (start <= all.size()) {
      const std::size_t feed = all.find('\n', start);
      const std::size_t end = feed == std::string_view::npos ? all.size() : feed;
      const std::string_view line = all.substr(start, end - start);
      ++number;

      std::optional<std::pair<std::size_t, std::size_t>> range;  // offsets in the line
      if (line_is_ascii(line)) {
        // ASCII lower-cases to ASCII of the same length: a non-ASCII
        // query cannot occur.
        if (ascii_needle) {
          const std::size_t at = find_ascii_folded(line, needle);
          if (at != std::string_view::npos) range = std::pair{at, at + needle.size()};
        }
      } else {
        // Non-ASCII lines are lowered as a whole and searched as bytes.
        const std::string lowered = lower_case(line);
        const std::size_t at = lowered.find(needle);
        if (at != std::string::npos) {
          // When lower-casing changes the line's byte length, offsets in the lowered line no
          // longer map onto the original. In that case the whole line becomes the range.
          range = lowered.size() == line.size() ? std::pair{at, at + needle.size()} : std::pair{std::size_t{0}, line.size()};
        }
      }
      if (range) {
        // In-line offsets are shifted by the line's start, giving byte offsets into the whole
        // text. For example, a match at 4 in a line starting at byte 120 gives 124 to 124 plus the
        // needle length.
        hits.push_back(SearchHit{path, number, std::string(trim_line(line)),
                                 static_cast<std::int64_t>(start + range->first),
                                 static_cast<std::int64_t>(start + range->second)});
        // The limit counts hits across all sources, not per file.
        if (hits.size() >= limit) return hits;
      }
      if (feed == std::string_view::npos) break;
      start = feed + 1;
    }
  }
  return hits;
}

}  // namespace tonvel_ui::core
