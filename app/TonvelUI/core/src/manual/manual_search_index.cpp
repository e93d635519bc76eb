/*
 * Builds a full-text index over the manual and answers searches. The constructor parses each
 * chapter's Markdown and cuts it into sections at each heading, storing the plain text plus folded
 * copies of heading and text. search splits the query into folded terms and keeps the sections
 * that contain every term. It scores them with weighted heading matches and capped text matches,
 * orders them by score and then id, and attaches a snippet around the first term.
 */
#include "tonvel_ui/core/manual/manual_search_index.hpp"

#include "tonvel_ui/core/manual/manual.hpp"
#include "tonvel_ui/core/manual/manual_text.hpp"
#include "tonvel_ui/core/manual/markdown.hpp"
#include "tonvel_ui/core/source_names.hpp"
#include "tonvel_ui/core/unicode_text.hpp"

#include <tonvel_base/read_file.hpp>
#include <tonvel_base/utf8.hpp>

#include <unicode/uchar.h>
#include <unicode/utf8.h>

#include <algorithm>

namespace tonvel_ui::core {
namespace {

constexpr std::string_view kEllipsis = "\xE2\x80\xA6";

std::string joined_plain(const std::vector<MarkdownRuns>& cells) {
  std::string out;
  for (std::size_t i = 0; i < cells.size(); ++i) {
    if (i > 0) out.push_back(' ');
    out += plain(cells[i]);
  }
  return out;
}

// The sections of one chapter, collected while its blocks are walked.
class SectionCutter {
 public:
  // Text before the first heading forms a section headed by the chapter title, with an empty
  // anchor.
  SectionCutter(std::vector<ManualSection>& out, std::string chapter, std::string title)
      : out_(out), chapter_(std::move(chapter)), heading_(std::move(title)) {}

  void add(const MarkdownBlock& block) {
    switch (block.kind) {
      case MarkdownBlock::Kind::heading:
        // Closing first files the text gathered so far under the previous heading, before the new
        // heading replaces it.
        close();
        heading_ = plain(block.inlines);
        anchor_ = block.anchor;
        break;
      case MarkdownBlock::Kind::paragraph:
      case MarkdownBlock::Kind::quote:
        pieces_.push_back(plain(block.inlines));
        break;
      case MarkdownBlock::Kind::list:
        for (const MarkdownListItem& item : block.items) {
          pieces_.push_back(plain(item.inlines));
          for (const MarkdownListItem& child : item.children) pieces_.push_back(plain(child.inlines));
        }
        break;
      case MarkdownBlock::Kind::table:
        pieces_.push_back(joined_plain(block.header));
        for (const auto& row : block.rows) pieces_.push_back(joined_plain(row));
        break;
      case MarkdownBlock::Kind::code:
        pieces_.push_back(block.text);
        break;
      case MarkdownBlock::Kind::rule:
        break;
    }
  }

  // Pieces are joined with single spaces. A section is kept if it has text or a heading, so a
  // heading with no body still becomes searchable.
  void close() {
    std::string text;
    for (std::size_t i = 0; i < pieces_.size(); ++i) {
      if (i > 0) text.push_back(' ');
      text += pieces_[i];
    }
    pieces_.clear();
    if (text.empty() && heading_.empty()) return;
    ManualSection section{chapter_, heading_, anchor_, std::move(text), {}, fold_for_search(heading_)};
    section.folded = fold_for_search(section.text);
    out_.push_back(std::move(section));
  }

