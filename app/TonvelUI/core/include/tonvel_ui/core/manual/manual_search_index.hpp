#pragma once
// Full-text search over the manual. Every chapter is cut into sections at
// its headings; each keeps its plain text and a case- and accent-folded
// copy. A query matches the sections that hold every one of its terms, in
// the heading or the text, ranked by where and how often they occur, each
// with a short excerpt. Built once per manual (off the main thread), then
// an immutable value; searching scans the sections every time.

#include <cstddef>
#include <cstdint>
#include <map>
#include <string>
#include <string_view>
#include <vector>

namespace tonvel_ui::core {

class Manual;

// One searchable section: the text under one heading, or the part of a
// chapter before its first heading (headed by the chapter's title, with
// the empty anchor).
struct ManualSection {
  std::string chapter;
  std::string heading;
  std::string anchor;
  std::string text;
  std::string folded;
  std::string folded_heading;
  bool operator==(const ManualSection&) const = default;
};

struct ManualSearchHit {
  std::string chapter;
  std::string chapter_title;
  std::string heading;
  std::string anchor;
  std::string snippet;
  std::int64_t score = 0;

  // The chapter, "#", then the anchor.
  std::string id() const { return chapter + "#" + anchor; }
  bool operator==(const ManualSearchHit&) const = default;
};

class ManualSearchIndex {
 public:
  // How many characters a snippet shows, and how many of them come before
  // the first match when the match lies further in.
  static constexpr std::size_t kSnippetCharacters = 140;
  static constexpr std::size_t kSnippetLead = 50;
  // The weight of a match in a heading against one in the text, and the
  // number of text matches that still add to the score.
  static constexpr std::int64_t kHeadingWeight = 10;
  static constexpr std::int64_t kMaxTextMatches = 20;

  // Reads and parses every chapter file of the manual. A file that cannot
  // be read, or is not UTF-8, counts as empty.
  explicit ManualSearchIndex(const Manual& manual);

  const std::vector<ManualSection>& sections() const { return sections_; }
  const std::map<std::string, std::string>& titles() const { return titles_; }

  // The hits for a query, best first, at most `limit` of them.
  std::vector<ManualSearchHit> search(std::string_view query, std::size_t limit) const;

  // An excerpt of the section's text around the first match of `term`
  // (already folded), with "…" where it is cut.
  static std::string snippet(const ManualSection& section, std::string_view term);

 private:
  std::vector<ManualSection> sections_;
  std::map<std::string, std::string> titles_;
};

}  // namespace tonvel_ui::core
