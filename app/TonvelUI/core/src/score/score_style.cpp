#include "tonvel_ui/core/score/score_style.hpp"

#include <algorithm>
#include <cmath>

namespace tonvel_ui::core::score {

ScorePaper ScorePaper::named(std::string_view name) {
  for (const ScorePaper& p : all) {
    if (p.name == name) return p;
  }
  return letter;
}

double ScoreStyle::space_for_duration(double duration) {
  if (!(duration > 0)) return 0;
  // A sixteenth takes 2 staff spaces and every doubling one more; very
  // short notes keep enough room for their heads.
  return std::max(std::log2(16 * duration) + 2, 1.6);
}

}  // namespace tonvel_ui::core::score
