/*
 * Parses a Markdown subset into blocks whose text is held as inline runs. parse removes the
 * carriage return of each CRLF pair, splits the text into lines and hands them to BlockReader.
 * BlockReader moves a cursor down the lines; at each line it picks the first block kind whose test
 * matches, and that reader consumes the block's lines. Paragraphs, quotes, headings, list items
 * and table cells are read into runs by InlineReader. The tests BlockReader uses (list_marker,
 * is_rule, is_separator) and the cell splitter are public, so callers can apply the same rules.
 */
#include "tonvel_ui/core/manual/markdown.hpp"

#include "tonvel_ui/core/manual/manual_text.hpp"
#include "tonvel_ui/core/source_names.hpp"
#include "tonvel_ui/core/unicode_text.hpp"
#include "tonvel_ui/core/text_case.hpp"

#include <unicode/utf8.h>

#include <algorithm>

namespace tonvel_ui::core {
namespace {

constexpr std::string_view kFence = "```";

// Decodes the first UTF-8 scalar of a character. Malformed leading bytes give U+FFFD, which is
// neither a letter nor a number.
char32_t markdown_first_scalar(std::string_view character) {
  UChar32 c = -1;
  int32_t i = 0;
  U8_NEXT(reinterpret_cast<const uint8_t*>(character.data()), i, static_cast<int32_t>(character.size()), c);
  return c < 0 ? U'\uFFFD' : static_cast<char32_t>(c);
}

bool is_number_character(std::string_view character) {
  return !character.empty() && is_number_scalar(markdown_first_scalar(character));
}

bool is_blank(std::string_view line) { return trim_whitespace(line).empty(); }

// The mark a character stands for in inline reading: its byte when it is a
// single ASCII byte, 0 for anything else (a backtick with a combining mark
// is not a backtick).
char mark_of(std::string_view character) { return character.size() == 1 ? character[0] : '\0'; }

// Concatenates the characters in the half-open range [from, to), keeping their bytes as they are.
std::string joined(const std::vector<std::string_view>& chars, std::size_t from, std::size_t to) {
  std::string out;
  for (std::size_t i = from; i < to; ++i) out.append(chars[i]);
  return out;
}

// Inline reading over a character array. For every position the index of
// the next closing mark at or after it is precomputed, so each rule finds
// its closing mark in constant time and a line is read in linear time.
class InlineReader {
 public:
  // Every table has n + 1 entries, and entry n is n. A lookup at i + 1 for the last character is
  // therefore still in range and reports that no mark was found. For example, "a*b*" gives
  // next_star_ = [1, 1, 3, 3, 4].
  explicit InlineReader(std::string_view text) : chars_(characters(text)) {
    const std::size_t n = chars_.size();
    marks_.resize(n);
    for (std::size_t i = 0; i < n; ++i) marks_[i] = mark_of(chars_[i]);
    next_star_.assign(n + 1, n);
    next_double_star_.assign(n + 1, n);
    next_backtick_.assign(n + 1, n);
    next_link_middle_.assign(n + 1, n);
    next_paren_.assign(n + 1, n);
    for (std::size_t k = n; k-- > 0;) {
      next_star_[k] = marks_[k] == '*' ? k : next_star_[k + 1];
      next_backtick_[k] = marks_[k] == '`' ? k : next_backtick_[k + 1];
      next_paren_[k] = marks_[k] == ')' ? k : next_paren_[k + 1];
      const bool has_next = k + 1 < n;
      // A pair is recorded at its first star. So in "a**b" the entry at index 1 is 1, while the
      // entry at index 2 points past the end.
      next_double_star_[k] = has_next && marks_[k] == '*' && marks_[k + 1] == '*' ? k : next_double_star_[k + 1];
      // Records where the "](" between link text and target starts, at the position of the "]".
      next_link_middle_[k] = has_next && marks_[k] == ']' && marks_[k + 1] == '(' ? k : next_link_middle_[k + 1];
    }
  }

  MarkdownRuns read() { return read_range(0, chars_.size()); }

