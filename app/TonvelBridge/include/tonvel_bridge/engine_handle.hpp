#pragma once
// The application's owner of one real-time engine of the library: it plays
// a loaded program, takes transport and mixer commands, plays live notes and
// reports meters, a scope tap and timing statistics. Each operation is one
// library call on the handle's engine; commands are queued by the library to
// the audio thread and take effect at its next render call.
//
// The handle is shared (std::shared_ptr): whoever holds it keeps the engine
// alive, and the last holder frees it. It holds no lock and may be called
// from any thread. The audio host creates the engines the device plays.

#include <cstdint>
#include <utility>
#include <vector>

#include "tonvel_bridge/engine_records.hpp"
#include "tonvel_ffi/tonvel.h"

namespace tonvel_bridge {

class TonvelEngineHandle final {
 public:
  // The block bound of every engine the application makes.
  static constexpr std::uint32_t kBlockFrames = 4096;

  // Makes an engine at `sample_rate` (the library rounds and clamps its own
  // copy) that is never handed more than `max_block_frames` (at least 1) per
  // render call. The process stops if the library cannot make one.
  TonvelEngineHandle(double sample_rate, std::uint32_t max_block_frames);
  ~TonvelEngineHandle();
  TonvelEngineHandle(const TonvelEngineHandle&) = delete;
  TonvelEngineHandle& operator=(const TonvelEngineHandle&) = delete;

  TonvelEngine* pointer() const { return pointer_; }
  // The rate asked for at creation, unchanged.
  double sample_rate() const { return sample_rate_; }
  std::uint32_t max_block_frames() const { return max_block_frames_; }

  // Transport. `play` plays the metronome's count-in first when it has one;
  // a negative seek goes to 0.
  void play();
  void pause();
  void stop();
  void seek(double seconds);
  double position() const;
  // Length of the loaded program in seconds.
  double duration() const;
  // Playing during a count-in too.
  TransportState state() const;
  void set_loop(bool enabled, double start, double end);
  void set_metronome(bool enabled, float gain_db, std::uint32_t count_in_bars);

  // Mixer strips. Pan runs from -1 (left) to 1 (right).
  void set_gain(StripID strip, float db);
  void set_pan(StripID strip, float pan);
  void set_mute(StripID strip, bool muted);
  void set_solo(StripID strip, bool soloed);
  void set_monitor_gain(float db);

  // Live notes on a track of the loaded program. `pitch` is a MIDI note
  // number (fractions allowed), `velocity` 0…1. The id is what note_off
  // needs; 0 means that no note was started.
  std::uint64_t note_on(std::uint32_t track, float pitch, float velocity);
  void note_off(std::uint32_t track, std::uint64_t id);
  void all_notes_off();

  // The scope tap: the strip whose output it records, and the frames
  // written to it so far.
  void set_tap(StripID strip);
  std::uint64_t tap_frames() const;
  // Copies the newest min(frames, left.size(), right.size()) frames of the
  // tap (at most 65,536), oldest first, into the caller's buffers, so that a
  // display polling the tap reuses them; returns the frames written.
  std::int64_t read_tap(std::vector<float>& left, std::vector<float>& right, std::int64_t frames) const;

  // One reading per strip of the loaded program: its tracks, then its
  // buses, then the master. Peaks cover the time since the previous call.
  // Empty for a tick in which the program's strips kept changing.
  std::vector<MeterReading> meters() const;
  // Also measures the loudness of the output made since the previous call.
  EngineStatistics statistics() const;
  // Timing, peak voices, the clamp counter, loudness and true peak start
  // afresh.
  void reset_statistics();

  // Renders `frames` frames on the calling thread, in blocks of at most
  // max_block_frames. Only for an engine that no device is playing: the
  // engine admits one rendering thread at a time.
  std::pair<std::vector<float>, std::vector<float>> render_offline(std::int64_t frames);

 private:
  TonvelEngine* pointer_;
  double sample_rate_;
  std::uint32_t max_block_frames_;
};

}  // namespace tonvel_bridge
