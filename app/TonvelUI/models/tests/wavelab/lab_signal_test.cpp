#include <QSignalSpy>
#include <QTest>
#include <cstdint>
#include <limits>
#include <string>
#include <vector>

#include "tonvel_ui/testing/model_test_support.hpp"
#include "tonvel_project/testing/package_layout.hpp"
#include "tonvel_design/testing/qt_test_registry.hpp"
#include "tonvel_bridge/lab.hpp"
#include "tonvel_ui/core/wavelab/lab_empty.hpp"
#include "tonvel_ui/core/wavelab/lab_windows.hpp"
#include "tonvel_ui/models/source_edits.hpp"
#include "tonvel_ui/models/document_project.hpp"
#include "tonvel_ui/models/transport.hpp"
#include "tonvel_ui/models/wavelab/lab_signal.hpp"

using namespace tonvel_ui;
using namespace tonvel_ui::models;
using namespace tonvel_ui::models::testing;
using core::LabSource;
using tonvel_project::testing::TempDir;

namespace {

namespace empty_text = core::lab_empty_text;

// The starter's two tracks, track 7 "Lead", bus 3 "Hall", and a track whose
// id is no strip number.
tonvel_bridge::Timeline lab_timeline() {
  tonvel_bridge::Timeline t = two_tracks();
  tonvel_bridge::TimelineTrack lead;
  lead.id = 7;
  lead.name = "Lead";
  t.tracks.push_back(lead);
  tonvel_bridge::TimelineTrack far;
  far.id = std::int64_t{1} << 40;
  far.name = "Far";
  t.tracks.push_back(far);
  tonvel_bridge::TimelineBus hall;
  hall.id = 3;
  hall.name = "Hall";
  t.buses.push_back(hall);
  return t;
}

// The tap has recorded `count` frames: frame i is i on the left, -i on the
// right.
void record_tap(FakeEngine& engine, std::int64_t count) {
  engine.tap_left.resize(static_cast<std::size_t>(count));
  engine.tap_right.resize(static_cast<std::size_t>(count));
  for (std::int64_t i = 0; i < count; ++i) {
    engine.tap_left[static_cast<std::size_t>(i)] = static_cast<float>(i);
    engine.tap_right[static_cast<std::size_t>(i)] = -static_cast<float>(i);
  }
}

std::size_t taps(const FakeEngine& engine) {
  std::size_t n = 0;
  for (const auto& c : engine.calls) n += c.rfind("tap ", 0) == 0;
  return n;
}

// A float WAV of `frames` frames at 48 kHz: frame i is i / 48000 on the
// left and its negation on the right (mono: the left alone).
std::filesystem::path ramp_file(const TempDir& dir, const std::string& name, std::int64_t frames, bool stereo = true) {
  std::vector<float> left(static_cast<std::size_t>(frames));
  std::vector<float> right(left.size());
  for (std::size_t i = 0; i < left.size(); ++i) {
    left[i] = static_cast<float>(static_cast<double>(i) / 48000.0);
    right[i] = -left[i];
  }
  const std::filesystem::path path = dir / name;
  const auto written = tonvel_bridge::TonvelLab::write_audio(
      path.string(), left, stereo ? std::optional<std::span<const float>>(right) : std::nullopt, 48000, 32, true,
      false, true);
  return written ? path : std::filesystem::path();
}

float frame_value(std::int64_t i) { return static_cast<float>(static_cast<double>(i) / 48000.0); }

// Imports a file as the source bar does: the call only starts the decoding,
// which the window's executor runs; its result arrives on this thread.
// Whether the import succeeded.
bool import_now(TestWindow& w, LabSignal& signal, const std::filesystem::path& path) {
  signal.import_file(path);
  if (signal.importing() != path || w.executor.pending() == 0) return false;
  w.executor.run_all();
  if (!QTest::qWaitFor([&] { return !signal.importing(); })) return false;
  return !signal.file_error().has_value();
}

}  // namespace

// The signal over the models' fake engine and compiler.
class LabSignalTest : public QObject {
  Q_OBJECT

 private slots:
  void aNewSignalShowsNothingAndSendsNothing() {
    TestWindow w;
    LabSignal signal(w.model);
    QVERIFY(signal.source() == LabSource::master());
    QCOMPARE(signal.title(), std::string("Engine: master (live)"));
    QCOMPARE(signal.empty_reason(), std::optional<std::string>(empty_text::kNotInEngine));
    QVERIFY(!signal.window(1024));
    QVERIFY(signal.rendered() == nullptr);
    QCOMPARE(taps(w.audio.engine_record), std::size_t{0});
  }

