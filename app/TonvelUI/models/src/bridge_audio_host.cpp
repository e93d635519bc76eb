/*
 * Adapts the bridge's audio host to the model ports. HostEngine forwards each engine call to
 * whatever engine the host holds at the moment of that call. model_state maps the host's variant
 * state into the model's HostState. post_to_main is how the host runs work on the main thread,
 * through the application object's event queue. BridgeAudioHost owns the host, the forwarding
 * engine and a sound output, and set_handlers wraps the model's callbacks so that empty ones are
 * skipped.
 */
#include "tonvel_ui/models/bridge_audio_host.hpp"

#include <QCoreApplication>
#include <QMetaObject>

namespace tonvel_ui::models {
namespace {

namespace tb = tonvel_bridge;

// The host's current engine for every call.
class HostEngine final : public EngineHandle {
 public:
  // This keeps only a reference to the host. Because engine() is asked afresh on every call, calls
  // made after an engine replacement reach the new engine without any rewiring.
  explicit HostEngine(tb::AudioHost& host) : host_(host) {}

  void play() override { host_.engine()->play(); }
  void pause() override { host_.engine()->pause(); }
  void stop() override { host_.engine()->stop(); }
  void seek(double seconds) override { host_.engine()->seek(seconds); }
  TransportState state() const override { return host_.engine()->state(); }
  double position() const override { return host_.engine()->position(); }
  void set_loop(bool enabled, double start, double end) override { host_.engine()->set_loop(enabled, start, end); }
  void set_metronome(bool enabled, float gain_db, std::uint32_t bars) override {
    host_.engine()->set_metronome(enabled, gain_db, bars);
  }
  void set_monitor_gain(float db) override { host_.engine()->set_monitor_gain(db); }
  void set_gain(StripID s, float db) override { host_.engine()->set_gain(s, db); }
  void set_pan(StripID s, float pan) override { host_.engine()->set_pan(s, pan); }
  void set_mute(StripID s, bool mute) override { host_.engine()->set_mute(s, mute); }
  void set_solo(StripID s, bool solo) override { host_.engine()->set_solo(s, solo); }
  std::uint64_t note_on(std::uint32_t track, float pitch, float velocity) override {
    return host_.engine()->note_on(track, pitch, velocity);
  }
  void note_off(std::uint32_t track, std::uint64_t id) override { host_.engine()->note_off(track, id); }
  void all_notes_off() override { host_.engine()->all_notes_off(); }
  std::vector<MeterReading> meters() const override { return host_.engine()->meters(); }
  EngineStatistics statistics() const override { return host_.engine()->statistics(); }
  void reset_statistics() override { host_.engine()->reset_statistics(); }
  double sample_rate() const override { return host_.engine()->sample_rate(); }
  void set_tap(StripID strip) override { host_.engine()->set_tap(strip); }
  std::uint64_t tap_frames() const override { return host_.engine()->tap_frames(); }
  // The caller's buffers and frame count pass through unchanged, and the count returned is the
  // host engine's own.
  std::int64_t read_tap(std::vector<float>& left, std::vector<float>& right, std::int64_t frames) const override {
    return host_.engine()->read_tap(left, right, frames);
  }

 private:
  tb::AudioHost& host_;
};

// A running host yields its sample rate and device. A failed host yields its message with a zero
// rate. Any other alternative yields a default HostState.
HostState model_state(const tb::AudioHostState& state) {
  if (const auto* running = std::get_if<tb::AudioHostRunning>(&state)) {
    return HostState{HostState::Kind::Running, running->sample_rate, running->device, {}};
  }
  if (const auto* failed = std::get_if<tb::AudioHostFailed>(&state)) {
    return HostState{HostState::Kind::Failed, 0, {}, failed->message};
  }
  return HostState{};
}

void post_to_main(std::function<void()> task) {
  // The task is queued on QCoreApplication's instance. It runs on that object's thread in a later
  // event-loop pass, never inside the caller.
  QMetaObject::invokeMethod(QCoreApplication::instance(), std::move(task), Qt::QueuedConnection);
}

}  // namespace

// When the chosen output brings no sound output, a NullSoundOutput fills in, so sound_ is never
// null after construction.
BridgeAudioHost::BridgeAudioHost(tb::ChosenAudioOutput chosen)
    : host_(std::move(chosen.output), post_to_main),
      engine_(std::make_unique<HostEngine>(host_)),
      sound_(chosen.sound ? std::move(chosen.sound) : std::make_unique<tb::NullSoundOutput>()) {}

// This delegates with no sound output and an empty third field, so this form also ends up with the
// NullSoundOutput.
BridgeAudioHost::BridgeAudioHost(std::unique_ptr<tb::AudioOutput> output)
    : BridgeAudioHost(tb::ChosenAudioOutput{std::move(output), nullptr, std::nullopt}) {}

BridgeAudioHost::~BridgeAudioHost() = default;

void BridgeAudioHost::set_handlers(std::function<void(HostState)> state_changed,
                                   std::function<void()> engine_replaced) {
  // Both lambdas capture the model's handlers by value and test them on every report. Passing
  // empty functions, as AudioService's destructor does, therefore turns later reports into no-ops
  // instead of calls to an empty std::function.
  host_.set_on_state_change([state_changed](tb::AudioHostState state) {
    if (state_changed) state_changed(model_state(state));
  });
  // The engine handle the host passes here is ignored; the model reaches the new engine through
  // HostEngine instead.
  host_.set_on_engine_replaced([engine_replaced](tb::AudioHost::EngineHandle) {
    if (engine_replaced) engine_replaced();
  });
}

}  // namespace tonvel_ui::models
