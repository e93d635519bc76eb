/*
 * Stands in for the audio side of the document model. SilentEngine only remembers its transport
 * state and hands back whatever meter readings a benchmark stores in readings. SilentAudio owns
 * one such engine and returns it from engine(), with no device, no running output and a null
 * engine handle.
 */
#pragma once
// An engine that makes no sound and an audio service without a device, for
// timing the document model alone. The engine answers the meter readings it
// is given and the transport state it is set to.

#include <memory>
#include <vector>

#include "tonvel_bridge/sound_output.hpp"
#include "tonvel_ui/models/engine_port.hpp"

namespace tonvel_bench {

namespace tm = tonvel_ui::models;

class SilentEngine final : public tm::EngineHandle {
 public:
  std::vector<tm::MeterReading> readings;
  // Starts stopped; play, pause and stop only set this field, and state() reports it.
  tm::TransportState transport = tm::TransportState::stopped;

  void play() override { transport = tm::TransportState::playing; }
  void pause() override { transport = tm::TransportState::paused; }
  void stop() override { transport = tm::TransportState::stopped; }
  void seek(double) override {}
  tm::TransportState state() const override { return transport; }
  double position() const override { return 0; }
  void set_loop(bool, double, double) override {}
  void set_metronome(bool, float, std::uint32_t) override {}
  void set_monitor_gain(float) override {}
  void set_gain(tm::StripID, float) override {}
  void set_pan(tm::StripID, float) override {}
  void set_mute(tm::StripID, bool) override {}
  void set_solo(tm::StripID, bool) override {}
  std::uint64_t note_on(std::uint32_t, float, float) override { return 0; }
  void note_off(std::uint32_t, std::uint64_t) override {}
  void all_notes_off() override {}
  // Returns a copy of readings on each call, so a benchmark changes the levels by swapping
  // readings between ticks.
  std::vector<tm::MeterReading> meters() const override { return readings; }
  tm::EngineStatistics statistics() const override { return {}; }
  void reset_statistics() override {}
  double sample_rate() const override { return 48000; }
  void set_tap(tm::StripID) override {}
  std::uint64_t tap_frames() const override { return 0; }
  std::int64_t read_tap(std::vector<float>&, std::vector<float>&, std::int64_t) const override { return 0; }
};

class SilentAudio final : public tm::AudioPort {
 public:
  // Public so that benchmarks can set the engine's readings directly instead of going through
  // engine()'s base-class reference.
  SilentEngine silent_engine;

  tm::EngineHandle& engine() override { return silent_engine; }
  bool device_enabled() const override { return false; }
  bool output_running() const override { return false; }
  void ensure_running() override {}
  std::shared_ptr<tonvel_bridge::TonvelEngineHandle> engine_handle() override { return nullptr; }
  tonvel_bridge::SoundOutput& sound_output() override { return sound_; }
  const tm::HostState& host_state() const override { return state_; }
  // Reports a fixed -6 dB, and set_monitor_gain_db ignores its argument.
  double monitor_gain_db() const override { return -6; }
  void set_monitor_gain_db(double) override {}

 private:
  tm::HostState state_;
  tonvel_bridge::NullSoundOutput sound_;
};

}  // namespace tonvel_bench