 private:
  // Searches below are bounded by `end`: a nested range never sees the
  // marks beyond its own end.
  MarkdownRuns read_range(std::size_t begin, std::size_t end) {
    MarkdownRuns out;
    std::string buffer;
    // Plain text collects in a buffer and is flushed before each styled run, so runs keep the
    // order they have in the line.
    auto flush = [&] {
      if (!buffer.empty()) out.push_back(MarkdownInline::plain_text(std::move(buffer)));
      buffer.clear();
    };
    std::size_t i = begin;
    while (i < end) {
      const char c = marks_[i];
      // Past the range end the next mark reads as none, so a pair can never straddle the end of a
      // nested range.
      const char next = i + 1 < end ? marks_[i + 1] : '\0';
      const bool has_next = i + 1 < end;
      if (c == '`') {
        // The table is built for the whole line, so a closing backtick found beyond `end` is
        // refused. Code span content is joined raw and not read again, so stars or brackets inside
        // it stay literal. An unclosed backtick falls through to plain text.
        const std::size_t j = next_backtick_[i + 1];
        if (j < end) {
          flush();
          out.push_back(MarkdownInline::code_span(joined(chars_, i + 1, j)));
          i = j + 1;
          continue;
        }
      }
      if (c == '*' && next == '*') {
        // A closing pair counts only if it lies inside the range and something sits between the
        // pairs. For example, "**a**" gives k = 3, the inner range [2, 3) holds "a", and reading
        // resumes at 5. When no pair closes, the single-star rule below is skipped at this
        // position: the first star becomes plain text and the second one is read next.
        const std::size_t k = i + 2 <= end ? next_double_star_[i + 2] : end;
        if (k + 1 < end && k > i + 2) {
          flush();
          out.push_back(MarkdownInline::strong(read_range(i + 2, k)));
          i = k + 2;
          continue;
        }
      } else if (c == '*' && has_next && chars_[i + 1] != " ") {
        const std::size_t j = next_star_[i + 1];
        if (j < end && chars_[j - 1] != " ") {
          flush();
          out.push_back(MarkdownInline::emphasis(read_range(i + 1, j)));
          i = j + 1;
          continue;
        }
      }
      // A link needs "[", then the next "](", then the next ")" after it, all within the range.
      // The text is read again as runs, while the target is joined raw. For example, "[a](b)"
      // gives k = 2 and m = 5.
      if (c == '[') {
        const std::size_t k = next_link_middle_[i + 1];
        if (k + 1 < end) {
          const std::size_t m = next_paren_[k + 2];
          if (m < end) {
            flush();
            out.push_back(MarkdownInline::link(read_range(i + 1, k), joined(chars_, k + 2, m)));
            i = m + 1;
            continue;
          }
        }
      }
      // Only the listed characters can be escaped, and the escaped character goes into the plain
      // buffer so it cannot start a rule. A backslash before any other character stays as text.
      if (c == '\\' && has_next && std::string_view("\\`*_[]|").find(next) != std::string_view::npos) {
        buffer.append(chars_[i + 1]);
        i += 2;
        continue;
      }
      buffer.append(chars_[i]);
      ++i;
    }
    flush();
    return out;
  }

  // Views into the text given to the constructor, which must outlive the reader.
  std::vector<std::string_view> chars_;
  // One entry per character, as given by mark_of; lookups compare these instead of the character
  // strings.
  std::vector<char> marks_;
  std::vector<std::size_t> next_star_;
  std::vector<std::size_t> next_double_star_;
  std::vector<std::size_t> next_backtick_;
  std::vector<std::size_t> next_link_middle_;
  std::vector<std::size_t> next_paren_;
};

// Splits on '\n' and keeps a trailing empty line, then appends one more empty line. For example,
// "a\nb" gives ["a", "b", ""] and "a\n" gives ["a", "", ""]. The views point into `text`, so it
// must outlive the lines.
std::vector<std::string_view> split_lines(std::string_view text) {
  std::vector<std::string_view> lines;
  std::size_t start = 0;
  for (;;) {
    const std::size_t stop = text.find('\n', start);
    if (stop == std::string_view::npos) {
      lines.push_back(text.substr(start));
      break;
    }
    lines.push_back(text.substr(start, stop - start));
    start = stop + 1;
  }
  lines.push_back(std::string_view());
  return lines;
}

MarkdownBlock block_of(MarkdownBlock::Kind kind) {
  MarkdownBlock block;
  block.kind = kind;
  return block;
}

MarkdownBlock runs_block(MarkdownBlock::Kind kind, MarkdownRuns runs) {
  MarkdownBlock block = block_of(kind);
  block.inlines = std::move(runs);
  return block;
}

// Table rows may be indented, so the leading pipe is tested after trimming.
bool trimmed_begins_with_pipe(std::string_view line) { return trim_whitespace(line).starts_with('|'); }

// The block reader: a cursor over the lines, one method per block kind.
class BlockReader {
 public:
  // Keeps a reference to the lines, which must outlive the reader.
  explicit BlockReader(const std::vector<std::string_view>& lines) : lines_(lines) {}

