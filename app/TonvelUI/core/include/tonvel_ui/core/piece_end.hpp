#pragma once
// Where live playback without a loop ends. The engine plays on past the end
// of its program (silence and tails) until told otherwise, so the player
// decides, by the rule the offline render ends a piece with: after the body
// (the piece's duration), once its tail has rung out — a quarter of a second
// in which no sample rose above -90 dBFS — and 30 s after the body at the
// latest. A quiet stretch that began before the end counts, so a piece that
// ends in silence stops at its end.
//
// The player looks at its output now and then (on every tick of its meters):
// where playback stands, and the loudest sample since its previous look.

#include <optional>

namespace tonvel_ui::core {

class PieceEnd {
 public:
  // The render's tail rule: its longest tail, in seconds; the level at or
  // below which a sample is silent, in dBFS; and how long a silence ends the
  // tail, in seconds.
  static constexpr double kTailSeconds = 30.0;
  static constexpr double kSilenceDb = -90.0;
  static constexpr double kSilenceSeconds = 0.25;

  // Forgets what it saw: playback starts or jumps, and the output of before
  // says nothing about what follows.
  void restart();

  // One look: `position` is where playback stands (seconds), `loudest` the
  // largest sample magnitude since the previous look (linear; NaN counts as
  // loud). Whether the piece of `end_sec` seconds has ended.
  bool ended(double end_sec, double position, double loudest);

 private:
  // The position of the previous look, none after a restart.
  std::optional<double> last_;
  // Where the silence now running began.
  std::optional<double> quiet_since_;
};

}  // namespace tonvel_ui::core
