/*
 * Tests a settings store that keeps values in an INI file and lays `-key value` pairs from its
 * argument list over them. A fresh store over the same file reads back what an earlier one wrote.
 * The overlay answers for one run only and is never written to the file. Rows clamp or replace
 * values outside their range when they are read, but the file keeps what was written. Every write
 * emits `valueChanged`, and `sync` returns false when the file cannot be written.
 */
#include <QSignalSpy>
#include <QTest>
#include <memory>

#include "tonvel_ui/testing/model_test_support.hpp"
#include "tonvel_design/testing/qt_test_registry.hpp"
#include "tonvel_project/testing/package_layout.hpp"
#include "tonvel_bridge/null_audio_output.hpp"
#include "tonvel_ui/models/audio_service.hpp"
#include "tonvel_ui/models/bridge_audio_host.hpp"
#include "tonvel_ui/models/qt_settings_store.hpp"

using namespace tonvel_ui::models;
using tonvel_project::testing::TempDir;
using tonvel_project::testing::read_file;
using tonvel_project::testing::write_file;

namespace {

// The monitor gain an audio service over `settings` starts with.
double starting_gain(SettingsStore& settings) {
  // The null output means no audio device is needed; the gain the new service reports is taken
  // from `settings`, as the restart test shows.
  AudioService service(std::make_unique<BridgeAudioHost>(std::make_unique<tonvel_bridge::NullAudioOutput>()),
                       settings);
  return service.monitor_gain_db();
}

}  // namespace

class QtSettingsStoreTest : public QObject {
  Q_OBJECT

 private slots:
  // Traced: with no file the service starts at -6; -12.5 is stored and read back raw and by the
  // service; -80 is then stored raw and read back raw, but the service starts at -60.
  void theMonitorGainSurvivesARestartAndIsClampedThen() {
    TempDir dir;
    const QString file = QString::fromStdString((dir / "settings.ini").string());
    {
      // The argument list holds only the program name, so nothing is laid over the file.
      QtSettingsStore settings(file, {"tonvel"});
      QCOMPARE(starting_gain(settings), -6.0);
      AudioService service(std::make_unique<BridgeAudioHost>(std::make_unique<tonvel_bridge::NullAudioOutput>()),
                           settings);
      service.set_monitor_gain_db(-12.5);
      // `sync` reports that the file was written; the store is then destroyed at the end of the
      // block.
      QVERIFY(settings.sync());
    }
    {
      QtSettingsStore settings(file, {"tonvel"});
      QCOMPARE(settings.number("monitorGainDb"), std::optional<double>(-12.5));
      QCOMPARE(starting_gain(settings), -12.5);
      // Stored unclamped; kept in range only when read at the next start.
      AudioService service(std::make_unique<BridgeAudioHost>(std::make_unique<tonvel_bridge::NullAudioOutput>()),
                           settings);
      // There is no `sync` here, yet the next store reads -80, so the value reaches the file
      // anyway.
      service.set_monitor_gain_db(-80);
    }
    QtSettingsStore settings(file, {"tonvel"});
    QCOMPARE(settings.number("monitorGainDb"), std::optional<double>(-80));
    // The raw -80 is still in the file; the service brings it up to -60 only when it reads it at
    // start.
    QCOMPARE(starting_gain(settings), -60.0);
  }

