#pragma once
// The vertical metrics of one staff: where a staff position lies, which
// ledger lines a note needs, where the key signature's accidentals stand.
// A staff position counts diatonic steps (middle C is 28); each step is half
// a staff space, and the five lines are topPosition, topPosition - 2, … - 8.

#include <cstdint>
#include <string_view>
#include <vector>

namespace tonvel_ui::core::score {

struct StaffGeometry {
  // Page y of the top line.
  double top = 0;
  double staff_space = 6;
  // Staff position of the top line: F5 (38) in treble clef.
  std::int64_t top_position = 38;

  StaffGeometry() = default;
  // The top position from the clef text: "bass" 26, "alto" 32, any other
  // text 38 (the comparison is exact).
  StaffGeometry(double top, double staff_space, std::string_view clef);

  static std::int64_t top_position_for(std::string_view clef);

  double y(std::int64_t position) const;
  double middle() const { return top + 2 * staff_space; }
  double bottom() const { return top + 4 * staff_space; }

  // The positions of the ledger lines a note at `position` needs, from the
  // staff outwards (at most kMaxLedgerLines of them).
  std::vector<std::int64_t> ledger_lines(std::int64_t position) const;

  // The places of the key signature's accidentals in drawing order, in
  // steps below the top line; at most seven.
  static std::vector<int> key_signature_offsets(std::int64_t fifths, std::string_view clef);

  // No written note lies this far off the staff; a position beyond it (only
  // a broken document has one) still draws no more lines than this.
  static constexpr int kMaxLedgerLines = 64;

  bool operator==(const StaffGeometry&) const = default;
};

}  // namespace tonvel_ui::core::score
