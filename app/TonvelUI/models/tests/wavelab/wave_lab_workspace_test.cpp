#include <QCoreApplication>
#include <QPointer>
#include <QSignalSpy>
#include <QTest>
#include <filesystem>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "engine_window.hpp"
#include "tonvel_ui/testing/model_test_support.hpp"
#include "tonvel_design/testing/qt_test_registry.hpp"
#include "tonvel_bridge/lab.hpp"
#include "tonvel_project/testing/package_layout.hpp"
#include "tonvel_ui/models/preview_export.hpp"
#include "tonvel_ui/models/settings_store.hpp"
#include "tonvel_ui/models/transport.hpp"
#include "tonvel_ui/models/wavelab/lab_refresh.hpp"
#include "tonvel_ui/models/wavelab/lab_signal.hpp"
#include "tonvel_ui/models/wavelab/wave_lab_workspace.hpp"

using namespace tonvel_ui;
using namespace tonvel_ui::models;
using namespace tonvel_ui::models::testing;
using core::LabSource;
using core::WaveLabTool;

namespace {

// Track 7 "Lead" besides the starter's two tracks.
tonvel_bridge::Timeline workspace_timeline() {
  tonvel_bridge::Timeline t = two_tracks();
  tonvel_bridge::TimelineTrack lead;
  lead.id = 7;
  lead.name = "Lead";
  t.tracks.push_back(lead);
  return t;
}

QString stored_setting(const MemorySettings& settings, const char* key) {
  const auto v = settings.value(QString::fromLatin1(key));
  return v ? v->toString() : QString();
}

// A short mono file the decoder reads; an empty path when it cannot be
// written.
std::filesystem::path quiet_wave_in(const tonvel_project::testing::TempDir& dir) {
  const std::vector<float> samples(4800, 0.25F);
  const std::filesystem::path path = dir / "quiet.wav";
  const auto written = tonvel_bridge::TonvelLab::write_audio(path.string(), samples, std::nullopt, 48000, 32, true,
                                                            false, true);
  return written ? path : std::filesystem::path();
}

}  // namespace

class WaveLabWorkspaceTest : public QObject {
  Q_OBJECT

 private slots:
  // The stored text against what the signal can be: a fresh signal is on
  // the master; a text that names what exists selects it, anything else
  // falls back, and a fallback that changes the source stores its text.
  void storedSourcesApplyAgainstWhatExists() {
    struct Row {
      const char* text;
      LabSource start;
      LabSource wanted;
      const char* stored_after;
    };
    const std::vector<Row> rows{
        {"track:7", LabSource::master(), LabSource::track(7), "track:7"},
        {"track:9", LabSource::master(), LabSource::master(), "track:9"},
        {"track:9", LabSource::preview(), LabSource::master(), "master"},
        {"track::5", LabSource::preview(), LabSource::master(), "master"},
        {"Track:1", LabSource::preview(), LabSource::master(), "master"},
        {"track", LabSource::preview(), LabSource::master(), "master"},
        {"bus:", LabSource::preview(), LabSource::master(), "master"},
        {"", LabSource::preview(), LabSource::master(), "master"},
        {"stem:a:b", LabSource::master(), LabSource::preview(), "preview"},
        {"stem:", LabSource::master(), LabSource::preview(), "preview"},
        {"preview:anything", LabSource::master(), LabSource::preview(), "preview"},
        {"file", LabSource::preview(), LabSource::preview(), "file"},
        {"file", LabSource::master(), LabSource::master(), "file"},
    };
    for (const Row& row : rows) {
      TestWindow w;
      QVERIFY(compile_with(w, compiled(workspace_timeline())));
      MemorySettings settings;
      WaveLabWorkspace workspace(w.model, settings, false);
      workspace.signal().set_source(row.start);
      settings.set_value("waveLabSource", QString::fromLatin1(row.text));
      workspace.shown();
      QVERIFY2(workspace.signal().source() == row.wanted, row.text);
      QCOMPARE(stored_setting(settings, "waveLabSource"), QString::fromLatin1(row.stored_after));
    }
  }

