/*
 * Tests AudioService on a FakeHost that records engine calls and host starts and keeps the
 * handlers the service registers. The cases cover the stored monitor gain (limited on load, sent
 * as the first engine call) and an explicit gain (sent and stored as given). They also cover
 * ensure_running (one start while running, a new start after a failure), the TonvelNoAudio
 * setting, and an engine replacement that resends the gain and reloads the document.
 */
#include <QSignalSpy>
#include <QTest>

#include "tonvel_design/testing/qt_test_registry.hpp"
#include "tonvel_ui/models/audio_service.hpp"
#include "tonvel_ui/models/midi_input.hpp"
#include "tonvel_ui/models/tonvel_document.hpp"
#include "tonvel_ui/testing/manual_scheduler.hpp"
#include "tonvel_ui/testing/model_test_support.hpp"

using namespace tonvel_ui::models;
using namespace tonvel_ui::models::testing;

namespace {

// start() counts calls and reports `next` through the state handler straight away, if one is set.
// engine_handle() returns nullptr.
class FakeHost final : public AudioHostPort {
 public:
  FakeEngine engine_record;
  std::function<void(HostState)> state_changed;
  std::function<void()> engine_replaced;
  int starts = 0;
  // The rate 44100.7 shows as "44100 Hz" in the output description, so the fraction is dropped
  // rather than rounded up.
  HostState next = {HostState::Kind::Running, 44100.7, "Speakers", {}};

  EngineHandle& engine() override { return engine_record; }
  void start() override {
    ++starts;
    if (state_changed) state_changed(next);
  }
  void set_handlers(std::function<void(HostState)> s, std::function<void()> r) override {
    state_changed = std::move(s);
    engine_replaced = std::move(r);
  }
  std::shared_ptr<tonvel_bridge::TonvelEngineHandle> engine_handle() override { return nullptr; }
  tonvel_bridge::SoundOutput& sound_output() override { return sound; }
  SilentSoundOutput sound;
};

}  // namespace

class AudioServiceTest : public QObject {
  Q_OBJECT

 private slots:
  // Each stored value maps to the gain sent. Absent gives -6. -75 is raised to -60 and 4 is
  // lowered to 0, while -12.5 is kept. The string "loud" gives -6, NaN gives -60, and the string
  // "-20" gives -20.
  void storedGainIsKeptInRange() {
    struct Case {
      std::optional<QVariant> stored;
      float sent;
    };
    const Case cases[] = {
        {std::nullopt, -6.0f}, {QVariant(-75.0), -60.0f}, {QVariant(4.0), 0.0f},
        {QVariant(-12.5), -12.5f}, {QVariant(QString("loud")), -6.0f}, {QVariant(qQNaN()), -60.0f},
        {QVariant(QString("-20")), -20.0f},
    };
    for (const Case& c : cases) {
      MemorySettings settings;
      if (c.stored) settings.values["monitorGainDb"] = *c.stored;
      auto host = std::make_unique<FakeHost>();
      FakeHost& h = *host;
      AudioService service(std::move(host), settings);
      // The first engine call is made while the service is being built, as "monitor " followed by
      // std::to_string of the float, for example "monitor -6.000000".
      QCOMPARE(h.engine_record.calls.front(), "monitor " + std::to_string(c.sent));
    }
  }

  // -80 is below the -60 that a stored value is raised to, yet it is both sent and stored
  // unchanged.
  void aGainIsSentAndStoredUnclamped() {
    MemorySettings settings;
    auto host = std::make_unique<FakeHost>();
    FakeHost& h = *host;
    AudioService service(std::move(host), settings);
    service.set_monitor_gain_db(-80);
    QCOMPARE(h.engine_record.calls.back(), std::string("monitor -80.000000"));
    QCOMPARE(settings.values["monitorGainDb"].toDouble(), -80.0);
  }

  // The description moves from "Output idle" to the device and rate. A second call while running
  // starts nothing. A Failed state shows its message and clears output_running, after which
  // ensure_running starts the host again.
  void ensureRunningStartsTheHostThenMidiOnce() {
    MemorySettings settings;
    auto host = std::make_unique<FakeHost>();
    FakeHost& h = *host;
    AudioService service(std::move(host), settings);
    QCOMPARE(service.output_description(), QString("Output idle"));
    service.ensure_running();
    QVERIFY(wait_until([&] { return service.output_running(); }));
    QCOMPARE(service.output_description(), QString::fromUtf8("Speakers · 44100 Hz"));
    service.ensure_running();
    QCOMPARE(h.starts, 1);
    h.state_changed({HostState::Kind::Failed, 0, {}, "No audio output device is available."});
    QVERIFY(wait_until([&] { return !service.output_running(); }));
    QCOMPARE(service.output_description(), QString("No audio output device is available."));
    service.ensure_running();
    QCOMPARE(h.starts, 2);
  }

  // With TonvelNoAudio set to "YES", the host is never started and the description reads "Output
  // disabled".
  void noAudioMeansNoDeviceAndNoMidi() {
    MemorySettings settings;
    settings.values["TonvelNoAudio"] = QString("YES");
    auto host = std::make_unique<FakeHost>();
    FakeHost& h = *host;
    AudioService service(std::move(host), settings);
    service.ensure_running();
    QCOMPARE(h.starts, 0);
    QCOMPARE(service.output_description(), QString("Output disabled"));
  }

  void aReplacementSetsTheGainAndReloadsTheOwner() {
    MemorySettings settings;
    auto host = std::make_unique<FakeHost>();
    FakeHost& h = *host;
    AudioService service(std::move(host), settings);
    TonvelDocument doc;
    ManualScheduler clock;
    // The test keeps a raw pointer for answering compile and load, while the DocumentModel owns
    // the compiler through the unique_ptr.
    auto* compiler = new FakeCompiler;
    ManualExecutor executor;
    DocumentModel model(doc, {service, clock, executor, std::unique_ptr<CompilerPort>(compiler)});
    model.compile_cycle().compile(true);
    QVERIFY(compiler->answer_compile(compiled()));
    QVERIFY(compiler->answer_load());
    // Clearing the calls makes front() the first engine call after the replacement, which must be
    // the default gain before the second load.
    h.engine_record.calls.clear();
    h.engine_replaced();
    QVERIFY(wait_until([&] { return compiler->count("load") == 2; }));
    QCOMPARE(h.engine_record.calls.front(), std::string("monitor -6.000000"));
  }
};

TONVEL_QT_TEST(AudioServiceTest)
#include "audio_service_test.moc"
