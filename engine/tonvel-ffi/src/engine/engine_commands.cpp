// The controlling side of an engine handle: transport, loop, metronome,
// monitor gain, mixer strips, the scope tap and live notes. Arguments out of
// range are clamped, never refused; every command crosses to the audio
// thread through the controller's ring (a full ring drops it).

#include <algorithm>
#include <cmath>

#include "engine/engine_handle.hpp"
#include "tonvel_base/saturate.hpp"
#include "tonvel_ffi/util/guard.hpp"

using tonvel_ffi::util::guard;
using tonvel_ffi::util::guard_void;

namespace {

// The application's strip parameters.
enum class StripParameter : std::uint32_t { Gain = 0, Pan = 1, Mute = 2, Solo = 3 };

// A count-in request above this many bars is stored as this many.
inline constexpr std::uint32_t kMaxCountInBars = 8;
inline constexpr float kDefaultClickDb = -12.0f;
// Below this the monitor is silent rather than a very small gain.
inline constexpr float kSilentMonitorDb = -119.9f;

// Runs a command body under the fault guard; a null handle does nothing.
template <typename Body>
void command(TonvelEngine* engine, Body&& body) noexcept {
  // A null handle returns before the guard; a fault inside the body is swallowed by guard_void, so
  // the command is simply lost.
  if (engine == nullptr) return;
  guard_void([&] { body(engine->engine.controller); });
}

std::uint64_t loop_sample(double seconds, std::uint32_t rate) {
  // Rounds half up to the nearest sample and saturates: 1.25 s at 48000 Hz gives floor(60000.5) =
  // 60000, and a huge value clamps to the largest uint64.
  return tonvel_base::saturating_cast<std::uint64_t>(std::floor(seconds * rate + 0.5));
}

}  // namespace

