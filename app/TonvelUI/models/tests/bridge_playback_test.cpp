/*
 * Runs a document model on the bridge's real audio host and engine with a null output, so
 * transport play, seek, pause and stop reach a working engine without a sound device. Engine state
 * changes away from the test's thread, so each check polls with wait_until, and the manual clock
 * is advanced by hand to drive the transport's ticks.
 */
#include <QTest>

#include "tonvel_design/testing/qt_test_registry.hpp"
#include "tonvel_bridge/null_audio_output.hpp"
#include "tonvel_ui/models/audio_service.hpp"
#include "tonvel_ui/models/bridge_audio_host.hpp"
#include "tonvel_ui/models/transport.hpp"
#include "tonvel_ui/testing/model_test_support.hpp"

using namespace tonvel_ui::models;
using namespace tonvel_ui::models::testing;

// The model with the bridge's real audio host, engine and null output.
class BridgePlaybackTest : public QObject {
  Q_OBJECT

 private slots:
  void playMovesTheEnginesTransportAndStopEndsIt() {
    MemorySettings settings;
    AudioService service(std::make_unique<BridgeAudioHost>(std::make_unique<tonvel_bridge::NullAudioOutput>()),
                         settings);
    TonvelDocument doc;
    ManualScheduler clock;
    ManualExecutor executor;
    DocumentModel model(doc, {service, clock, executor, library_compiler()});
    Transport& transport = model.transport();
    bool done = false;
    transport.play([&] { done = true; });
    QVERIFY(wait_until([&] { return done; }));
    QVERIFY(transport.is_playing());
    QVERIFY(model.compile_cycle().last_error() == std::nullopt);
    QVERIFY(wait_until([&] { return service.output_running(); }));
    QCOMPARE(service.output_description(), QString::fromUtf8("Null output · 48000 Hz"));
    QVERIFY(wait_until([&] { return service.engine().state() == TransportState::playing; }));
    QVERIFY(wait_until([&] { return service.engine().position() > 0.02; }));
    // The transport's own position moves only once a tick interval passes on the manual clock,
    // after the engine has already moved past 0.02.
    clock.advance(Transport::kTickInterval);
    QVERIFY(transport.position() > 0.02);
    // Meters may need several ticks, so each poll advances the clock once more before looking.
    QVERIFY(wait_until([&] {
      clock.advance(Transport::kTickInterval);
      return !transport.meters().empty();
    }));
    transport.seek(1.0);
    transport.pause();
    QVERIFY(wait_until([&] { return service.engine().state() == TransportState::paused; }));
    transport.stop();
    QVERIFY(wait_until([&] { return service.engine().state() == TransportState::stopped; }));
    // Stop, unlike pause, brings the position back to zero even after the seek to 1.0.
    QCOMPARE(transport.position(), 0.0);
    model.close();
    // Closing the model leaves the audio lender with no window.
    QCOMPARE(service.lender().window(), nullptr);
  }
};

TONVEL_QT_TEST(BridgePlaybackTest)
#include "bridge_playback_test.moc"
