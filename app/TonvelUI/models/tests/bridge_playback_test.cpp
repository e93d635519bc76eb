#include <QTest>

#include "model_test_support.hpp"
#include "qt_test_registry.hpp"
#include "tonvel_bridge/null_audio_output.hpp"
#include "tonvel_ui/models/audio_service.hpp"
#include "tonvel_ui/models/bridge_audio_host.hpp"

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
    DocumentModel model(doc, service, clock);
    bool done = false;
    model.play([&] { done = true; });
    QVERIFY(wait_until([&] { return done; }));
    QVERIFY(model.is_playing());
    QVERIFY(model.last_error() == std::nullopt);
    QVERIFY(wait_until([&] { return service.output_running(); }));
    QCOMPARE(service.output_description(), QString::fromUtf8("Null output · 48000 Hz"));
    QVERIFY(wait_until([&] { return service.engine().state() == TransportState::playing; }));
    QVERIFY(wait_until([&] { return service.engine().position() > 0.02; }));
    clock.advance(DocumentModel::kTickInterval);
    QVERIFY(model.position() > 0.02);
    QVERIFY(wait_until([&] {
      clock.advance(DocumentModel::kTickInterval);
      return !model.meters().empty();
    }));
    model.seek(1.0);
    model.pause();
    QVERIFY(wait_until([&] { return service.engine().state() == TransportState::paused; }));
    model.stop();
    QVERIFY(wait_until([&] { return service.engine().state() == TransportState::stopped; }));
    QCOMPARE(model.position(), 0.0);
    model.close();
    QCOMPARE(service.owner(), nullptr);
  }
};

TONVEL_QT_TEST(BridgePlaybackTest)
#include "bridge_playback_test.moc"
