#pragma once
// Conversion between the engine's positions (UTF-8 byte offsets) and the
// editor's (UTF-16 code units) for one snapshot of one text.
//
// Source text is mostly ASCII, where both offsets agree and the map holds
// nothing. Otherwise it records two checkpoints per scalar above U+007F: one
// at its first byte and unit and one just past its last. Between checkpoints
// the text is ASCII, so a distance in bytes there is the same distance in
// units. A conversion is one bisection and one addition; nothing is
// allocated after construction. Every input is clamped; an offset inside a
// multi-byte scalar is carried linearly from the scalar's start, not snapped.

#include <cstdint>
#include <string_view>
#include <vector>

namespace tonvel_ui::core {

// A range of UTF-16 units.
struct Utf16Range {
  std::int64_t location = 0;
  std::int64_t length = 0;

  bool operator==(const Utf16Range&) const = default;
};

class OffsetMap {
 public:
  struct Checkpoint {
    std::int64_t utf8 = 0;
    std::int64_t utf16 = 0;

    bool operator==(const Checkpoint&) const = default;
  };

  // The map of the empty text.
  OffsetMap() = default;
  // One pass over UTF-8 text. A byte that starts no well-formed sequence
  // counts as one scalar of one unit (it reads as U+FFFD).
  explicit OffsetMap(std::string_view utf8);

  std::int64_t utf16_from_utf8(std::int64_t offset) const;
  std::int64_t utf8_from_utf16(std::int64_t offset) const;
  // The UTF-16 range of a byte range; a reversed range is empty at its start.
  Utf16Range utf16_range(std::int64_t utf8_start, std::int64_t utf8_end) const;

  // Converts many byte offsets that mostly ascend (a text's tokens, in
  // order) by searching on from where the last one ended: amortised
  // constant time per offset instead of a bisection, with the map's own
  // answers. An offset below the last one is found by bisection.
  class Utf8Walker {
   public:
    explicit Utf8Walker(const OffsetMap& map) : map_(map) {}
    std::int64_t utf16_from_utf8(std::int64_t offset);
    Utf16Range utf16_range(std::int64_t utf8_start, std::int64_t utf8_end);

   private:
    const OffsetMap& map_;
    // How many checkpoints lie at or before `last_`.
    std::size_t at_or_before_ = 0;
    std::int64_t last_ = 0;
  };

  std::int64_t utf8_count() const { return utf8_count_; }
  std::int64_t utf16_count() const { return utf16_count_; }
  const std::vector<Checkpoint>& checkpoints() const { return checkpoints_; }

 private:
  std::vector<Checkpoint> checkpoints_;
  std::int64_t utf8_count_ = 0;
  std::int64_t utf16_count_ = 0;
};

}  // namespace tonvel_ui::core
