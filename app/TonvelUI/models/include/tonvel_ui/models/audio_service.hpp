#pragma once
// The application's one output device and real-time engine, shared by every
// document window: it mirrors the host's state for the views, keeps the
// monitor gain, starts the output (and the MIDI input) when something wants
// to sound, and tells the engine's holder when the host rebuilt it.

#include <QObject>
#include <QPointer>
#include <QString>
#include <functional>
#include <memory>
#include <string>

#include "tonvel_ui/models/engine_port.hpp"
#include "tonvel_ui/models/settings_store.hpp"

namespace tonvel_ui::models {

class MidiInput;

// The audio host as the service drives it. Its reports may come from any
// thread; the service takes them to the main thread.
class AudioHostPort {
 public:
  virtual ~AudioHostPort() = default;
  virtual EngineHandle& engine() = 0;
  // Closes any previous output and opens the default device; reports the
  // new state (and a rebuilt engine) through the handlers.
  virtual void start() = 0;
  virtual void set_handlers(std::function<void(HostState)> state_changed, std::function<void()> engine_replaced) = 0;
  // The library's handle on the current engine; none for fakes.
  virtual std::shared_ptr<tonvel_bridge::TonvelEngineHandle> engine_handle() = 0;
  // The output of finished audio, of the same backend as the engine's.
  virtual tonvel_bridge::SoundOutput& sound_output() = 0;
};

class AudioService final : public AudioPort {
  Q_OBJECT

 public:
  AudioService(std::unique_ptr<AudioHostPort> host, SettingsStore& settings, QObject* parent = nullptr);
  ~AudioService() override;

  // The input started with the output.
  void set_midi_input(MidiInput* midi);

  // AudioPort
  const HostState& host_state() const override { return host_state_; }
  double monitor_gain_db() const override { return monitor_gain_db_; }
  void set_monitor_gain_db(double db) override;
  EngineHandle& engine() override { return host_->engine(); }
  bool device_enabled() const override { return device_enabled_; }
  bool output_running() const override { return host_state_.kind == HostState::Kind::Running; }
  void ensure_running() override;
  std::shared_ptr<tonvel_bridge::TonvelEngineHandle> engine_handle() override { return host_->engine_handle(); }
  tonvel_bridge::SoundOutput& sound_output() override { return host_->sound_output(); }

 private:
  void replaced();

  std::unique_ptr<AudioHostPort> host_;
  SettingsStore& settings_;
  bool device_enabled_ = true;
  double monitor_gain_db_ = core::settings::kMonitorGainDb.fallback;
  HostState host_state_;
  QPointer<MidiInput> midi_;
};

}  // namespace tonvel_ui::models
