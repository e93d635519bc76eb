#pragma once
// What the document model needs of the shared real-time engine and of the
// application's audio service, as narrow interfaces (the status bar and
// the settings window read the service through the same one). The
// application wires them to the bridge's engine handle and audio host;
// model and view tests use fakes that record the calls.

#include <QObject>
#include <QString>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "tonvel_bridge/engine_records.hpp"
#include "tonvel_ui/models/engine_lender.hpp"

namespace tonvel_bridge {
class SoundOutput;
class TonvelEngineHandle;
}  // namespace tonvel_bridge

namespace tonvel_ui::models {

using tonvel_bridge::EngineStatistics;
using tonvel_bridge::MeterReading;
using tonvel_bridge::StripID;
using tonvel_bridge::StripKind;
using tonvel_bridge::TransportState;

// One real-time engine; every call is safe from the main thread while the
// device thread renders.
class EngineHandle {
 public:
  virtual ~EngineHandle() = default;

  virtual void play() = 0;
  virtual void pause() = 0;
  virtual void stop() = 0;
  virtual void seek(double seconds) = 0;
  virtual TransportState state() const = 0;
  virtual double position() const = 0;
  virtual void set_loop(bool enabled, double start, double end) = 0;
  virtual void set_metronome(bool enabled, float gain_db, std::uint32_t count_in_bars) = 0;
  virtual void set_monitor_gain(float db) = 0;
  virtual void set_gain(StripID strip, float db) = 0;
  virtual void set_pan(StripID strip, float pan) = 0;
  virtual void set_mute(StripID strip, bool mute) = 0;
  virtual void set_solo(StripID strip, bool solo) = 0;
  // A live note on a track's instrument; its id, or 0 when nothing plays.
  virtual std::uint64_t note_on(std::uint32_t track, float pitch, float velocity) = 0;
  virtual void note_off(std::uint32_t track, std::uint64_t id) = 0;
  virtual void all_notes_off() = 0;
  virtual std::vector<MeterReading> meters() const = 0;
  virtual EngineStatistics statistics() const = 0;
  // Clears the timing and loudness statistics; integrated loudness starts
  // again.
  virtual void reset_statistics() = 0;
  // The rate the engine was made for, Hz; constant for its life.
  virtual double sample_rate() const = 0;
  // The scope tap: the strip whose output it records from now on, and the
  // frames written to it so far (0 before the engine has made any audio).
  virtual void set_tap(StripID strip) = 0;
  virtual std::uint64_t tap_frames() const = 0;
  // Copies the newest min(frames, left.size(), right.size(), 65536) frames
  // of the tap into the start of the buffers, oldest first (frames from
  // before the tap's first one read 0), and returns how many it copied;
  // later positions are left as they were.
  virtual std::int64_t read_tap(std::vector<float>& left, std::vector<float>& right, std::int64_t frames) const = 0;
};

// The audio host's state as last reported on the main thread.
struct HostState {
  enum class Kind { Stopped, Running, Failed };
  Kind kind = Kind::Stopped;
  double sample_rate = 0;  // running
  std::string device;      // running
  std::string message;     // failed

  bool operator==(const HostState&) const = default;
};

// The application's one audio service as document models and views see it:
// the engine and the one lender of it, the output it starts, and the state
// and monitor gain the status bar and the settings show.
class AudioPort : public QObject {
  Q_OBJECT

 public:
  using QObject::QObject;

  // Who holds the engine: every holder takes and gives it back here.
  EngineLender& lender() { return lender_; }
  const EngineLender& lender() const { return lender_; }
  // The current engine; read anew for every use (the host may replace it).
  virtual EngineHandle& engine() = 0;
  virtual bool device_enabled() const = 0;
  // Whether the host last reported itself running.
  virtual bool output_running() const = 0;
  // Starts the host, then the MIDI input, when the device is enabled and
  // the output is not running.
  virtual void ensure_running() = 0;
  // The library's handle on the current engine, which a compiler session
  // loads programs into; none where there is no library engine (fakes).
  virtual std::shared_ptr<tonvel_bridge::TonvelEngineHandle> engine_handle() = 0;
  // The one output that finished audio plays on (a rendered example, a
  // composed piece), chosen with the engine's output and falling back as it
  // does: the device, else the null output. Only players open it.
  virtual tonvel_bridge::SoundOutput& sound_output() = 0;

  virtual const HostState& host_state() const = 0;
  // dB; every assignment reaches the engine and the settings, unclamped.
  virtual double monitor_gain_db() const = 0;
  virtual void set_monitor_gain_db(double db) = 0;
  // "<device> · <rate> Hz", the host's failure, "Output idle" or "Output
  // disabled".
  QString output_description() const;

 signals:
  void hostStateChanged();
  void monitorGainDbChanged();

 private:
  EngineLender lender_;
};

}  // namespace tonvel_ui::models

