#pragma once
// The paper a score is laid out on and the engraving metrics of the layout.
// Lengths are points (1/72 inch) unless a field says staff spaces.

#include <array>
#include <string_view>

namespace tonvel_ui::core::score {

struct ScorePaper {
  // Also the paper's identifier and its entry in the paper picker.
  std::string_view name;
  double width = 0;
  double height = 0;

  std::string_view id() const { return name; }
  bool operator==(const ScorePaper&) const = default;

  static const ScorePaper letter;
  static const ScorePaper a4;
  // The papers offered, in picker order.
  static const std::array<ScorePaper, 2> all;
  // The paper of that name; US Letter for any other name.
  static ScorePaper named(std::string_view name);
};

inline constexpr ScorePaper ScorePaper::letter{"US Letter", 612, 792};
inline constexpr ScorePaper ScorePaper::a4{"A4", 595.28, 841.89};
inline constexpr std::array<ScorePaper, 2> ScorePaper::all{ScorePaper::letter, ScorePaper::a4};

struct ScoreStyle {
  // Points between two staff lines.
  double staff_space = 6;
  // Points on every side of the page.
  double margin = 48;
  // Staff spaces from the top line of one staff to that of the next.
  double staff_distance = 10.5;
  // Staff spaces of free room under a system.
  double system_gap = 9;
  // Points above the first system of the first page, for the title.
  double title_height = 64;

  bool operator==(const ScoreStyle&) const = default;

  // The room a note of `duration` whole notes takes, in staff spaces: 0 for
  // none, else log2(16 d) + 2 but at least 1.6 (a quarter takes 4, a half 5).
  static double space_for_duration(double duration);
};

}  // namespace tonvel_ui::core::score
