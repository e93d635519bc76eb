#pragma once
// One audio clip of an audio track.

#include <optional>
#include <string>

#include "tonvel_ir/diag/span.hpp"
#include "tonvel_ir/time/rational.hpp"

namespace tonvel_ir::music {

struct AudioClip {
  // Relative to the project's assets directory.
  std::string asset;
  time::Rational start;
  double start_sec = 0.0;
  // Seconds skipped at the asset's beginning.
  double offset_sec = 0.0;
  // Seconds of the asset that play; absent means to its end.
  std::optional<double> length_sec;
  double gain_db = 0.0;
  double fade_in_sec = 0.0;
  double fade_out_sec = 0.0;
  diag::Span span;

  bool operator==(const AudioClip&) const = default;
};

}  // namespace tonvel_ir::music