  // Live windows hold the tap's newest frames at their end, whatever their
  // size: 100000 frames asked of a tap that gives 65536 hold them at
  // 34464…99999, with silence before.
  void liveWindowsEndAtTheNewestFrame() {
    TestWindow w;
    LabSignal signal(w.model);
    QVERIFY(compile_with(w, compiled(), true));
    QCOMPARE(signal.empty_reason(), std::optional<std::string>(empty_text::kNoAudioYet));
    QVERIFY(!signal.window(1024));

    record_tap(w.audio.engine_record, 100000);
    QCOMPARE(signal.empty_reason(), std::nullopt);
    const auto big = signal.window(100000);
    QVERIFY(big);
    QCOMPARE(big->left.size(), std::size_t{100000});
    QCOMPARE(big->right.size(), std::size_t{100000});
    QCOMPARE(big->left[34463], 0.0f);
    QCOMPARE(big->left[34464], 34464.0f);
    QCOMPARE(big->left[99999], 99999.0f);
    QCOMPARE(big->right[99999], -99999.0f);
    QCOMPARE(big->stamp, std::uint64_t{100000});
    QVERIFY(big->is_live);
    QCOMPARE(big->sample_rate, 48000.0);

    const auto small = signal.window(4);
    QVERIFY(small);
    QCOMPARE(small->left, (std::vector<float>{99996, 99997, 99998, 99999}));

    // Counts no tool asks for give nothing, and allocate nothing.
    QVERIFY(!signal.window(0));
    QVERIFY(!signal.window(-3));
    QVERIFY(!signal.window(core::kMaxWindowFrames + 1));
    QVERIFY(!signal.window(std::numeric_limits<std::int64_t>::max()));
    QVERIFY(signal.window(core::kMaxWindowFrames));
  }

  // The tap is sent at every assignment of the source, and by a window only
  // when the source, the engine, the window holding it or the program in it
  // changed since it was last sent.
  void theTapIsSentAgainOnlyWhenWhatItRecordsChanged() {
    TestWindow w;
    LabSignal signal(w.model);
    QVERIFY(compile_with(w, compiled(lab_timeline()), true));
    FakeEngine& first = w.audio.engine_record;
    record_tap(first, 5000);

    signal.set_source(LabSource::track(7));
    QCOMPARE(first.calls.back(), std::string("tap 0 7"));
    QCOMPARE(taps(first), std::size_t{1});
    QVERIFY(signal.window(1024));
    QCOMPARE(taps(first), std::size_t{2});
    QVERIFY(signal.window(2048));
    QVERIFY(signal.window(1024));
    QCOMPARE(taps(first), std::size_t{2});
    // Assigning the source it has still points the tap at it.
    signal.set_source(LabSource::track(7));
    QCOMPARE(taps(first), std::size_t{3});
    QVERIFY(signal.window(1024));
    QCOMPARE(taps(first), std::size_t{3});

    // The host rebuilt its engine.
    FakeEngine second;
    record_tap(second, 5000);
    w.audio.current_engine = &second;
    QVERIFY(signal.window(1024));
    QCOMPARE(taps(second), std::size_t{1});
    QCOMPARE(second.calls.back(), std::string("tap 0 7"));
    w.audio.current_engine = &first;

    // Another window takes the engine, then this one loads again.
    TestWindow other(w);
    QVERIFY(compile_with(other, compiled(), true));
    QCOMPARE(signal.empty_reason(), std::optional<std::string>(empty_text::kNotInEngine));
    QVERIFY(!signal.window(1024));
    const std::size_t before_back = taps(first);
    QVERIFY(compile_with(w, compiled(lab_timeline()), true));
    QVERIFY(signal.window(1024));
    QCOMPARE(taps(first), before_back + 1);

    // A new revision loaded while this window keeps the engine.
    w.model.sources().set_text("composition \"y\" {}\n", w.project().main_path());
    QVERIFY(compile_with(w, compiled(lab_timeline()), true));
    QVERIFY(signal.window(1024));
    QCOMPARE(taps(first), before_back + 2);
    QVERIFY(signal.window(1024));
    QCOMPARE(taps(first), before_back + 2);

    // A bus; an id that is no strip number and offline sources send nothing.
    signal.set_source(LabSource::bus(3));
    QCOMPARE(first.calls.back(), std::string("tap 1 3"));
    signal.set_source(LabSource::master());
    QCOMPARE(first.calls.back(), std::string("tap 2 0"));
    const std::size_t sent = taps(first);
    signal.set_source(LabSource::track(std::int64_t{1} << 40));
    QVERIFY(signal.window(1024));
    signal.set_source(LabSource::preview());
    QVERIFY(!signal.window(1024));
    QCOMPARE(taps(first), sent);
  }

