#pragma once
// The manual's own Markdown dialect, read into a flat list of blocks whose
// text is a tree of inline runs. The grammar here is the whole grammar:
// anything it does not name is plain text, and every input is accepted.
// A "character" is an extended grapheme cluster; a letter or number is one
// whose first scalar is Alphabetic or has a numeric type.

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace tonvel_ui::core {

// One inline run. `text` is the payload of a text run and of a code span,
// and the target of a link; `children` are the runs inside strong,
// emphasis and a link's visible text.
struct MarkdownInline {
  enum class Kind { text, code, strong, emphasis, link };
  Kind kind = Kind::text;
  std::string text;
  std::vector<MarkdownInline> children;

  static MarkdownInline plain_text(std::string text) { return {Kind::text, std::move(text), {}}; }
  static MarkdownInline code_span(std::string text) { return {Kind::code, std::move(text), {}}; }
  static MarkdownInline strong(std::vector<MarkdownInline> runs) { return {Kind::strong, {}, std::move(runs)}; }
  static MarkdownInline emphasis(std::vector<MarkdownInline> runs) { return {Kind::emphasis, {}, std::move(runs)}; }
  static MarkdownInline link(std::vector<MarkdownInline> runs, std::string target) {
    return {Kind::link, std::move(target), std::move(runs)};
  }

  // The visible text: the payload of text and code, the children's plain
  // text joined otherwise (a link's target is not part of it).
  std::string plain() const;

  bool operator==(const MarkdownInline&) const = default;
};

using MarkdownRuns = std::vector<MarkdownInline>;

// The plain text of a row of runs, joined with nothing between them.
std::string plain(const MarkdownRuns& runs);

// One list entry; the reader nests one level, so children have no children.
struct MarkdownListItem {
  MarkdownRuns inlines;
  std::vector<MarkdownListItem> children;
  bool operator==(const MarkdownListItem&) const = default;
};

// One block. Which fields carry the payload depends on `kind`:
// heading: level, inlines, anchor; paragraph and quote: inlines;
// list: ordered, items; table: header, rows; code: info, text; rule: none.
struct MarkdownBlock {
  enum class Kind { heading, paragraph, list, table, quote, code, rule };
  Kind kind = Kind::paragraph;
  int level = 0;
  MarkdownRuns inlines;
  std::string anchor;
  bool ordered = false;
  std::vector<MarkdownListItem> items;
  std::vector<MarkdownRuns> header;
  std::vector<std::vector<MarkdownRuns>> rows;
  std::string info;
  std::string text;

  bool operator==(const MarkdownBlock&) const = default;
};

// A list marker found at the start of a line: its indent in spaces (U+0020
// only), its kind, and the text after it, untrimmed.
struct MarkdownListMarker {
  int indent = 0;
  bool ordered = false;
  std::string_view rest;
  bool operator==(const MarkdownListMarker&) const = default;
};

namespace markdown {

// A whole document to its blocks, in document order.
std::vector<MarkdownBlock> parse(std::string_view document);

// The text of one heading, paragraph, list item, quote or cell to its runs.
MarkdownRuns parse_inline(std::string_view text);

// One table line to its cells; the outer pipes are dropped and "\|" is a
// literal pipe, inside a code span too.
std::vector<MarkdownRuns> cells(std::string_view line);

// The anchor of a heading's plain text: letters and numbers lower-cased,
// space, "-" and "_" turned into "-", everything else dropped.
std::string anchor(std::string_view plain_text);

// The line tests the block reader uses.
std::optional<MarkdownListMarker> list_marker(std::string_view line);
bool is_separator(std::string_view line);
bool is_rule(std::string_view line);

}  // namespace markdown
}  // namespace tonvel_ui::core
