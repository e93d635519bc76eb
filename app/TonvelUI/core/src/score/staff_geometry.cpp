#include "tonvel_ui/core/score/staff_geometry.hpp"

#include <algorithm>
#include <array>

namespace tonvel_ui::core::score {

StaffGeometry::StaffGeometry(double top_y, double space, std::string_view clef)
    : top(top_y), staff_space(space), top_position(top_position_for(clef)) {}

std::int64_t StaffGeometry::top_position_for(std::string_view clef) {
  if (clef == "bass") return 26;  // A3
  if (clef == "alto") return 32;  // G4
  return 38;                      // F5
}

double StaffGeometry::y(std::int64_t position) const {
  // In doubles: a broken document's position may lie far outside int64
  // differences.
  return top + staff_space * (static_cast<double>(top_position) - static_cast<double>(position)) * 0.5;
}

std::vector<std::int64_t> StaffGeometry::ledger_lines(std::int64_t position) const {
  std::vector<std::int64_t> out;
  const std::int64_t bottom_position = top_position - 8;
  if (position >= top_position + 2) {
    for (std::int64_t p = top_position + 2; p <= position && out.size() < kMaxLedgerLines; p += 2) out.push_back(p);
  } else if (position <= bottom_position - 2) {
    for (std::int64_t p = bottom_position - 2; p >= position && out.size() < kMaxLedgerLines; p -= 2) {
      out.push_back(p);
    }
  }
  return out;
}

std::vector<int> StaffGeometry::key_signature_offsets(std::int64_t fifths, std::string_view clef) {
  // Steps below the top line of a treble staff: sharps on F5 C5 G5 D5 A4 E5
  // B4, flats on B4 E5 A4 D5 G4 C5 F4.
  static constexpr std::array<int, 7> kSharps{0, 3, -1, 2, 5, 1, 4};
  static constexpr std::array<int, 7> kFlats{4, 1, 5, 2, 6, 3, 7};
  const int shift = clef == "bass" ? 2 : clef == "alto" ? 1 : 0;
  const std::array<int, 7>& places = fifths > 0 ? kSharps : kFlats;
  const std::int64_t count = fifths > 0 ? std::min<std::int64_t>(fifths, 7) : fifths < -7 ? 7 : -fifths;
  std::vector<int> out;
  for (std::int64_t k = 0; k < count; ++k) out.push_back(places[static_cast<std::size_t>(k)] + shift);
  return out;
}

}  // namespace tonvel_ui::core::score