  // Hold keeps the first window of each size until it is turned off, while
  // the engine plays on; it gives nothing once the source has nothing.
  void holdKeepsOneWindowPerSize() {
    TestWindow w;
    LabSignal signal(w.model);
    QVERIFY(compile_with(w, compiled(), true));
    record_tap(w.audio.engine_record, 10000);
    QSignalSpy held(&signal, &LabSignal::holdChanged);
    signal.set_hold(true);
    QCOMPARE(held.count(), 1);
    const auto small = signal.window(2048);
    const auto large = signal.window(4096);
    QVERIFY(small && large);

    record_tap(w.audio.engine_record, 20000);
    QCOMPARE(*signal.window(2048), *small);
    QCOMPARE(*signal.window(4096), *large);
    // A size first asked now is captured now.
    QCOMPARE(signal.window(1024)->stamp, std::uint64_t{20000});
    // Another source keeps what was held.
    signal.set_source(LabSource::track(1));
    QCOMPARE(*signal.window(2048), *small);

    signal.set_hold(false);
    QCOMPARE(signal.window(2048)->stamp, std::uint64_t{20000});

    signal.set_hold(true);
    QVERIFY(signal.window(2048));
    w.audio.lender().forget(w.model.transport());
    QVERIFY(!signal.window(2048));
  }

  void titlesAndEmptyReasonsFollowTheSource() {
    TestWindow w;
    LabSignal signal(w.model);
    struct Row {
      LabSource source;
      std::string title;
      std::optional<std::string_view> reason;
    };
    const std::vector<Row> before_compile{
        {LabSource::track(7), "Engine: track 7 (live)", empty_text::kNotInEngine},
        {LabSource::bus(3), "Engine: bus 3 (live)", empty_text::kNotInEngine},
        {LabSource::preview(), "Rendered master", empty_text::kCompileFirst},
        {LabSource::stem("drums"), "Rendered stem: drums", empty_text::kCompileFirst},
        {LabSource::file(), "Imported file", empty_text::kImportPrompt},
    };
    for (const Row& row : before_compile) {
      signal.set_source(row.source);
      QCOMPARE(signal.title(), row.title);
      QCOMPARE(signal.empty_reason(), std::optional<std::string>(*row.reason));
    }
    QVERIFY(compile_with(w, compiled(lab_timeline())));
    const std::vector<Row> after_compile{
        {LabSource::track(7), "Engine: track Lead (live)", empty_text::kNotInEngine},
        {LabSource::track(8), "Engine: track 8 (live)", empty_text::kNotInEngine},
        {LabSource::bus(3), "Engine: bus Hall (live)", empty_text::kNotInEngine},
        {LabSource::preview(), "Rendered master", empty_text::kRenderNotReady},
        {LabSource::stem("lead"), "Rendered stem: lead", empty_text::kRenderNotReady},
    };
    for (const Row& row : after_compile) {
      signal.set_source(row.source);
      QCOMPARE(signal.title(), row.title);
      QCOMPARE(signal.empty_reason(), std::optional<std::string>(*row.reason));
      QVERIFY(!signal.window(256));
    }
    // An offline source has the fallback rate until its audio exists.
    QCOMPARE(signal.sample_rate(), LabSignal::kFallbackRate);
  }

