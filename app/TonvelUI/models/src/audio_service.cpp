/*
 * Connects the audio host to the UI thread. The constructor reads the no-audio flag and the
 * monitor gain from settings and applies the gain to the engine. It then installs host handlers
 * that post state changes and engine replacements onto this object's thread as queued calls, each
 * guarded by a QPointer. A replacement reapplies the stored gain and informs lender(). The device
 * starts only through ensure_running, which also starts the MIDI input when one is set.
 */
#include "tonvel_ui/models/audio_service.hpp"

#include <QMetaObject>
#include <cmath>

#include "tonvel_ui/models/midi_input.hpp"

namespace tonvel_ui::models {

AudioService::AudioService(std::unique_ptr<AudioHostPort> host, SettingsStore& settings, QObject* parent)
    : AudioPort(parent), host_(std::move(host)), settings_(settings) {
  // When the no-audio flag is set, ensure_running never starts the host.
  device_enabled_ = !settings_.read(core::settings::kNoAudio);
  // Kept in the row's range: NaN and anything below it read as its floor.
  monitor_gain_db_ = settings_.read(core::settings::kMonitorGainDb);
  host_->engine().set_monitor_gain(static_cast<float>(monitor_gain_db_));
  // A queued call checks this pointer when it runs, so a service destroyed after the report was
  // posted is skipped.
  QPointer<AudioService> self(this);
  host_->set_handlers(
      [self](HostState state) {
        QMetaObject::invokeMethod(
            self.data(),
            [self, state] {
              // A repeated report of the same state emits nothing.
              if (!self || self->host_state_ == state) return;
              self->host_state_ = state;
              emit self->hostStateChanged();
            },
            Qt::QueuedConnection);
      },
      [self] {
        QMetaObject::invokeMethod(
            self.data(),
            [self] {
              if (self) self->replaced();
            },
            Qt::QueuedConnection);
      });
}

AudioService::~AudioService() {
  // No report may reach a service that is gone.
  host_->set_handlers({}, {});
}

void AudioService::replaced() {
  engine().set_monitor_gain(static_cast<float>(monitor_gain_db_));
  // Every replacement reaches the holder, which reloads its program.
  lender().replaced();
}

void AudioService::set_monitor_gain_db(double db) {
  // The comparison comes before the assignment, so an equal value still reaches the engine and
  // settings but emits no signal.
  const bool changed = db != monitor_gain_db_;
  monitor_gain_db_ = db;
  engine().set_monitor_gain(static_cast<float>(db));
  settings_.write(core::settings::kMonitorGainDb, db);
  if (changed) emit monitorGainDbChanged();
}

void AudioService::set_midi_input(MidiInput* midi) { midi_ = midi; }

void AudioService::ensure_running() {
  // This does nothing when audio is disabled or the output already runs, and MIDI starts only
  // after the host.
  if (!device_enabled_ || output_running()) return;
  host_->start();
  if (midi_) midi_->start();
}

}  // namespace tonvel_ui::models