  // Before the first compile a stored track stays stored while the signal
  // waits on the master; a new preview applies it again once it exists.
  void aStoredTrackWaitsForItsTimeline() {
    TestWindow w;
    MemorySettings settings;
    settings.set_value("waveLabSource", "track:7");
    WaveLabWorkspace workspace(w.model, settings, false);
    workspace.shown();
    QVERIFY(workspace.signal().source() == LabSource::master());
    QCOMPARE(stored_setting(settings, "waveLabSource"), QStringLiteral("track:7"));
    QVERIFY(compile_with(w, compiled(workspace_timeline())));
    workspace.apply_source_raw();
    QVERIFY(workspace.signal().source() == LabSource::track(7));
    // Every change of the source is stored, whoever made it.
    workspace.signal().set_source(LabSource::stem("a:b"));
    QCOMPARE(stored_setting(settings, "waveLabSource"), QStringLiteral("stem:a:b"));
  }

  void theToolFollowsTheStoredName() {
    TestWindow w;
    MemorySettings settings;
    settings.set_value("waveLabTool", "oscilloscope");
    WaveLabWorkspace workspace(w.model, settings, false);
    QCOMPARE(workspace.tool(), WaveLabTool::spectrum);
    QCOMPARE(stored_setting(settings, "waveLabTool"), QStringLiteral("oscilloscope"));
    QSignalSpy changed(&workspace, &WaveLabWorkspace::toolChanged);
    workspace.choose_tool(WaveLabTool::scope);
    QCOMPARE(stored_setting(settings, "waveLabTool"), QStringLiteral("scope"));
    QCOMPARE(workspace.tool(), WaveLabTool::scope);
    QCOMPARE(changed.count(), 1);
    workspace.choose_tool(std::nullopt);
    QCOMPARE(stored_setting(settings, "waveLabTool"), QStringLiteral("spectrum"));
    // Another window's choice is followed.
    settings.set_value("waveLabTool", "vector");
    QCOMPARE(workspace.tool(), WaveLabTool::vector);
    QCOMPARE(changed.count(), 3);
  }

  // The window keeps the workspace of the visit under way: asked again
  // within the visit it is the same one (its reduced motion as the visit
  // began). A reset ends it at once: it follows no stored value, and an
  // import still decoding is dropped (the stored source never becomes
  // "file"); it goes once the event loop runs, after the views over it. The
  // next visit starts fresh, on the master with nothing imported.
  void aVisitsWorkspaceLastsUntilReset() {
    const tonvel_project::testing::TempDir dir;
    const std::filesystem::path file = quiet_wave_in(dir);
    QVERIFY(!file.empty());
    TestWindow w;
    QVERIFY(compile_with(w, compiled(workspace_timeline())));
    MemorySettings settings;
    WaveLabVisit visit(w.model, settings);
    QVERIFY(visit.workspace() == nullptr);
    visit.reset();
    WaveLabWorkspace& first = visit.start(false);
    QCOMPARE(visit.workspace(), &first);
    QCOMPARE(&visit.start(true), &first);
    QVERIFY(!first.reduce_motion());
    settings.set_value("waveLabSource", "track:7");
    first.shown();
    QVERIFY(first.signal().source() == LabSource::track(7));

    first.signal().import_file(file);
    QVERIFY(first.signal().importing());
    const QPointer<WaveLabWorkspace> ended(&first);
    QSignalSpy tools(&first, &WaveLabWorkspace::toolChanged);
    visit.reset();
    QVERIFY(visit.workspace() == nullptr);
    QVERIFY(ended);
    settings.set_value("waveLabTool", "scope");
    QCOMPARE(tools.count(), 0);
    // The decoded answer arrives while the ended workspace is still there.
    w.executor.run_all();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::MetaCall);
    QVERIFY(ended);
    QCOMPARE(stored_setting(settings, "waveLabSource"), QStringLiteral("track:7"));
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    QVERIFY(!ended);