  // The order of the tests decides the block kind. A line starting with '#' is always a heading.
  // "***" is a rule, while "* item" fails is_rule and becomes a list. A pipe line opens a table
  // only when the next line is a separator; otherwise it is read as a paragraph.
  std::vector<MarkdownBlock> read() {
    while (at_ < lines_.size()) {
      const std::string_view line = lines_[at_];
      if (is_blank(line)) {
        ++at_;
      } else if (line.starts_with("<!--")) {
        skip_comment();
      } else if (line.starts_with(kFence)) {
        read_fence();
      } else if (line.starts_with('#')) {
        read_heading();
      } else if (markdown::is_rule(line)) {
        blocks_.push_back(block_of(MarkdownBlock::Kind::rule));
        ++at_;
      } else if (trimmed_begins_with_pipe(line) && at_ + 1 < lines_.size() && markdown::is_separator(lines_[at_ + 1])) {
        read_table();
      } else if (line.starts_with('>')) {
        read_quote();
      } else if (auto marker = markdown::list_marker(line)) {
        read_list(*marker);
      } else {
        read_paragraph();
      }
    }
    // Moves the blocks out, so read gives the parsed blocks only once.
    return std::move(blocks_);
  }

 private:
  // Skips from the opening line through the first line containing "-->", that line included. A
  // comment that never closes swallows the rest of the document.
  void skip_comment() {
    while (at_ < lines_.size()) {
      const bool closes = lines_[at_].find("-->") != std::string_view::npos;
      ++at_;
      if (closes) return;
    }
  }

  // The info string is whatever follows the opening fence, trimmed. Body lines are kept verbatim
  // and joined with '\n'. The block ends at the first line that trims to exactly the fence, and
  // that line is consumed; without one, the block runs to the end of the document.
  void read_fence() {
    MarkdownBlock block = block_of(MarkdownBlock::Kind::code);
    block.info = std::string(trim_whitespace(lines_[at_].substr(kFence.size())));
    ++at_;
    bool first = true;
    while (at_ < lines_.size()) {
      const std::string_view line = lines_[at_++];
      if (trim_whitespace(line) == kFence) break;
      if (!first) block.text.push_back('\n');
      block.text.append(line);
      first = false;
    }
    blocks_.push_back(std::move(block));
  }

  // The level is the count of leading '#', capped at 6. For example, "## Intro" gives level 2,
  // text "Intro" and anchor "intro".
  void read_heading() {
    const std::string_view line = lines_[at_++];
    std::size_t level = 0;
    while (level < line.size() && line[level] == '#') ++level;
    level = std::min<std::size_t>(level, 6);
    MarkdownBlock block = block_of(MarkdownBlock::Kind::heading);
    block.level = static_cast<int>(level);
    block.inlines = markdown::parse_inline(trim_whitespace(line.substr(level)));
    // The anchor is built from the plain text of the runs, so Markdown marks never reach it.
    block.anchor = markdown::anchor(plain(block.inlines));
    blocks_.push_back(std::move(block));
  }

  // The header comes from the current line, and the separator line after it is skipped. Rows are
  // read while lines begin with a pipe. Each row is resized to the header's cell count: extra
  // cells are dropped and missing cells are padded with empty runs.
  void read_table() {
    MarkdownBlock block = block_of(MarkdownBlock::Kind::table);
    block.header = markdown::cells(lines_[at_]);
    at_ += 2;
    while (at_ < lines_.size() && trimmed_begins_with_pipe(lines_[at_])) {
      std::vector<MarkdownRuns> row = markdown::cells(lines_[at_++]);
      row.resize(block.header.size());
      block.rows.push_back(std::move(row));
    }
    blocks_.push_back(std::move(block));
  }

  // Consecutive lines starting with '>' are joined with single spaces into one run list. Only the
  // first '>' is removed, so quotes do not nest.
  void read_quote() {
    std::string text;
    bool first = true;
    while (at_ < lines_.size() && lines_[at_].starts_with('>')) {
      if (!first) text.push_back(' ');
      first = false;
      text.append(trim_whitespace(lines_[at_].substr(1)));
      ++at_;
    }
    blocks_.push_back(runs_block(MarkdownBlock::Kind::quote, markdown::parse_inline(text)));
  }