  // Offline windows end at the cursor within the file: 1024 frames of 48000
  // at 0, 0.5 and 10 s; a mono file on both sides; a short file padded at
  // its end.
  void importedFilesGiveOfflineWindows() {
    TempDir dir;
    TestWindow w;
    LabSignal signal(w.model);
    const auto stereo = ramp_file(dir, "ramp.wav", 48000);
    QVERIFY(!stereo.empty());
    QSignalSpy sources(&signal, &LabSignal::sourceChanged);
    QVERIFY(import_now(w, signal, stereo));
    QVERIFY(signal.source() == LabSource::file());
    QCOMPARE(sources.count(), 1);
    QCOMPARE(signal.title(), std::string("File: ramp.wav"));
    QCOMPARE(signal.sample_rate(), 48000.0);

    struct Row {
      double cursor;
      std::int64_t first;
    };
    for (const Row& row : {Row{0, 0}, Row{0.5, 22976}, Row{10, 46976}, Row{std::nan(""), 0}}) {
      signal.set_file_cursor(row.cursor);
      const auto window = signal.window(1024);
      QVERIFY(window);
      QCOMPARE(window->stamp, static_cast<std::uint64_t>(row.first));
      QCOMPARE(window->left.front(), frame_value(row.first));
      QCOMPARE(window->left.back(), frame_value(row.first + 1023));
      QCOMPARE(window->right.back(), -frame_value(row.first + 1023));
      QVERIFY(!window->is_live);
    }
    // Windows follow the file cursor, not the playhead.
    QCOMPARE(signal.cursor(), signal.file_cursor());

    const auto mono = ramp_file(dir, "mono.wav", 4800, false);
    QVERIFY(import_now(w, signal, mono));
    QCOMPARE(signal.file_cursor(), 0.0);
    const auto mono_window = signal.window(512);
    QVERIFY(mono_window);
    QCOMPARE(mono_window->left, mono_window->right);

    const auto short_file = ramp_file(dir, "short.wav", 100);
    QVERIFY(import_now(w, signal, short_file));
    const auto padded = signal.window(256);
    QVERIFY(padded);
    QCOMPARE(padded->stamp, std::uint64_t{0});
    QCOMPARE(padded->left[99], frame_value(99));
    QCOMPARE(padded->left[100], 0.0f);
    QCOMPARE(padded->right[255], 0.0f);
  }

  // A failed import keeps the source and the file held and records the
  // decoder's message, which the file source shows while no file is held;
  // the next import clears it.
  void aFailedImportKeepsTheSourceAndSaysWhy() {
    TempDir dir;
    TestWindow w;
    LabSignal signal(w.model);
    const auto not_audio = dir / "notes.wav";
    tonvel_project::testing::write_file(not_audio, "these are not samples");
    QVERIFY(!import_now(w, signal, not_audio));
    QVERIFY(signal.source() == LabSource::master());
    QVERIFY(signal.file() == nullptr);
    QVERIFY(signal.file_error().has_value());
    QVERIFY(!signal.file_error()->empty());
    signal.set_source(LabSource::file());
    QCOMPARE(signal.empty_reason(), signal.file_error());

    const auto good = ramp_file(dir, "good.wav", 4800);
    QVERIFY(import_now(w, signal, good));
    signal.set_file_cursor(0.05);
    signal.set_source(LabSource::master());
    QVERIFY(!import_now(w, signal, not_audio));
    QVERIFY(signal.source() == LabSource::master());
    QCOMPARE(signal.file()->path(), good.string());
    QCOMPARE(signal.file_cursor(), 0.05);

    const auto second = ramp_file(dir, "second.wav", 960);
    QVERIFY(import_now(w, signal, second));
    QCOMPARE(signal.file_error(), std::nullopt);
    QCOMPARE(signal.file_cursor(), 0.0);
    QCOMPARE(signal.file()->frames(), std::int64_t{960});
  }

  // The decoding runs on the executor: until it ends nothing changes but
  // the name of the file under way. A second import supersedes the first,
  // whose result is dropped.
  void anImportDecodesOffThisThreadAndTheLatestWins() {
    TempDir dir;
    TestWindow w;
    LabSignal signal(w.model);
    const auto first = ramp_file(dir, "first.wav", 4800);
    const auto second = ramp_file(dir, "second.wav", 960);
    QSignalSpy busy(&signal, &LabSignal::importingChanged);
    QSignalSpy files(&signal, &LabSignal::fileChanged);
    signal.import_file(first);
    QCOMPARE(signal.importing(), std::optional<std::filesystem::path>(first));
    QCOMPARE(busy.count(), 1);
    QCOMPARE(w.executor.pending(), std::size_t{1});
    QVERIFY(signal.file() == nullptr);
    QVERIFY(signal.source() == LabSource::master());

    signal.import_file(second);
    QCOMPARE(signal.importing(), std::optional<std::filesystem::path>(second));
    // Both decode; only the second's answer is taken.
    QVERIFY(w.executor.run_next() && w.executor.run_next());
    QTRY_VERIFY(!signal.importing());
    QCoreApplication::processEvents();
    QCOMPARE(files.count(), 1);
    QVERIFY(signal.file() != nullptr);
    QCOMPARE(signal.file()->path(), second.string());
    QVERIFY(signal.source() == LabSource::file());

    // A signal gone before its file is decoded takes no answer.
    {
      LabSignal brief(w.model);
      brief.import_file(first);
    }
    w.executor.run_all();
    QCoreApplication::processEvents();
  }
};

TONVEL_QT_TEST(LabSignalTest)
#include "lab_signal_test.moc"
