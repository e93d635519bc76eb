#pragma once
// Fakes of the engine and the audio service for model tests, and helpers
// that wait for the real compiler session's answers (which come from its
// worker thread) by running the event loop.

#include <QCoreApplication>
#include <QTest>
#include <cstdint>
#include <functional>
#include <future>
#include <string>
#include <vector>

#include "tonvel_ui/models/document_model.hpp"
#include "tonvel_ui/models/engine_port.hpp"
#include "tonvel_ui/models/manual_scheduler.hpp"
#include "tonvel_ui/models/templates.hpp"
#include "tonvel_ui/models/tonvel_document.hpp"

namespace tonvel_ui::models::testing {

// Records every call as a line of text; answers what the test sets.
class FakeEngine final : public EngineHandle {
 public:
  std::vector<std::string> calls;
  TransportState transport = TransportState::stopped;
  double at = 0;
  std::vector<MeterReading> readings;
  EngineStatistics statistics_record;
  std::uint64_t next_note = 100;

  void play() override {
    calls.push_back("play");
    transport = TransportState::playing;
  }
  void pause() override {
    calls.push_back("pause");
    transport = TransportState::paused;
  }
  void stop() override {
    calls.push_back("stop");
    transport = TransportState::stopped;
  }
  void seek(double s) override { calls.push_back("seek " + std::to_string(s)); }
  TransportState state() const override { return transport; }
  double position() const override { return at; }
  void set_loop(bool on, double a, double b) override {
    calls.push_back("loop " + std::to_string(on) + " " + std::to_string(a) + " " + std::to_string(b));
  }
  void set_metronome(bool on, float db, std::uint32_t bars) override {
    calls.push_back("metronome " + std::to_string(on) + " " + std::to_string(db) + " " + std::to_string(bars));
  }
  void set_monitor_gain(float db) override { calls.push_back("monitor " + std::to_string(db)); }
  void set_gain(StripID s, float db) override { calls.push_back("gain " + std::to_string(s.id) + " " + std::to_string(db)); }
  void set_pan(StripID s, float p) override { calls.push_back("pan " + std::to_string(s.id) + " " + std::to_string(p)); }
  void set_mute(StripID s, bool m) override { calls.push_back("mute " + std::to_string(s.id) + " " + std::to_string(m)); }
  void set_solo(StripID s, bool m) override { calls.push_back("solo " + std::to_string(s.id) + " " + std::to_string(m)); }
  std::uint64_t note_on(std::uint32_t track, float pitch, float velocity) override {
    calls.push_back("on " + std::to_string(track) + " " + std::to_string(pitch) + " " + std::to_string(velocity));
    return next_note++;
  }
  void note_off(std::uint32_t track, std::uint64_t id) override {
    calls.push_back("off " + std::to_string(track) + " " + std::to_string(id));
  }
  void all_notes_off() override { calls.push_back("all off"); }
  std::vector<MeterReading> meters() const override { return readings; }
  EngineStatistics statistics() const override { return statistics_record; }

  bool called(const std::string& prefix) const {
    for (const auto& c : calls) {
      if (c.rfind(prefix, 0) == 0) return true;
    }
    return false;
  }
};

class FakeAudio final : public AudioPort {
 public:
  FakeEngine engine_record;
  QPointer<DocumentModel> owner_model;
  bool enabled = true;
  bool running = false;
  int ensure_calls = 0;
  int loads = 0;
  // When set, the next loads fail with this message.
  std::optional<std::string> load_failure;

  DocumentModel* owner() const override { return owner_model.data(); }
  void set_owner(DocumentModel* model) override { owner_model = model; }
  EngineHandle& engine() override { return engine_record; }
  bool device_enabled() const override { return enabled; }
  bool output_running() const override { return running; }
  void ensure_running() override {
    ++ensure_calls;
    running = true;
  }
  std::future<std::expected<void, tonvel_bridge::TonvelError>> load_program(tonvel_bridge::CompilerSession&) override {
    ++loads;
    std::promise<std::expected<void, tonvel_bridge::TonvelError>> p;
    if (load_failure) {
      p.set_value(std::unexpected(tonvel_bridge::TonvelError::library(*load_failure)));
    } else {
      p.set_value({});
    }
    return p.get_future();
  }
};

// A new window's document and model, with fake audio and a manual clock.
struct TestWindow {
  TonvelDocument document;
  FakeAudio audio;
  ManualScheduler clock;
  DocumentModel model{document, audio, clock};
};

// Runs the event loop until `done` holds (the compiler's answers arrive as
// posted events); false after a generous limit for sanitizer builds.
inline bool wait_until(const std::function<bool()>& done) {
  return QTest::qWaitFor(done, 60000);
}

// Compiles now and waits for the answer.
inline bool compile_and_wait(DocumentModel& model, bool load = false) {
  bool answered = false;
  bool ok = false;
  model.compile(load, [&](bool result) {
    answered = true;
    ok = result;
  });
  return wait_until([&] { return answered; }) && ok;
}

}  // namespace tonvel_ui::models::testing