  // Collects entries first and builds items afterwards. A marker line of the other kind (ordered
  // versus unordered) at indent 0 or 1 ends the list; deeper markers of either kind are kept. A
  // non-marker line indented by two spaces continues the last entry, and any other text line ends
  // the list. A blank line is passed over only when the line after it is a marker of the same
  // kind.
  void read_list(const MarkdownListMarker& first) {
    struct Entry {
      int indent;
      std::string text;
    };
    const bool ordered = first.ordered;
    std::vector<Entry> entries{{first.indent, std::string(first.rest)}};
    ++at_;
    while (at_ < lines_.size()) {
      const std::string_view line = lines_[at_];
      if (auto marker = markdown::list_marker(line)) {
        if (marker->indent <= 1 && marker->ordered != ordered) break;
        entries.push_back({marker->indent, std::string(marker->rest)});
        ++at_;
      } else if (!is_blank(line)) {
        if (!line.starts_with("  ")) break;
        entries.back().text.push_back(' ');
        entries.back().text.append(trim_whitespace(line));
        ++at_;
      } else {
        if (at_ + 1 >= lines_.size()) break;
        const auto next = markdown::list_marker(lines_[at_ + 1]);
        if (!next || next->ordered != ordered) break;
        ++at_;
      }
    }
    MarkdownBlock block = block_of(MarkdownBlock::Kind::list);
    block.ordered = ordered;
    // Nesting goes only one level deep. An entry indented by two or more spaces becomes a child of
    // the last top-level item, whatever its depth. So "- a", "  - b", "    - c" gives a with
    // children b and c. An indented entry with no item before it becomes a top-level item.
    for (Entry& entry : entries) {
      MarkdownListItem item{markdown::parse_inline(entry.text), {}};
      if (entry.indent >= 2 && !block.items.empty()) {
        block.items.back().children.push_back(std::move(item));
      } else {
        block.items.push_back(std::move(item));
      }
    }
    blocks_.push_back(std::move(block));
  }

  // The starts that end a paragraph. Unlike read, any line whose trimmed form begins with a pipe
  // ends it, with or without a separator after it.
  bool begins_another_block(std::string_view line) const {
    return is_blank(line) || line.starts_with('#') || line.starts_with(kFence) || line.starts_with('>') ||
           line.starts_with("<!--") || trimmed_begins_with_pipe(line) || markdown::list_marker(line) ||
           markdown::is_rule(line);
  }

  // The first line is taken whatever it starts with. Later lines are trimmed and joined with
  // single spaces until one begins another block.
  void read_paragraph() {
    std::string text(trim_whitespace(lines_[at_++]));
    while (at_ < lines_.size() && !begins_another_block(lines_[at_])) {
      text.push_back(' ');
      text.append(trim_whitespace(lines_[at_++]));
    }
    blocks_.push_back(runs_block(MarkdownBlock::Kind::paragraph, markdown::parse_inline(text)));
  }

