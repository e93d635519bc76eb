/*
 * Owns one library engine from construction to destruction and forwards transport, mixer, live
 * note, tap, meter and statistics calls to it. Creation failure aborts the process, so every
 * method may use `pointer_` without a null check. Gain, pan, mute and solo all go through one
 * library call keyed by strip kind, strip id and parameter number. `render_offline` fills zeroed
 * buffers through `render_chunked` in blocks bounded by `max_block_frames_`.
 */
#include "tonvel_bridge/engine_handle.hpp"

#include <algorithm>
#include <cstdlib>

#include "meter_reading.hpp"
#include "tonvel_bridge/render_context.hpp"

namespace tonvel_bridge {

namespace {

// The library's parameter numbers of a mixer strip.
enum class StripParameter : std::uint32_t { gain_db = 0, pan = 1, mute = 2, solo = 3 };

// The kind code is the enum's underlying number.
std::uint32_t kind_code(StripID strip) { return static_cast<std::uint32_t>(strip.kind); }

// Every strip parameter travels as a float; flags are sent as 1.0 or 0.0.
void set_strip(TonvelEngine* engine, StripID strip, StripParameter parameter, float value) {
  tonvel_engine_set_strip(engine, kind_code(strip), strip.id, static_cast<std::uint32_t>(parameter), value);
}

}  // namespace

// A `max_block_frames` of 0 is raised to 1, both for the library and for the stored value used by
// offline rendering.
TonvelEngineHandle::TonvelEngineHandle(double sample_rate, std::uint32_t max_block_frames)
    : pointer_(tonvel_engine_new(std::max<std::uint32_t>(max_block_frames, 1), sample_rate)),
      sample_rate_(sample_rate),
      max_block_frames_(std::max<std::uint32_t>(max_block_frames, 1)) {
  // The library ends the process itself when memory runs out; an engine
  // that still is not there leaves the application nothing to play with.
  if (pointer_ == nullptr) std::abort();
}

TonvelEngineHandle::~TonvelEngineHandle() { tonvel_engine_free(pointer_); }

void TonvelEngineHandle::play() { tonvel_engine_play(pointer_); }
void TonvelEngineHandle::pause() { tonvel_engine_pause(pointer_); }
void TonvelEngineHandle::stop() { tonvel_engine_stop(pointer_); }
// A negative seek position is clamped to 0.
void TonvelEngineHandle::seek(double seconds) { tonvel_engine_seek(pointer_, seconds < 0.0 ? 0.0 : seconds); }
double TonvelEngineHandle::position() const { return tonvel_engine_position(pointer_); }
double TonvelEngineHandle::duration() const { return tonvel_engine_duration(pointer_); }

TransportState TonvelEngineHandle::state() const {
  // The library reports 1 for playing and 2 for paused. Any other code, including one this code
  // does not know, reads as stopped.
  switch (tonvel_engine_state(pointer_)) {
    case 1: return TransportState::playing;
    case 2: return TransportState::paused;
    default: return TransportState::stopped;
  }
}

void TonvelEngineHandle::set_loop(bool enabled, double start, double end) {
  tonvel_engine_set_loop(pointer_, enabled, start, end);
}

void TonvelEngineHandle::set_metronome(bool enabled, float gain_db, std::uint32_t count_in_bars) {
  // The library takes the count-in before the gain, the reverse of this method's parameter order.
  tonvel_engine_set_metronome(pointer_, enabled, count_in_bars, gain_db);
}

void TonvelEngineHandle::set_gain(StripID strip, float db) { set_strip(pointer_, strip, StripParameter::gain_db, db); }
void TonvelEngineHandle::set_pan(StripID strip, float pan) { set_strip(pointer_, strip, StripParameter::pan, pan); }

void TonvelEngineHandle::set_mute(StripID strip, bool muted) {
  set_strip(pointer_, strip, StripParameter::mute, muted ? 1.0f : 0.0f);
}

void TonvelEngineHandle::set_solo(StripID strip, bool soloed) {
  set_strip(pointer_, strip, StripParameter::solo, soloed ? 1.0f : 0.0f);
}

void TonvelEngineHandle::set_monitor_gain(float db) { tonvel_engine_set_monitor_gain(pointer_, db); }

// Returns the library's id for the sounding note, which `note_off` needs to stop that same note.
std::uint64_t TonvelEngineHandle::note_on(std::uint32_t track, float pitch, float velocity) {
  return tonvel_engine_note_on(pointer_, track, pitch, velocity);
}

void TonvelEngineHandle::note_off(std::uint32_t track, std::uint64_t id) {
  tonvel_engine_note_off(pointer_, track, id);
}
void TonvelEngineHandle::all_notes_off() { tonvel_engine_all_notes_off(pointer_); }

void TonvelEngineHandle::set_tap(StripID strip) { tonvel_engine_set_tap(pointer_, kind_code(strip), strip.id); }
std::uint64_t TonvelEngineHandle::tap_frames() const { return tonvel_engine_tap_frames(pointer_); }

std::int64_t TonvelEngineHandle::read_tap(std::vector<float>& left, std::vector<float>& right,
                                          std::int64_t frames) const {
  if (frames <= 0) return 0;
  // The count is the smallest of `frames` and both buffer sizes, so the library never writes past
  // either buffer. For example, 1024 frames with buffers of 512 and 1024 reads 512.
  const std::size_t count = std::min({static_cast<std::size_t>(frames), left.size(), right.size()});
  return static_cast<std::int64_t>(tonvel_engine_read_tap(pointer_, left.data(), right.data(), count));
}

std::vector<MeterReading> TonvelEngineHandle::meters() const {
  // `read_meters` supplies the record buffer and its capacity, and the lambda only forwards them
  // to the library.
  return meters_detail::read_meters(
      [this](TonvelMeter* records, std::size_t capacity) { return tonvel_engine_meters(pointer_, records, capacity); });
}

EngineStatistics TonvelEngineHandle::statistics() const {
  // The record is zero-initialised, so any field the library leaves unset reads as 0.
  TonvelEngineStats record{};
  tonvel_engine_stats(pointer_, &record);
  return EngineStatistics::of(record);
}

void TonvelEngineHandle::reset_statistics() { tonvel_engine_reset_stats(pointer_); }

std::pair<std::vector<float>, std::vector<float>> TonvelEngineHandle::render_offline(std::int64_t frames) {
  // A non-positive frame count returns a pair of empty vectors.
  if (frames <= 0) return {};
  const auto total = static_cast<std::size_t>(frames);
  std::vector<float> left(total, 0.0f);
  std::vector<float> right(total, 0.0f);
  render_chunked(RenderContext{pointer_, max_block_frames_}, left.data(), right.data(), total);
  return {std::move(left), std::move(right)};
}

}  // namespace tonvel_bridge