extern "C" {

void tonvel_engine_play(TonvelEngine* engine) noexcept {
  command(engine, [&](auto& c) {
    // The bar count comes from the value tonvel_engine_set_metronome stored; zero starts playback
    // at once.
    const std::uint32_t bars = engine->count_in_bars.load(std::memory_order_relaxed);
    if (bars != 0) {
      c.play_with_count_in(bars);
    } else {
      c.play();
    }
  });
}

void tonvel_engine_pause(TonvelEngine* engine) noexcept {
  command(engine, [](auto& c) { c.pause(); });
}

void tonvel_engine_stop(TonvelEngine* engine) noexcept {
  command(engine, [](auto& c) { c.stop(); });
}

void tonvel_engine_seek(TonvelEngine* engine, double seconds) noexcept {
  // A NaN, infinite or negative position seeks to 0.
  command(engine, [&](auto& c) { c.seek_seconds(std::isfinite(seconds) ? std::max(seconds, 0.0) : 0.0); });
}

double tonvel_engine_position(TonvelEngine* engine) noexcept {
  return engine == nullptr ? 0.0 : engine->engine.controller.shared().position_seconds();
}

double tonvel_engine_duration(TonvelEngine* engine) noexcept {
  if (engine == nullptr) return 0.0;
  // The end sample over the engine's rate: 96000 samples at 48000 Hz is 2.0 s.
  return static_cast<double>(engine->engine.controller.shared().end_samples()) / engine->sample_rate;
}

uint32_t tonvel_engine_state(TonvelEngine* engine) noexcept {
  if (engine == nullptr) return 0;
  // Playing and counting in both answer 1, paused answers 2, and any other state answers 0.
  switch (static_cast<tonvel_runtime::shared::Transport>(engine->engine.controller.shared().transport_state())) {
    case tonvel_runtime::shared::Transport::Playing:
    case tonvel_runtime::shared::Transport::CountingIn: return 1;
    case tonvel_runtime::shared::Transport::Paused: return 2;
    default: return 0;
  }
}

void tonvel_engine_set_loop(TonvelEngine* engine, bool enabled, double start_seconds, double end_seconds) noexcept {
  command(engine, [&](auto& c) {
    // Any invalid request clears the loop: loop disabled, a non-finite bound, a negative start, or
    // an end not after the start.
    if (enabled && std::isfinite(start_seconds) && start_seconds >= 0.0 && std::isfinite(end_seconds) &&
        end_seconds > start_seconds) {
      // A start of exactly 0 skips the rounding step and stays at sample 0.
      const std::uint64_t start = start_seconds == 0.0 ? 0 : loop_sample(start_seconds, engine->sample_rate);
      const std::uint64_t end = loop_sample(end_seconds, engine->sample_rate);
      // Rounding can collapse a tiny loop: 1.00001 s to 1.00002 s at 48000 Hz both give 48000, so
      // the loop is cleared.
      if (start < end) {
        c.set_loop(std::pair{start, end});
        return;
      }
    }
    c.set_loop(std::nullopt);
  });
}

void tonvel_engine_set_metronome(TonvelEngine* engine, bool enabled, uint32_t count_in_bars,
                                 float click_gain_db) noexcept {
  command(engine, [&](auto& c) {
    // Click gain is clamped to [-60, 0] dB, and a non-finite value uses the -12 dB default.
    const float gain = std::isfinite(click_gain_db) ? std::clamp(click_gain_db, -60.0f, 0.0f) : kDefaultClickDb;
    c.set_metronome(enabled, gain);
    // The count-in is stored even when the metronome is disabled and is used by the next play.
    engine->count_in_bars.store(std::min(count_in_bars, kMaxCountInBars), std::memory_order_relaxed);
  });
}

void tonvel_engine_set_monitor_gain(TonvelEngine* engine, float gain_db) noexcept {
  // This setting does not go through the command ring; it is stored as a linear gain target in an
  // atomic.
  if (engine == nullptr) return;
  float db = gain_db;
  if (!std::isfinite(db) || db > 0.0f) db = 0.0f;
  if (db < -120.0f) db = -120.0f;
  // dB is clamped to [-120, 0] first. At or below -119.9 the gain is exactly 0; otherwise -6 dB
  // becomes 10^(-0.3), about 0.501.
  const float target = db <= kSilentMonitorDb ? 0.0f : std::pow(10.0f, db / 20.0f);
  engine->gain_target.store(target, std::memory_order_relaxed);
}

void tonvel_engine_set_strip(TonvelEngine* engine, uint32_t strip_kind, uint32_t index, uint32_t parameter,
                             float value) noexcept {
  // A non-finite value is ignored before the handle is even checked.
  if (!std::isfinite(value)) return;
  command(engine, [&](auto& c) {
    // Strip kinds above 2 are treated as 2. Gain is clamped to [-144, 24] dB and pan to [-1, 1],
    // mute and solo are on at 0.5 or above, and an unknown parameter does nothing.
    const std::uint32_t kind = std::min<std::uint32_t>(strip_kind, 2);
    switch (static_cast<StripParameter>(parameter)) {
      case StripParameter::Gain: c.set_gain_db(kind, index, true, std::clamp(value, -144.0f, 24.0f)); break;
      case StripParameter::Pan: c.set_pan(kind, index, true, std::clamp(value, -1.0f, 1.0f)); break;
      case StripParameter::Mute: c.set_mute(kind, index, value >= 0.5f); break;
      case StripParameter::Solo: c.set_solo(kind, index, value >= 0.5f); break;
      default: break;
    }
  });
}

void tonvel_engine_set_tap(TonvelEngine* engine, uint32_t strip_kind, uint32_t index) noexcept {
  // The application's kinds (track, bus, master, instrument) as the
  // runtime's (none, track fader, bus fader, instrument).
  static constexpr std::uint32_t kRuntimeKind[] = {1, 2, 0, 3};
  // Application kinds 0, 1, 2 and 3 map to runtime kinds 1, 2, 0 and 3; any kind of 4 or above
  // maps to 0.
  command(engine, [&](auto& c) { c.set_tap(strip_kind < 4 ? kRuntimeKind[strip_kind] : 0, index); });
}

uint64_t tonvel_engine_tap_frames(TonvelEngine* engine) noexcept {
  return engine == nullptr ? 0 : engine->engine.controller.shared().tap.frames_written();
}

size_t tonvel_engine_read_tap(TonvelEngine* engine, float* left, float* right, size_t frames) noexcept {
  if (engine == nullptr || left == nullptr || right == nullptr || frames == 0) return 0;
  return guard<size_t>(0, [&] {
    // At most kMaxRead of the latest frames are copied into both buffers. The count copied is
    // returned, and each buffer must hold at least that many floats.
    const std::size_t n = std::min<std::size_t>(frames, tonvel_runtime::shared::ScopeRing::kMaxRead);
    engine->engine.controller.shared().tap.read_latest(std::span<float>(left, n), std::span<float>(right, n));
    return n;
  });
}

uint64_t tonvel_engine_note_on(TonvelEngine* engine, uint32_t track, float pitch, float velocity) noexcept {
  if (engine == nullptr || !std::isfinite(pitch) || !std::isfinite(velocity)) return 0;
  return guard<uint64_t>(0, [&] {
    // Ids come from a relaxed counter, and note_on is called on the controller directly, outside
    // command. Pitch is clamped to [0, 127] and velocity to [0, 1]. A null handle, a non-finite
    // input or a fault returns 0.
    const std::uint64_t id = engine->next_note_id.fetch_add(1, std::memory_order_relaxed);
    engine->engine.controller.note_on(track, id, std::clamp(pitch, 0.0f, 127.0f), std::clamp(velocity, 0.0f, 1.0f));
    return id;
  });
}

void tonvel_engine_note_off(TonvelEngine* engine, uint32_t track, uint64_t note_id) noexcept {
  // note_id is the value a previous tonvel_engine_note_on returned for this track.
  command(engine, [&](auto& c) { c.note_off(track, note_id); });
}

void tonvel_engine_all_notes_off(TonvelEngine* engine) noexcept {
  command(engine, [](auto& c) { c.all_notes_off(); });
}

}  // extern "C"
