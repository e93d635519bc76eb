/*
 * Builds the conductor track's events, all meta events: the title at tick 0, one Set Tempo per
 * tempo point plus steps for each glide, a Time Signature per metre, the key at tick 0 and the
 * markers. Each event is tagged EvOrder::Meta, so events on one tick keep the order they are
 * pushed here once chunk sorts them stably.
 */
#include "midi/conductor.hpp"

#include <algorithm>
#include <cmath>

#include "midi/key_signature.hpp"
#include "midi/meta_type.hpp"
#include "midi/timing.hpp"

namespace tonvel_interop::midi {
namespace {

using tonvel_ir::time::Rational;
using tonvel_ir::time::TempoPoint;

// MIDI clocks per quarter note; a click every beat is 96 / denominator.
constexpr std::uint32_t kClocksPerWhole = 96;
// The fourth Time Signature byte: eight thirty-second notes make a quarter.
constexpr std::uint8_t kThirtySecondsPerQuarter = 8;

Ev meta_at(std::uint32_t tick, std::uint8_t type, std::string_view data) {
  return Ev{meta(type, data), tick, EvOrder::Meta};
}

Ev tempo_event(std::uint32_t tick, double quarters_per_minute) {
  const std::uint32_t v = tempo_value(quarters_per_minute);
  // The tempo value split into the three data bytes of Set Tempo, most significant byte first.
  const char data[3] = {static_cast<char>(v >> 16), static_cast<char>(v >> 8), static_cast<char>(v)};
  return meta_at(tick, meta_type::kTempo, std::string_view(data, 3));
}

// The glide from `a` to `b` as steps every 1/16 of a whole note strictly
// between them, linear in seconds per whole note. Steps stop at the last
// tick a file can hold: beyond it they would all fall on that one tick.
void ramp_steps(const TempoPoint& a, const TempoPoint& b, std::vector<Ev>& out) {
  const double s0 = a.seconds_per_whole();
  const double s1 = b.seconds_per_whole();
  // If the exact difference overflows, the length falls back to subtracting the two positions as
  // doubles.
  const std::optional<Rational> span = tonvel_ir::time::checked_sub(b.at, a.at);
  const double length = span ? span->to_double() : b.at.to_double() - a.at.to_double();
  for (std::int64_t k = 1;; ++k) {
    // Step k lies k/16 of a whole note after `a`; a step that cannot be formed, or whose position
    // overflows, ends the glide.
    const std::optional<Rational> step = Rational::make(k, kRampStepsPerWhole);
    const std::optional<Rational> p = step ? tonvel_ir::time::checked_add(a.at, *step) : std::nullopt;
    // The step at `b` itself is not written, because `b`'s own tempo point already writes that
    // event.
    if (!p || !(*p < b.at)) return;
    // Linear interpolation: s0 = 2 and s1 = 4 seconds per whole over one whole note give, at k =
    // 8, s = 2 + 0.5 × 2 = 3, written as 240 / 3 = 80 quarters per minute.
    const double s = s0 + step->to_double() / length * (s1 - s0);
    const std::uint32_t tick = tick_of(*p);
    out.push_back(tempo_event(tick, 240.0 / s));
    if (tick == kMaxTick) return;
  }
}

void tempo_events(const tonvel_ir::time::TempoMap& map, std::vector<Ev>& out) {
  for (std::size_t i = 0; i < map.points.size(); ++i) {
    const TempoPoint& p = map.points[i];
    // Beats per minute become quarters per minute: 60 bpm of a dotted quarter (3/8) gives 60 ×
    // 0.375 × 4 = 90.
    out.push_back(tempo_event(tick_of(p.at), p.bpm * p.beat_unit.to_double() * 4.0));
    // Only a point that has a following point can glide; a ramp on the last point writes nothing
    // more.
    if (p.ramp && i + 1 < map.points.size()) ramp_steps(p, map.points[i + 1], out);
  }
}

void signature_event(const tonvel_ir::time::SignaturePoint& sig, std::vector<Ev>& out) {
  // A denominator of 0 is treated as 1, so the division and the logarithm below stay defined.
  const std::uint32_t denominator = std::max<std::uint32_t>(sig.denominator, 1);
  // The denominator is written as a power of two: 8 gives 3, and a non-power such as 6 rounds log2
  // 2.585 to 3.
  const double power = std::round(std::log2(static_cast<double>(denominator)));
  // The numerator is capped at 255, and the clocks per click are at least 1: a denominator of 8
  // gives 96 / 8 = 12, and 128 would give 0, so 1 is written.
  const char data[4] = {
      static_cast<char>(std::min<std::uint32_t>(sig.numerator, 255)),
      static_cast<char>(static_cast<std::uint8_t>(std::min(power, 255.0))),
      static_cast<char>(std::max<std::uint32_t>(kClocksPerWhole / denominator, 1)),
      static_cast<char>(kThirtySecondsPerQuarter),
  };
  out.push_back(meta_at(tick_of(sig.at), meta_type::kTimeSignature, std::string_view(data, 4)));
}

}  // namespace

std::vector<Ev> conductor_events(const tonvel_ir::music::Program& program) {
  std::vector<Ev> out;
  // The program's title becomes the track name at tick 0, the first event pushed.
  out.push_back(meta_at(0, meta_type::kTrackName, program.title));
  tempo_events(program.tempo_map, out);
  for (const tonvel_ir::time::SignaturePoint& sig : program.signatures) signature_event(sig, out);
  if (program.key) {
    // Only one key is known, so its signature is written once, at tick 0.
    const KeySignature k = key_signature(*program.key);
    const char data[2] = {static_cast<char>(k.accidentals), static_cast<char>(k.minor)};
    out.push_back(meta_at(0, meta_type::kKeySignature, std::string_view(data, 2)));
  }
  for (const tonvel_ir::music::Marker& m : program.markers) {
    out.push_back(meta_at(tick_of(m.at), meta_type::kMarker, m.name));
  }
  return out;
}

}  // namespace tonvel_interop::midi