  const std::vector<std::string_view>& lines_;
  std::size_t at_ = 0;
  std::vector<MarkdownBlock> blocks_;
};

}  // namespace

// Text and code runs give their own text, and every other kind gives the plain text of its
// children. As a result, a link contributes only its visible text.
std::string MarkdownInline::plain() const {
  if (kind == Kind::text || kind == Kind::code) return text;
  return core::plain(children);
}

std::string plain(const MarkdownRuns& runs) {
  std::string out;
  for (const MarkdownInline& run : runs) out += run.plain();
  return out;
}

namespace markdown {

// Only a carriage return directly before a line feed is dropped; a lone carriage return stays in
// the text. The lines are views into the local copy and are consumed before it goes away.
std::vector<MarkdownBlock> parse(std::string_view document) {
  std::string text;
  text.reserve(document.size());
  for (std::size_t i = 0; i < document.size(); ++i) {
    if (document[i] == '\r' && i + 1 < document.size() && document[i + 1] == '\n') continue;
    text.push_back(document[i]);
  }
  const std::vector<std::string_view> lines = split_lines(text);
  return BlockReader(lines).read();
}

MarkdownRuns parse_inline(std::string_view text) { return InlineReader(text).read(); }

// Splits at pipes that are neither escaped nor inside a backtick span. An escaped pipe replaces
// its backslash with a literal pipe, even inside code. `previous` starts as a space, so the first
// character is never treated as escaped.
std::vector<MarkdownRuns> cells(std::string_view line) {
  std::vector<std::string> raw(1);
  std::string_view previous = " ";
  bool in_code = false;
  for (std::string_view ch : characters(trim_whitespace(line))) {
    if (ch == "`") in_code = !in_code;
    if (ch == "|" && previous == "\\") {
      raw.back().pop_back();
      raw.back().push_back('|');
    } else if (ch == "|" && !in_code) {
      raw.emplace_back();
    } else {
      raw.back().append(ch);
    }
    previous = ch;
  }
  // Only one blank cell is removed at each end, which drops the empty pieces left by border pipes.
  // For example, "| a | b |" splits into "", " a ", " b ", "" and keeps "a" and "b".
  if (!raw.empty() && is_blank(raw.front())) raw.erase(raw.begin());
  if (!raw.empty() && is_blank(raw.back())) raw.pop_back();
  std::vector<MarkdownRuns> out;
  out.reserve(raw.size());
  for (const std::string& cell : raw) out.push_back(parse_inline(trim_whitespace(cell)));
  return out;
}

// Each space, hyphen or underscore becomes '-'. Letters and numbers are lower-cased, and every
// other character is dropped. Runs of separators are not collapsed. For example, "Getting
// Started!" gives "getting-started", and "a  b" gives "a--b".
std::string anchor(std::string_view plain_text) {
  std::string out;
  for (std::string_view ch : characters(plain_text)) {
    if (ch == " " || ch == "-" || ch == "_") {
      out.push_back('-');
    } else {
      const char32_t first = markdown_first_scalar(ch);
      if (is_letter_scalar(first) || is_number_scalar(first)) out += lower_case(ch);
    }
  }
  return out;
}

// Only spaces count toward indent. An unordered marker is "* " or "- ", and an ordered marker is
// one to three number characters followed by ". ". For example, "  12. x" gives indent 2, ordered,
// rest "x", while "1234. x" is not a marker.
std::optional<MarkdownListMarker> list_marker(std::string_view line) {
  std::size_t indent = 0;
  while (indent < line.size() && line[indent] == ' ') ++indent;
  const std::string_view after = line.substr(indent);
  const int spaces = static_cast<int>(indent);
  if (after.starts_with("* ") || after.starts_with("- ")) return MarkdownListMarker{spaces, false, after.substr(2)};
  if (after.empty()) return std::nullopt;
  const auto lead = static_cast<unsigned char>(after[0]);
  // A leading ASCII byte other than a digit rejects the line at once. A non-ASCII lead goes on to
  // the number-character test.
  if (lead < 0x80 && (lead < '0' || lead > '9')) return std::nullopt;
  // At most three number characters and ". " are looked at, so only a short
  // prefix needs splitting into characters.
  std::size_t prefix = 0;
  // Steps over at most 32 scalars, so the split into characters below works on a bounded prefix.
  for (int scalars = 0; prefix < after.size() && scalars < 32; ++scalars) {
    int32_t i = static_cast<int32_t>(prefix);
    UChar32 c = 0;
    U8_NEXT(reinterpret_cast<const uint8_t*>(after.data()), i, static_cast<int32_t>(after.size()), c);
    prefix = static_cast<std::size_t>(i);
  }
  const std::vector<std::string_view> chars = characters(after.substr(0, prefix));
  std::size_t run = 0;
  std::size_t bytes = 0;
  while (run < chars.size() && is_number_character(chars[run])) bytes += chars[run++].size();
  // `bytes` is the byte length of the number run, so the ". " test starts right after the last
  // number character.
  if (run < 1 || run > 3 || !after.substr(bytes).starts_with(". ")) return std::nullopt;
  return MarkdownListMarker{spaces, true, after.substr(bytes + 2)};
}

// A trimmed line starting with a pipe, holding at least one hyphen and nothing but pipes, hyphens,
// colons and spaces. "|---|:-:|" passes; "| a |" does not.
bool is_separator(std::string_view line) {
  const std::string_view t = trim_whitespace(line);
  return t.starts_with('|') && t.find('-') != std::string_view::npos &&
         t.find_first_not_of("|-: ") == std::string_view::npos;
}

// At least three characters after trimming, all '-' or all '*'. "- - -" contains spaces and is not
// a rule.
bool is_rule(std::string_view line) {
  const std::string_view t = trim_whitespace(line);
  return t.size() >= 3 && (t.find_first_not_of('-') == std::string_view::npos ||
                           t.find_first_not_of('*') == std::string_view::npos);
}

}  // namespace markdown
}  // namespace tonvel_ui::core