 private:
  std::vector<ManualSection>& out_;
  std::string chapter_;
  std::string heading_;
  std::string anchor_;
  std::vector<std::string> pieces_;
};

// Non-overlapping occurrences of `term` in `text`, from the left.
std::int64_t occurrences(std::string_view text, std::string_view term) {
  std::int64_t count = 0;
  // Counts non-overlapping matches: "aa" in "aaa" counts once. term must not be empty, or the loop
  // never advances; query_terms never yields empty terms.
  for (std::size_t at = text.find(term); at != std::string_view::npos; at = text.find(term, at + term.size())) {
    ++count;
  }
  return count;
}

// Only the first code point is checked. Bytes that do not decode are not treated as space.
bool is_query_space(std::string_view character) {
  UChar32 c = -1;
  int32_t i = 0;
  U8_NEXT(reinterpret_cast<const uint8_t*>(character.data()), i, static_cast<int32_t>(character.size()), c);
  return c >= 0 && u_hasBinaryProperty(c, UCHAR_WHITE_SPACE);
}

// Runs of whitespace act as one separator, and leading or trailing space adds no term. So the
// folded query " a  b " gives the terms "a" and "b".
std::vector<std::string> query_terms(std::string_view query) {
  const std::string folded = fold_for_search(query);
  std::vector<std::string> terms(1);
  for (std::string_view ch : characters(folded)) {
    if (is_query_space(ch)) {
      if (!terms.back().empty()) terms.emplace_back();
    } else {
      terms.back().append(ch);
    }
  }
  if (terms.back().empty()) terms.pop_back();
  return terms;
}

}  // namespace

ManualSearchIndex::ManualSearchIndex(const Manual& manual) {
  // Titles are gathered before indexing so that every hit can show its chapter title.
  for (const ManualChapter& chapter : manual.chapters()) titles_[chapter.id] = chapter.title;
  for (const ManualChapter& chapter : manual.chapters()) {
    SectionCutter cutter(sections_, chapter.id, chapter.title);
    // A chapter that cannot be shown gives only its first section.
    for (const MarkdownBlock& block : markdown::parse(manual.text(chapter).value_or(std::string()))) {
      cutter.add(block);
    }
    cutter.close();
  }
}

std::vector<ManualSearchHit> ManualSearchIndex::search(std::string_view query, std::size_t limit) const {
  const std::vector<std::string> terms = query_terms(query);
  if (terms.empty() || limit == 0) return {};
  struct Scored {
    const ManualSection* section;
    std::int64_t score;
    std::string id;
  };
  std::vector<Scored> scored;
  for (const ManualSection& section : sections_) {
    std::int64_t score = 0;
    bool all = true;
    for (const std::string& term : terms) {
      // Example: a term found twice in the heading and 10 times in the text adds 2 *
      // kHeadingWeight + min(10, kMaxTextMatches). A term found in neither drops the section.
      const std::int64_t h = occurrences(section.folded_heading, term);
      const std::int64_t t = occurrences(section.folded, term);
      if (h + t == 0) {
        all = false;
        break;
      }
      score += kHeadingWeight * h + std::min(t, kMaxTextMatches);
    }
    // The id "chapter#anchor" is kept only for breaking ties.
    if (all) scored.push_back({&section, score, section.chapter + "#" + section.anchor});
  }
  // Equal scores are ordered by id as composed text, byte by byte.
  for (Scored& s : scored) {
    // ASCII ids are skipped because normalizing cannot change them.
    const bool ascii = std::all_of(s.id.begin(), s.id.end(), [](char b) { return static_cast<unsigned char>(b) < 0x80; });
    if (!ascii) s.id = nfc(s.id);
  }
  std::stable_sort(scored.begin(), scored.end(), [](const Scored& a, const Scored& b) {
    if (a.score != b.score) return a.score > b.score;
    return a.id < b.id;
  });
  // Truncation comes after the full sort, so the best limit hits survive.
  if (scored.size() > limit) scored.resize(limit);
  std::vector<ManualSearchHit> hits;
  hits.reserve(scored.size());
  for (const Scored& s : scored) {
    const ManualSection& section = *s.section;
    const auto title = titles_.find(section.chapter);
    // The chapter id stands in for the title when no title is recorded.
    hits.push_back({section.chapter, title == titles_.end() ? section.chapter : title->second, section.heading,
                    section.anchor, snippet(section, terms.front()), s.score});
  }
  return hits;
}

// The snippet starts kSnippetLead characters before the first match of term and runs for up to
// kSnippetCharacters characters. kEllipsis marks each cut end, and newlines become spaces. The
// match position is found in the folded text. It is mapped to the original only when both have the
// same character count; otherwise the snippet starts at the beginning. Empty text gives the
// heading.
std::string ManualSearchIndex::snippet(const ManualSection& section, std::string_view term) {
  if (section.text.empty()) return section.heading;
  const std::vector<std::string_view> text = characters(section.text);
  std::size_t start = 0;
  const std::size_t found = term.empty() ? std::string_view::npos : section.folded.find(term);
  if (found != std::string_view::npos) {
    const std::vector<std::string_view> folded = characters(section.folded);
    if (folded.size() == text.size()) {
      std::size_t p = 0;
      std::size_t bytes = 0;
      while (p < folded.size() && bytes + folded[p].size() <= found) bytes += folded[p++].size();
      start = p > kSnippetLead ? p - kSnippetLead : 0;
    }
  }
  const std::size_t end = std::min(text.size(), start + kSnippetCharacters);
  std::string out;
  if (start > 0) out += kEllipsis;
  for (std::size_t i = start; i < end; ++i) {
    if (text[i] == "\n") {
      out.push_back(' ');
    } else {
      out.append(text[i]);
    }
  }
  if (end < text.size()) out += kEllipsis;
  return out;
}

}  // namespace tonvel_ui::core