    WaveLabWorkspace& second = visit.start(true);
    QVERIFY(second.reduce_motion());
    QVERIFY(second.signal().source() == LabSource::master());
    QVERIFY(second.signal().file() == nullptr);
    QVERIFY(!second.signal().importing());
    QCOMPARE(second.tool(), WaveLabTool::scope);
    visit.reset();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
  }

  // The period of the live displays: 1 / the stored rate, at least one a
  // second, at most 15 a second under Reduce Motion; the displays redraw at
  // it while the signal is not held.
  void theRefreshFollowsTheRateAndHold() {
    struct Row {
      QVariant rate;
      bool reduce_motion;
      double period;
    };
    const std::vector<Row> rows{
        {QVariant(), false, 1.0 / 60}, {30, false, 1.0 / 30}, {60, true, 1.0 / 15}, {30, true, 1.0 / 15},
        {15, true, 1.0 / 15},          {0, false, 1.0},       {-4, true, 1.0},      {QStringLiteral("1e12"), false, 1.0 / 60},
    };
    for (const Row& row : rows) {
      TestWindow w;
      MemorySettings settings;
      if (row.rate.isValid()) settings.set_value("waveLabRate", row.rate);
      WaveLabWorkspace workspace(w.model, settings, row.reduce_motion);
      QCOMPARE(workspace.refresh_period(), row.period);
      QCOMPARE(workspace.refresh().period(), row.period);
    }

    TestWindow w;
    MemorySettings settings;
    WaveLabWorkspace workspace(w.model, settings, false);
    int ticks = 0;
    // No display listens yet: the clock does not run.
    QCOMPARE(w.clock.pending(), std::size_t{0});
    QObject display;
    QObject::connect(&workspace.refresh(), &LabRefresh::tick, &display, [&] { ++ticks; });
    w.clock.advance(1.0);
    QCOMPARE(ticks, 60);
    workspace.set_rate(15);
    QCOMPARE(workspace.rate(), std::int64_t{15});
    w.clock.advance(1.0);
    QCOMPARE(ticks, 75);
    workspace.signal().set_hold(true);
    w.clock.advance(1.0);
    QCOMPARE(ticks, 75);
    workspace.signal().set_hold(false);
    w.clock.advance(1.0);
    QCOMPARE(ticks, 90);
  }
};

// The signal and workspace over the bridge's real engine and session.
class LabSignalBridgeTest : public QObject {
  Q_OBJECT

 private slots:
  // A playing document's tap fills: live windows of its newest frames; then
  // its preview and stems give offline windows. A stored stem shown before
  // any preview exists falls back to the preview and is overwritten; once
  // the preview has the stem, the stored text finds it.
  void aPlayingDocumentFillsTheTapAndItsPreviewTheStems() {
    EngineWindow w;
    WaveLabWorkspace workspace(w.model, w.settings, false);
    LabSignal& signal = workspace.signal();
    w.settings.set_value("waveLabSource", "stem:lead");
    workspace.shown();
    QVERIFY(signal.source() == LabSource::preview());
    QCOMPARE(w.settings.value("waveLabSource")->toString(), QStringLiteral("preview"));
    signal.set_source(LabSource::master());

    bool played = false;
    w.model.transport().play([&] { played = true; });
    QVERIFY(wait_until([&] { return played; }));
    QVERIFY(signal.in_engine());
    QVERIFY(wait_until([&] { return !signal.empty_reason(); }));
    const auto first = signal.window(4096);
    QVERIFY(first);
    QVERIFY(first->is_live);
    QCOMPARE(first->left.size(), std::size_t{4096});
    QCOMPARE(first->sample_rate, w.service.engine().sample_rate());
    QVERIFY(wait_until([&] {
      const auto later = signal.window(4096);
      return later && later->stamp > first->stamp && !later->is_silent();
    }));

    // The preview follows the compile that play made.
    w.clock.advance(PreviewExport::kPreviewDelay + 0.01);
    QVERIFY(wait_until([&] { return w.model.preview_export().preview_revision() >= 0; }));
    QVERIFY(w.model.preview_export().stems().contains("lead"));
    QVERIFY(signal.source() == LabSource::master());
    w.settings.set_value("waveLabSource", "stem:lead");
    workspace.apply_source_raw();
    QVERIFY(signal.source() == LabSource::stem("lead"));
    QCOMPARE(signal.title(), std::string("Rendered stem: lead"));
    const auto stem = signal.window(2048);
    QVERIFY(stem);
    QVERIFY(!stem->is_live);
    signal.set_source(LabSource::preview());
    QVERIFY(signal.window(2048));
    QCOMPARE(w.settings.value("waveLabSource")->toString(), QStringLiteral("preview"));
    w.model.close();
  }
};

TONVEL_QT_TEST(WaveLabWorkspaceTest)
TONVEL_QT_TEST(LabSignalBridgeTest)
#include "wave_lab_workspace_test.moc"
