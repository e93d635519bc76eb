// Moving a prepared program to another position, silencing it, changing its
// effects while it plays, and the beat at a position. Audio-thread
// operations: nothing here allocates.

#include <algorithm>
#include <cmath>

#include "tonvel_base/saturate.hpp"
#include "tonvel_runtime/plan/prepared_program.hpp"

namespace tonvel_runtime::plan {

namespace {

// Added to a musical position before looking up the metre and tempo in
// force, so a position that lands a rounding error short of a change counts
// as at it.
constexpr double kPositionNudge = 1e-9;

}  // namespace

// Both cursors come from binary searches, so events and breakpoints must be sorted by time. An
// event at exactly `position` stays due and fires on the next dispatch, while a breakpoint equal
// to it counts as passed.
void PreparedProgram::locate(std::uint64_t position) {
  // Events at `position` are still to come; breakpoints at it are passed.
  event_cursor = static_cast<std::size_t>(
      std::partition_point(events.begin(), events.end(),
                           [&](const ScheduledEvent& e) { return e.time < position; }) -
      events.begin());
  breakpoint_cursor = static_cast<std::size_t>(
      std::upper_bound(breakpoints.begin(), breakpoints.end(), position) - breakpoints.begin());
  for (Lane& lane : lanes) lane.locate(position);
}

void PreparedProgram::locate_chasing(std::uint64_t position) {
  locate(position);
  // Looks back at most kChaseWindow events before the cursor, so a note that began earlier than
  // that is not restarted. A cursor at or below the window scans from 0.
  const std::size_t first = event_cursor > kChaseWindow ? event_cursor - kChaseWindow : 0;
  for (std::size_t i = first; i < event_cursor; ++i) {
    const ScheduledEvent& e = events[i];
    // Only note-ons still sounding at the new position are restarted; e.end <= position means the
    // note ended at or before it.
    if (e.kind != EventKind::NoteOn || e.end <= position) continue;
    if (auto* in = std::get_if<InstrumentExec>(&nodes[e.node].exec)) {
      in->instrument->note_on({e.note_id, e.value, e.frequency, e.velocity, e.articulation});
    }
  }
}

// Clears the state of every node that holds some. Instruments, effects and limiters are reset, and
// the effect dry lines and delay lines are zeroed so old audio does not come back out. Line
// positions and mix ramps are left as they are.
void PreparedProgram::panic() {
  for (Node& node : nodes) {
    if (auto* in = std::get_if<InstrumentExec>(&node.exec)) {
      in->instrument->reset();
    } else if (auto* fx = std::get_if<EffectExec>(&node.exec)) {
      fx->effect->reset();
      std::fill(fx->dry_left.begin(), fx->dry_left.end(), 0.0f);
      std::fill(fx->dry_right.begin(), fx->dry_right.end(), 0.0f);
    } else if (auto* d = std::get_if<DelayExec>(&node.exec)) {
      std::fill(d->left.begin(), d->left.end(), 0.0f);
      std::fill(d->right.begin(), d->right.end(), 0.0f);
    } else if (auto* l = std::get_if<LimiterExec>(&node.exec)) {
      l->limiter->reset();
    }
  }
}

// A linear search over effect_index that matches the strip and the position in its chain. It
// returns null when nothing matches or the matched node is not an effect.
EffectExec* PreparedProgram::find_effect(std::uint32_t kind, std::uint32_t number,
                                         std::uint32_t position) {
  const StripId strip{kind, number};
  for (const EffectEntry& e : effect_index) {
    if (e.position == position && e.strip.same(strip)) {
      return std::get_if<EffectExec>(&nodes[e.node].exec);
    }
  }
  return nullptr;
}

void PreparedProgram::set_effect_param(std::uint32_t kind, std::uint32_t number,
                                       std::uint32_t position, std::uint32_t param, float value) {
  // Non-finite values are dropped rather than passed to the effect.
  if (!std::isfinite(value)) return;
  if (EffectExec* fx = find_effect(kind, number, position)) fx->effect->set_param(param, value);
}

void PreparedProgram::set_effect_mix(std::uint32_t kind, std::uint32_t number,
                                     std::uint32_t position, float mix) {
  if (!std::isfinite(mix)) return;
  EffectExec* fx = find_effect(kind, number, position);
  if (fx == nullptr) return;
  // mix_current stays, so the change ramps over the next block.
  fx->mix = std::clamp(mix, 0.0f, 1.0f);
  // A bypassed effect keeps its target at 0 but still stores the new mix, to be used when bypass
  // is lifted.
  fx->mix_target = fx->bypass ? 0.0f : fx->mix;
}

void PreparedProgram::set_effect_bypass(std::uint32_t kind, std::uint32_t number,
                                        std::uint32_t position, bool bypass) {
  EffectExec* fx = find_effect(kind, number, position);
  if (fx == nullptr) return;
  fx->bypass = bypass;
  // The stored mix survives bypass, so turning it off ramps back to that mix over the next block.
  fx->mix_target = bypass ? 0.0f : fx->mix;
}

// Converts samples to seconds and then to a musical position through the tempo map. It takes the
// last signature and tempo point at or before that position, scanning each list until the first
// later entry, so both must be sorted.
BeatInfo PreparedProgram::beat_at(std::uint64_t position) const {
  const double seconds = static_cast<double>(position) / static_cast<double>(sample_rate);
  const double at = tempo_map.position_at_seconds(seconds) + kPositionNudge;
  // Without metre changes or tempo points: 4/4 at 120 quarters a minute.
  std::uint32_t numerator = 4;
  std::uint32_t denominator = 4;
  for (const auto& s : signatures) {
    if (s.at.to_double() > at) break;
    numerator = s.numerator;
    denominator = s.denominator;
  }
  double bpm = 120.0;
  double unit = 0.25;
  for (const auto& p : tempo_map.points) {
    if (p.at.to_double() > at) break;
    bpm = p.bpm;
    unit = p.beat_unit.to_double();
  }
  // Seconds per whole note: at 120 bpm with a 0.25 unit, 60 / 30 = 2 s. In 4/4 at 48000 Hz a beat
  // is 2 / 4 × 48000 = 24000 samples, and the +0.5 with floor rounds to the nearest sample.
  const double whole = 60.0 / (bpm * unit);
  const double samples = std::floor(whole / std::max<std::uint32_t>(denominator, 1) *
                                        static_cast<double>(sample_rate) +
                                    0.5);
  BeatInfo info;
  // The saturating cast and max keep the beat at one sample or more.
  info.samples_per_beat = std::max<std::uint64_t>(
      tonvel_base::saturating_cast<std::uint64_t>(samples), 1);
  info.beats_per_bar = std::max<std::uint32_t>(numerator, 1);
  return info;
}

std::pair<std::span<const float>, std::span<const float>> PreparedProgram::stem_chunk(
    std::size_t stem, std::uint64_t frames, std::size_t slot) const {
  // Buffers are stored slot after slot, slot_stride apiece, so slot 1, buffer 3 with a stride of
  // 10 is index 13. Frames are capped at one block.
  const StereoBuffer& b = buffers[slot * slot_stride + stems[stem].buffer];
  const std::size_t n = static_cast<std::size_t>(std::min<std::uint64_t>(frames, kBlockFrames));
  return {{b.left, n}, {b.right, n}};
}

std::pair<std::span<const float>, std::span<const float>> PreparedProgram::output(
    std::uint64_t frames, std::size_t slot) const {
  const StereoBuffer& b = buffers[slot * slot_stride + output_buffer];
  const std::size_t n = static_cast<std::size_t>(std::min<std::uint64_t>(frames, kBlockFrames));
  return {{b.left, n}, {b.right, n}};
}

// Only soloed track strips set any_solo; a soloed strip that is not a track leaves it false.
void PreparedProgram::recompute_any_solo() {
  any_solo = std::any_of(strips.begin(), strips.end(),
                         [](const StripState& s) { return s.is_track && s.soloed(); });
}

}  // namespace tonvel_runtime::plan