  // The file holds -20 and graphite. A bare argument such as the project name is skipped, and a
  // value may itself start with a dash, as "-3" does. Neither "dangling" nor "-verbose" becomes a
  // key.
  void commandLinePairsOverlayTheStoredValuesForThisRunOnly() {
    TempDir dir;
    const QString file = QString::fromStdString((dir / "settings.ini").string());
    write_file(dir / "settings.ini", "[General]\nmonitorGainDb=-20\neditorTheme=graphite\n");
    {
      QtSettingsStore settings(file, {"tonvel", "song.tonvelproject", "-TonvelNoAudio", "YES", "-monitorGainDb",
                                      "-3", "--verbose", "-dangling"});
      // The overlay text "YES" reads as true.
      QCOMPARE(settings.boolean("TonvelNoAudio"), std::optional<bool>(true));
      QCOMPARE(settings.number("monitorGainDb"), std::optional<double>(-3));
      // A key that has no overlay is still answered from the file.
      QCOMPARE(settings.value("editorTheme"), std::optional<QVariant>(QString("graphite")));
      QVERIFY(!settings.value("dangling"));
      QVERIFY(!settings.value("-verbose"));
      QVERIFY(!settings.value("missing"));
      // A write reaches the file; the overlay still answers for this run.
      settings.set_value("monitorGainDb", -9.0);
      // The write went to the file, yet the overlay's -3 keeps answering in this store.
      QCOMPARE(settings.number("monitorGainDb"), std::optional<double>(-3));
    }
    QtSettingsStore later(file, {"tonvel"});
    // A store without those arguments sees the written -9, and the overlay-only `TonvelNoAudio`
    // was never stored.
    QCOMPARE(later.number("monitorGainDb"), std::optional<double>(-9));
    QVERIFY(!later.value("TonvelNoAudio"));
  }

  // Read by their rows, overlaid and stored values alike stay within what
  // the rows allow; writes keep the stored types the file always had.
  void settingsReadByTheirRowsStayInRange() {
    namespace rows = tonvel_ui::core::settings;
    TempDir dir;
    const QString file = QString::fromStdString((dir / "settings.ini").string());
    write_file(dir / "settings.ini", "[General]\nconsoleHeight=1e12\nstudioSnap=bar\nrenderDepth=20\n");
    {
      QtSettingsStore settings(file, {"tonvel", "-scoreZoom", "1e300", "-studioSnap", "eighth", "-editorFontSize",
                                      "nan", "-TonvelNoAudio", "YES"});
      // Traced: the stored 1e12 is clamped to 100000, and the overlaid 1e300 to 8. "nan" gives 13,
      // and a depth of 20, which is not a choice, gives 24. The overlaid "eighth" gives the
      // fallback "quarter", and `picked` returns empty for it. An absent waveform flag reads true.
      QCOMPARE(settings.read(rows::kConsoleHeight), 100000.0);
      QCOMPARE(settings.read(rows::kScoreZoom), 8.0);
      QCOMPARE(settings.read(rows::kEditorFontSize), 13.0);
      QCOMPARE(settings.read(rows::kRenderDepth), 24.0);
      QCOMPARE(settings.read(rows::kStudioSnap), QString("quarter"));
      QCOMPARE(settings.picked(rows::kStudioSnap), std::optional<QString>());
      QCOMPARE(settings.read(rows::kNoAudio), true);
      QCOMPARE(settings.read(rows::kShowMasterWaveform), true);
      settings.write(rows::kRenderDepth, 32);
      settings.write(rows::kShowMasterWaveform, false);
      settings.write(rows::kScoreZoom, 2.5);
      QVERIFY(settings.sync());
    }
    QtSettingsStore later(file, {"tonvel"});
    // The overlaid "eighth" never reached the file, so the stored "bar" answers again.
    QCOMPARE(later.read(rows::kStudioSnap), QString("bar"));
    QCOMPARE(later.read(rows::kRenderDepth), 32.0);
    QCOMPARE(later.read(rows::kShowMasterWaveform), false);
    QCOMPARE(later.read(rows::kScoreZoom), 2.5);
    // Keys come out sorted. The unread 1e12 stays as written, and the overlaid values that were
    // never written are absent. The boolean is stored as "false", and the depth as 32.
    QCOMPARE(read_file(dir / "settings.ini"),
             std::string("[General]\nconsoleHeight=1e12\nrenderDepth=32\nscoreZoom=2.5\nshowMasterWaveform=false\n"
                         "studioSnap=bar\n"));
  }

  // Writing the same value twice still emits two signals; equal writes are not dropped.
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

  // "file" is a regular file, so `settings.ini` cannot be created beneath it, and `sync` returns
  // false.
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
