#pragma once
// Byte offsets to the 1-based line and column numbers people read, and to
// and from the 0-based (line, UTF-16 unit) positions editors exchange.

#include <cstdint>
#include <string_view>
#include <utility>
#include <vector>

namespace tonvel_ir::diag {

class LineIndex {
 public:
  explicit LineIndex(std::string_view text);

  // One entry per line, strictly increasing; the first is always 0 and each
  // line feed at offset j adds j + 1.
  const std::vector<uint32_t>& line_starts() const { return line_starts_; }

  // (line, column), both from 1; the column counts Unicode scalar values
  // (an invalid byte counts as one). `text` must be the indexed text; the
  // offset is clamped to its length and to a character boundary.
  std::pair<uint32_t, uint32_t> line_col(std::string_view text, uint32_t offset) const;

  // (line, character), both from 0; the character counts UTF-16 code units
  // (two for a character above U+FFFF, one for an invalid byte). The offset
  // is clamped to the text and moved back to the start of the character it
  // falls in, never before its line start.
  std::pair<uint32_t, uint32_t> utf16_position(std::string_view text, uint32_t offset) const;

  // The byte offset of an editor position. A line past the last gives the
  // text's length; a character past the end of its line gives the offset of
  // the line's "\n" (between "\r" and "\n" for a CRLF line), or the text's
  // end on the last line; a character between the two units of a surrogate
  // pair gives the offset after that character.
  uint32_t offset_of_utf16(std::string_view text, uint32_t line, uint32_t character) const;

  // A line longer than this many bytes carries a mark at least every this
  // many bytes, so that a column is counted from the nearest mark instead
  // of the line's start: one line of a 4 MiB text can hold thousands of
  // diagnostics, and counting each from the start would take time
  // quadratic in its length.
  static constexpr uint32_t kMarkStride = 256;

 private:
  // A character boundary inside a long line, with the characters and the
  // UTF-16 units from the line's start to it.
  struct Mark {
    uint32_t offset;
    uint32_t chars;
    uint32_t units;
  };
  // The last mark at or before `offset` on the line starting at `start`,
  // or null.
  const Mark* mark_before(uint32_t start, uint32_t offset) const;

  std::vector<uint32_t> line_starts_;
  // In ascending offset order; only lines longer than kMarkStride have any.
  std::vector<Mark> marks_;
};

// utf16_position for many offsets of one text, given mostly in ascending
// order (a highlighter's tokens): an offset at or after the previous one on
// the same line is counted on from there, so a line is walked once rather
// than once per offset, which on a long line would take time quadratic in
// its length. Any other offset is counted from its line's start. The results
// are utf16_position's.
class Utf16Walker {
 public:
  // `index` and `text` must outlive the walker; `index` indexes `text`.
  Utf16Walker(const LineIndex& index, std::string_view text) : index_(index), text_(text) {}

  std::pair<uint32_t, uint32_t> position(uint32_t offset);

 private:
  const LineIndex& index_;
  std::string_view text_;
  // Where the last count ended: its line, the character boundary reached
  // and the UTF-16 units from the line's start to it.
  size_t line_ = 0;
  size_t pos_ = 0;
  uint32_t units_ = 0;
};

inline std::pair<uint32_t, uint32_t> line_col(const LineIndex& index, std::string_view text,
                                              uint32_t offset) {
  return index.line_col(text, offset);
}

}  // namespace tonvel_ir::diag
