#include "tonvel_ui/core/piece_end.hpp"

#include <cmath>

namespace tonvel_ui::core {
namespace {

// In single precision, as the render compares its samples.
const float kSilentLevel = std::pow(10.0f, static_cast<float>(PieceEnd::kSilenceDb) / 20.0f);

}  // namespace

void PieceEnd::restart() {
  last_.reset();
  quiet_since_.reset();
}

bool PieceEnd::ended(double end_sec, double position, double loudest) {
  // The first look reads what sounded before playback started, and a look
  // after a jump back (a loop, a seek) reads what sounded before the jump:
  // neither begins a silence.
  const bool went_on = last_ && position >= *last_;
  const bool quiet = loudest <= kSilentLevel;
  if (!went_on || !quiet) {
    quiet_since_.reset();
  } else if (!quiet_since_) {
    // The look covers the output since the previous one.
    quiet_since_ = *last_;
  }
  last_ = position;
  if (!(position >= end_sec)) return false;
  if (position >= end_sec + kTailSeconds) return true;
  return quiet_since_ && position - *quiet_since_ >= kSilenceSeconds;
}

}  // namespace tonvel_ui::core
