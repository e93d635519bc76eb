#include <QSignalSpy>
#include <QTest>
#include <memory>

#include "model_test_support.hpp"
#include "qt_test_registry.hpp"
#include "package_layout.hpp"
#include "tonvel_bridge/null_audio_output.hpp"
#include "tonvel_ui/models/audio_service.hpp"
#include "tonvel_ui/models/bridge_audio_host.hpp"
#include "tonvel_ui/models/qt_settings_store.hpp"

using namespace tonvel_ui::models;
using tonvel_project::testing::TempDir;
using tonvel_project::testing::write_file;

namespace {

// The monitor gain an audio service over `settings` starts with.
double starting_gain(SettingsStore& settings) {
  AudioService service(std::make_unique<BridgeAudioHost>(std::make_unique<tonvel_bridge::NullAudioOutput>()),
                       settings);
  return service.monitor_gain_db();
}

}  // namespace

class QtSettingsStoreTest : public QObject {
  Q_OBJECT

 private slots:
  void theMonitorGainSurvivesARestartAndIsClampedThen() {
    TempDir dir;
    const QString file = QString::fromStdString((dir / "settings.ini").string());
    {
      QtSettingsStore settings(file, {"tonvel"});
      QCOMPARE(starting_gain(settings), -6.0);
      AudioService service(std::make_unique<BridgeAudioHost>(std::make_unique<tonvel_bridge::NullAudioOutput>()),
                           settings);
      service.set_monitor_gain_db(-12.5);
      QVERIFY(settings.sync());
    }
    {
      QtSettingsStore settings(file, {"tonvel"});
      QCOMPARE(settings.number("monitorGainDb"), std::optional<double>(-12.5));
      QCOMPARE(starting_gain(settings), -12.5);
      // Stored unclamped; kept in range only when read at the next start.
      AudioService service(std::make_unique<BridgeAudioHost>(std::make_unique<tonvel_bridge::NullAudioOutput>()),
                           settings);
      service.set_monitor_gain_db(-80);
    }
    QtSettingsStore settings(file, {"tonvel"});
    QCOMPARE(settings.number("monitorGainDb"), std::optional<double>(-80));
    QCOMPARE(starting_gain(settings), -60.0);
  }

  void commandLinePairsOverlayTheStoredValuesForThisRunOnly() {
    TempDir dir;
    const QString file = QString::fromStdString((dir / "settings.ini").string());
    write_file(dir / "settings.ini", "[General]\nmonitorGainDb=-20\neditorTheme=graphite\n");
    {
      QtSettingsStore settings(file, {"tonvel", "song.tonvelproject", "-TonvelNoAudio", "YES", "-monitorGainDb",
                                      "-3", "--verbose", "-dangling"});
      QCOMPARE(settings.boolean("TonvelNoAudio"), std::optional<bool>(true));
      QCOMPARE(settings.number("monitorGainDb"), std::optional<double>(-3));
      QCOMPARE(settings.value("editorTheme"), std::optional<QVariant>(QString("graphite")));
      QVERIFY(!settings.value("dangling"));
      QVERIFY(!settings.value("-verbose"));
      QVERIFY(!settings.value("missing"));
      // A write reaches the file; the overlay still answers for this run.
      settings.set_value("monitorGainDb", -9.0);
      QCOMPARE(settings.number("monitorGainDb"), std::optional<double>(-3));
    }
    QtSettingsStore later(file, {"tonvel"});
    QCOMPARE(later.number("monitorGainDb"), std::optional<double>(-9));
    QVERIFY(!later.value("TonvelNoAudio"));
  }

  void everyWriteIsAnnouncedWithItsKey() {
    TempDir dir;
    QtSettingsStore settings(QString::fromStdString((dir / "settings.ini").string()), {"tonvel"});
    QSignalSpy spy(&settings, &SettingsStore::valueChanged);
    settings.set_value("showMasterWaveform", false);
    settings.set_value("showMasterWaveform", false);
    QCOMPARE(spy.count(), 2);
    QCOMPARE(spy.at(0).at(0).toString(), QString("showMasterWaveform"));
    QCOMPARE(settings.boolean("showMasterWaveform"), std::optional<bool>(false));
  }

  void anUnwritableFileIsReportedBySync() {
    TempDir dir;
    write_file(dir / "file", "x");
    QtSettingsStore settings(QString::fromStdString((dir / "file" / "settings.ini").string()), {"tonvel"});
    settings.set_value("monitorGainDb", -1.0);
    QVERIFY(!settings.sync());
  }
};

TONVEL_QT_TEST(QtSettingsStoreTest)
#include "qt_settings_store_test.moc"
