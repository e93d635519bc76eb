/*
 * Tests PreviewExport, which waits kPreviewDelay after each successful compile and then asks the
 * compiler for a preview render of the mix and one stem per track. It decodes the rendered files
 * off the main thread and installs them with a previewRevisionChanged signal. It also answers
 * explicit render and export requests. FakeCompiler holds every compile, render and export request
 * until the test answers it, and ManualScheduler moves time by hand. The executor is either a
 * ManualExecutor run on demand or a real ThreadPoolExecutor. The helpers write silent WAV files,
 * fake the library's render output with hard links, and wrap the decoder to observe which thread
 * decodes and how many decodes run at once.
 */
#include <QSignalSpy>
#include <QTest>
#include <QThread>
#include <atomic>
#include <condition_variable>
#include <future>
#include <mutex>

#include "tonvel_ui/testing/model_test_support.hpp"
#include "tonvel_design/testing/qt_test_registry.hpp"
#include "tonvel_project/testing/package_layout.hpp"
#include "tonvel_ui/testing/manual_executor.hpp"
#include "tonvel_ui/models/preview_export.hpp"
#include "tonvel_ui/models/source_edits.hpp"
#include "tonvel_ui/models/thread_pool_executor.hpp"
#include "tonvel_ui/models/transport.hpp"

using namespace tonvel_ui::models;
using namespace tonvel_ui::models::testing;
using tonvel_project::testing::TempDir;

namespace {

namespace tb = tonvel_bridge;

// A silent 16-bit PCM WAV file.
void write_silent_wav(const std::filesystem::path& path, double seconds, std::uint32_t rate, std::uint16_t channels) {
  // Frames truncate toward zero, and each frame holds 2 bytes per channel. Half a second at 8000
  // Hz in stereo gives 4000 frames and 16000 data bytes.
  const auto frames = static_cast<std::uint32_t>(seconds * rate);
  const std::uint32_t data = frames * channels * 2;
  std::string bytes;
  // Appends v as four little-endian bytes, as the WAV header requires.
  auto u32 = [&](std::uint32_t v) {
    for (int i = 0; i < 4; ++i) bytes += static_cast<char>((v >> (8 * i)) & 0xFF);
  };
  auto u16 = [&](std::uint16_t v) {
    bytes += static_cast<char>(v & 0xFF);
    bytes += static_cast<char>(v >> 8);
  };
  bytes += "RIFF";
  // The RIFF size counts everything after its own 8-byte header: the remaining 36 header bytes
  // plus the sample data.
  u32(36 + data);
  bytes += "WAVEfmt ";
  // A 16-byte fmt chunk with format tag 1 (PCM), followed by channels, sample rate, byte rate,
  // block align and bits per sample.
  u32(16);
  u16(1);
  u16(channels);
  u32(rate);
  u32(rate * channels * 2);
  u16(static_cast<std::uint16_t>(channels * 2));
  u16(16);
  bytes += "data";
  u32(data);
  // All-zero 16-bit samples are silence.
  bytes.append(data, '\0');
  tonvel_project::testing::write_file(path, bytes);
}

// Six tracks, one of them with a blank in its name.
tb::Timeline six_tracks(double duration) {
  tb::Timeline t = two_tracks(duration);
  // Adds four tracks with ids 2 through 5, named t2 to t4 and "string pad" for id 5, after the
  // tracks two_tracks already holds.
  for (std::int64_t id = 2; id < 6; ++id) {
    tb::TimelineTrack track;
    track.id = id;
    track.name = id == 5 ? "string pad" : "t" + std::to_string(id);
    t.tracks.push_back(track);
  }
  return t;
}

// What the library answers for a preview of `timeline` in `folder`: the mix
// and every stem, each written as a copy (a hard link) of `sample`.
CompilerPort::RenderAnswer rendered(const tb::Timeline& timeline, const std::filesystem::path& folder,
                                    const std::filesystem::path& sample) {
  std::vector<std::string> names;
  // Stem names follow the timeline's track order, and the mix comes first in the answer's file
  // list.
  for (const auto& track : timeline.tracks) names.push_back(track.name);
  const std::string mix = (folder / "preview.wav").string();
  // The library derives each stem's path from the mix path and the track names; the test relies on
  // it for file names such as "preview - string_pad.wav".
  auto stems = tb::stem_paths(mix, "wav", names);
  tb::RenderResult result;
  result.ok = true;
  std::filesystem::create_directories(folder);
  for (const std::string& path : [&] {
         std::vector<std::string> all{mix};
         all.insert(all.end(), stems->begin(), stems->end());
         return all;
       }()) {
    // std::filesystem::create_hard_link fails when the target exists, so any file left from an
    // earlier render is removed first. A link also avoids copying a three-minute file seven times.
    std::filesystem::remove(path);
    std::filesystem::create_hard_link(sample, path);
    tb::RenderedFile file;
    file.path = path;
    result.files.push_back(file);
  }
  return result;
}

// A watchdog on the main loop around the library's decoder: before each
// file it asks the main loop for a sign of life and waits for it. A main
// thread busy decoding could give none; a decode on the main thread itself
// is counted as such.
struct Watchdog {
  // Counters touched from pool threads and the main thread alike, hence atomics.
  std::atomic<int> decodes{0};
  std::atomic<int> answered{0};
  std::atomic<int> on_main_thread{0};

  AudioDecoder decoder() {
    return [this](const std::string& path) {
      ++decodes;
      if (QThread::currentThread() == QCoreApplication::instance()->thread()) {
        ++on_main_thread;
      } else {
        // Posts a queued call to the application object and waits for the main loop to run it. It
        // counts as answered only if the main loop was free while the decode ran.
        auto alive = std::make_shared<std::promise<void>>();
        std::future<void> sign = alive->get_future();
        QMetaObject::invokeMethod(QCoreApplication::instance(), [alive] { alive->set_value(); }, Qt::QueuedConnection);
        // Only a deadlock breaker: a free main loop answers at once.
        if (sign.wait_for(std::chrono::minutes(1)) == std::future_status::ready) ++answered;
      }
      // After the check, the real file is decoded.
      return tb::DecodedAudio::open(path);
    };
  }
};

struct PreviewWindow : TestWindow {
  // Bound to the model built by TestWindow, so it stays valid as long as the window does.
  PreviewExport& preview = model.preview_export();
  std::filesystem::path folder() const { return model.project().cache_directory(); }
};

// A window over the decoder a test gives, its clock and executor moved by
// hand, with half a second of silence to answer preview renders with.
struct DecodingWindow {
  // Declared before model, so the directory, fakes and executor are built before it and outlive it
  // on destruction.
  TempDir dir;
  TonvelDocument document;
  FakeAudio audio;
  ManualScheduler clock;
  ManualExecutor executor;
  // A raw pointer kept for the test's answers, while the model owns the compiler through the
  // unique_ptr passed in below.
  FakeCompiler* compiler = new FakeCompiler;
  DocumentModel model;

  explicit DecodingWindow(AudioDecoder decode)
      : model(document, {audio, clock, executor, std::unique_ptr<CompilerPort>(compiler), std::move(decode)}) {
    write_silent_wav(dir / "short.wav", 0.5, 8000, 2);
  }

  // Compiles, answers the preview render that follows the delay with copies
  // of the silence and runs the decoding it starts; whether both were
  // answered.
  bool render_preview() {
    // Compiles without the typing delay, answers with the default compiled result, then lets the
    // preview delay expire so that the render request is issued.
    model.compile_cycle().compile(false);
    if (!compiler->answer_compile(compiled())) return false;
    clock.advance(PreviewExport::kPreviewDelay);
    if (!compiler->answer_render(
            rendered(*model.compile_cycle().timeline(), model.project().cache_directory(), dir / "short.wav")))
      return false;
    // The ManualExecutor runs the decoding here, on the main thread. The posted events carry the
    // decoded result back to the model to be installed.
    executor.run_all();
    QCoreApplication::sendPostedEvents();
    return true;
  }
};

}  // namespace

class PreviewExportTest : public QObject {
  Q_OBJECT

 private slots:
  // Uses a real thread pool and the Watchdog decoder to show that decoding never blocks or
  // occupies the main loop.
  void aThreeMinutePreviewWithSixStemsIsDecodedWhileTheMainLoopRuns() {
    TempDir dir;
    write_silent_wav(dir / "three-minutes.wav", 180, 8000, 2);
    Watchdog watchdog;
    TonvelDocument document;
    FakeAudio audio;
    ManualScheduler clock;
    ThreadPoolExecutor executor;
    auto* compiler = new FakeCompiler;
    DocumentModel model(document, {audio, clock, executor, std::unique_ptr<CompilerPort>(compiler), watchdog.decoder()});
    const tb::Timeline timeline = six_tracks(180);
    model.compile_cycle().compile(false);
    QVERIFY(compiler->answer_compile(compiled(timeline)));
    // Spied before the delay, so any install, early or late, is counted.
    QSignalSpy installed(&model.preview_export(), &PreviewExport::previewRevisionChanged);

    clock.advance(PreviewExport::kPreviewDelay);
    QCOMPARE(compiler->count("render"), std::size_t{1});
    const tb::RenderOptions& options = compiler->render_options.back();
    // The preview asks for stems, 32-bit floating point, overwriting, and no dither.
    QVERIFY(options.stems && options.floating_point && options.overwrite && !options.dither);
    QCOMPARE(options.bit_depth, std::int64_t{32});
    const std::filesystem::path folder = model.project().cache_directory();
    QCOMPARE(options.path, (folder / "preview.wav").string());
    QVERIFY(compiler->answer_render(rendered(timeline, folder, dir / "three-minutes.wav")));
    // The answer returns at once: nothing is decoded on the main thread.
    QCOMPARE(installed.count(), 0);
    QVERIFY(wait_until([&] { return installed.count() == 1; }));
    QCOMPARE(watchdog.on_main_thread.load(), 0);
    // Seven decodes are the mix plus six stems, each run off the main thread, and each saw the
    // main loop answer.
    QCOMPARE(watchdog.decodes.load(), 7);
    QCOMPARE(watchdog.answered.load(), 7);

    const PreviewExport& p = model.preview_export();
    QCOMPARE(p.preview_revision(), model.compile_cycle().compiled_revision());
    // 180 s at 8000 Hz gives 1,440,000 frames.
    QCOMPARE(p.preview()->frames(), std::int64_t{180 * 8000});
    QCOMPARE(p.stems().size(), std::size_t{6});
    // Stored under the track's own name, found under the library's file
    // name for it.
    QVERIFY(p.stems().contains("string pad"));
    // The key keeps the blank in "string pad", while the library's file name for the stem has an
    // underscore.
    QCOMPARE(std::filesystem::path(p.stems().at("string pad")->path()).filename().string(),
             std::string("preview - string_pad.wav"));
  }

  void theFilesOfAPreviewDecodeSideBySide() {
    TempDir dir;
    write_silent_wav(dir / "short.wav", 0.5, 8000, 2);
    // Each decode waits until another one has begun; decoded one after the
    // other, none would ever see a second in flight.
    std::mutex lock;
    std::condition_variable changed;
    int in_flight = 0;
    int most = 0;
    AudioDecoder decode = [&](const std::string& path) {
      std::unique_lock<std::mutex> hold(lock);
      most = std::max(most, ++in_flight);
      changed.notify_all();
      // Only a deadlock breaker: side by side, the second arrives at once.
      changed.wait_for(hold, std::chrono::minutes(1), [&] { return most >= 2; });
      --in_flight;
      hold.unlock();
      return tb::DecodedAudio::open(path);
    };
    TonvelDocument document;
    FakeAudio audio;
    ManualScheduler clock;
    // Four pool threads, so several files of one preview can be in flight at once.
    ThreadPoolExecutor executor(4);
    auto* compiler = new FakeCompiler;
    DocumentModel model(document, {audio, clock, executor, std::unique_ptr<CompilerPort>(compiler), decode});
    const tb::Timeline timeline = six_tracks(1);
    model.compile_cycle().compile(false);
    QVERIFY(compiler->answer_compile(compiled(timeline)));
    QSignalSpy installed(&model.preview_export(), &PreviewExport::previewRevisionChanged);
    clock.advance(PreviewExport::kPreviewDelay);
    QVERIFY(compiler->answer_render(rendered(timeline, model.project().cache_directory(), dir / "short.wav")));
    QVERIFY(wait_until([&] { return installed.count() == 1; }));
    // A peak of at least two proves that two decodes of the same preview overlapped.
    QVERIFY(most >= 2);
    QCOMPARE(model.preview_export().stems().size(), std::size_t{6});
  }

  void aMixThatDoesNotDecodeShowsNothing() {
    int decodes = 0;
    // Only the mix fails to decode; the stems would still decode.
    AudioDecoder decode = [&](const std::string& path) -> DecodeAnswer {
      ++decodes;
      if (std::filesystem::path(path).filename() == "preview.wav") {
        return std::unexpected(tb::TonvelError::library("The audio file could not be read."));
      }
      return tb::DecodedAudio::open(path);
    };
    DecodingWindow w(decode);
    QVERIFY(w.render_preview());
    // The mix is decoded first; once it fails no stem is decoded.
    QCOMPARE(decodes, 1);
    QVERIFY(w.model.preview_export().preview() == nullptr);
    QCOMPARE(w.model.preview_export().preview_revision(), std::int64_t{-1});
  }

  void aSecondCompileWithinTheDelayReplacesTheFirstPreview() {
    PreviewWindow w;
    // compile_with compiles and answers the request, which schedules a preview kPreviewDelay
    // later.
    QVERIFY(compile_with(w));
    w.clock.advance(0.2);
    w.model.sources().set_text("x\n", "src/main.tonvel");
    QVERIFY(compile_with(w));
    QVERIFY(w.preview.preview_pending());
    // Measured from the second compile, the first preview's deadline passed 0.19 s ago without a
    // render. The second compile therefore replaced the pending preview, and only its own deadline
    // 0.01 s later issues one render.
    w.clock.advance(PreviewExport::kPreviewDelay - 0.01);
    QCOMPARE(w.compiler->count("render"), std::size_t{0});
    w.clock.advance(0.01);
    QCOMPARE(w.compiler->count("render"), std::size_t{1});
  }

  void onlyPiecesShorterThanTwentyMinutesGetAPreview() {
    struct Case {
      double duration;
      bool renders;
    };
    // The limit is exclusive. 1200 s, exactly twenty minutes, gets no preview, 1199.9 s does, and
    // an empty timeline of 0 s gets none.
    for (const Case c : {Case{1200, false}, Case{1199.9, true}, Case{0, false}}) {
      PreviewWindow w;
      QVERIFY(compile_with(w, compiled(two_tracks(c.duration))));
      w.clock.advance(PreviewExport::kPreviewDelay);
      QCOMPARE(w.compiler->count("render") == 1, c.renders);
    }
  }

  void aPreviewThatFailsOrIsOutrunKeepsThePreviousOne() {
    TempDir dir;
    write_silent_wav(dir / "short.wav", 0.5, 8000, 2);
    PreviewWindow w;
    QVERIFY(compile_with(w));
    w.clock.advance(PreviewExport::kPreviewDelay);
    QVERIFY(w.compiler->answer_render(rendered(*w.cycle().timeline(), w.folder(), dir / "short.wav")));
    w.executor.run_all();
    QCoreApplication::sendPostedEvents();
    QCOMPARE(w.preview.preview_revision(), w.cycle().compiled_revision());
    // The installed mix, kept so the test can check later that failed and late previews left this
    // same object in place.
    const auto first = w.preview.preview();

    // The render fails quietly.
    w.model.sources().set_text("a\n", "src/main.tonvel");
    QVERIFY(compile_with(w));
    w.clock.advance(PreviewExport::kPreviewDelay);
    tb::RenderResult failed;
    // A result with an error and no ok flag. It is dropped without reaching last_error or the run
    // state, as the checks at the end show.
    failed.error = "The render failed.";
    QVERIFY(w.compiler->answer_render(failed));
    // A compile lands while the next preview renders: that render's answer
    // comes too late and is dropped.
    w.model.sources().set_text("b\n", "src/main.tonvel");
    QVERIFY(compile_with(w));
    w.clock.advance(PreviewExport::kPreviewDelay);
    // This compile lands while the preview of "b" is still rendering. It cancels that render's
    // token, and the answer that arrives afterwards is ignored.
    w.model.sources().set_text("c\n", "src/main.tonvel");
    QVERIFY(compile_with(w));
    QVERIFY(w.compiler->render_cancels.back()->is_cancelled());
    QVERIFY(w.compiler->answer_render(rendered(*w.cycle().timeline(), w.folder(), dir / "short.wav")));
    w.executor.run_all();
    QCoreApplication::sendPostedEvents();
    QVERIFY(w.preview.preview() == first);
    QVERIFY(!w.cycle().last_error());
    QVERIFY(w.cycle().run_state() == RunState::ready());
  }

  void closingWhileThePreviewDecodesDropsIt() {
    // Set after the window is built, since the decoder is handed to the model's constructor.
    DocumentModel* closing = nullptr;
    int decodes = 0;
    // The window closes while the mix is being decoded.
    AudioDecoder decode = [&](const std::string& path) {
      // Closes the model from inside the first decode, which the ManualExecutor runs within
      // run_all.
      if (++decodes == 1) closing->close();
      return tb::DecodedAudio::open(path);
    };
    DecodingWindow w(decode);
    closing = &w.model;
    QVERIFY(w.render_preview());
    // The work stopped after the file it was decoding; nothing was shown.
    QCOMPARE(decodes, 1);
    QVERIFY(w.model.preview_export().preview() == nullptr);
    QCOMPARE(w.model.preview_export().preview_revision(), std::int64_t{-1});
  }

  void aRenderCompilesFirstAndRefusesCodeWithErrors() {
    PreviewWindow w;
    std::optional<PreviewExport::RenderAnswer> answer;
    // A render with no compiled program first compiles; no render request goes out until the
    // compile answers.
    w.preview.render(tb::RenderOptions("/tmp/mix.wav"), nullptr, [&](auto a) { answer = std::move(a); });
    QCOMPARE(w.compiler->count("render"), std::size_t{0});
    QVERIFY(w.compiler->answer_compile(with_errors({})));
    // A compile with errors ends the render with an error, not a result, and leaves the failed run
    // state from the compile.
    QVERIFY(answer && !answer->has_value());
    QCOMPARE(answer->error().description(), std::string("The composition has errors; fix them before rendering."));
    // The run state is what the compile left.
    QVERIFY(w.cycle().run_state() == RunState::failed());

    std::optional<PreviewExport::ExportAnswer> exported;
    w.preview.export_file("midi", "/tmp/a.mid", [&](auto a) { exported = std::move(a); });
    QVERIFY(w.compiler->answer_compile(with_errors({})));
    // Export follows the same rule, with its own wording.
    QCOMPARE(exported->error().description(), std::string("The composition has errors; fix them before exporting."));
  }

  void aRenderShowsItsProgressAndRestoresTheRunState() {
    struct Case {
      const char* name;
      bool failed_before;
      tb::RenderResult result;
      RunState after;
      std::optional<std::string> failure;
    };
    tb::RenderResult ok;
    ok.ok = true;
    tb::RenderResult cancelled;
    cancelled.cancelled = true;
    tb::RenderResult refused;
    refused.error = "disk full";
    tb::RenderResult silent_failure;
    // Cancelled counts as success with cancelled set. A result with neither ok nor error fails
    // with the fallback text. After the render, the run state returns to what it was, so a failed
    // state before stays failed.
    const Case cases[] = {
        {"ok", false, ok, RunState::ready(), std::nullopt},
        {"cancelled", false, cancelled, RunState::ready(), std::nullopt},
        {"ok after a failed state", true, ok, RunState::failed(), std::nullopt},
        {"refused", false, refused, RunState::ready(), "disk full"},
        {"failed without a text", false, silent_failure, RunState::ready(), "The render failed."},
    };
    for (const Case& c : cases) {
      PreviewWindow w;
      QVERIFY(compile_with(w));
      // Errors found at the compiled revision: failed, with the program
      // still current.
      if (c.failed_before) QVERIFY(!compile_with(w, with_errors({})));
      std::vector<double> progress;
      connect(&w.cycle(), &CompileCycle::runStateChanged, [&] {
        // Records the progress of each Rendering state: 0.0 when the render starts, then 0.5 from
        // the progress callback below.
        if (w.cycle().run_state().is(RunState::Kind::Rendering)) progress.push_back(w.cycle().run_state().progress);
      });
      std::optional<PreviewExport::RenderAnswer> answer;
      w.preview.render(tb::RenderOptions("/tmp/mix.wav"), nullptr, [&](auto a) { answer = std::move(a); });
      // Reports progress through the callback the model handed to the compiler with the render
      // request.
      w.compiler->render_progress.back()(0.5);
      QVERIFY(w.compiler->answer_render(c.result));
      QVERIFY2(answer.has_value(), c.name);
      QCOMPARE(progress, (std::vector<double>{0.0, 0.5}));
      QVERIFY2(w.cycle().run_state() == c.after, c.name);
      if (c.failure) {
        QVERIFY2(!answer->has_value(), c.name);
        QCOMPARE(answer->error().description(), *c.failure);
      } else {
        QVERIFY2(answer->has_value(), c.name);
        QCOMPARE((*answer)->cancelled, c.result.cancelled);
      }
    }
  }

  void anExportThatFailsSaysWhy() {
    // A library error text passes through unchanged; an export result without one fails with
    // "Export failed."
    for (const auto& [error, text] : {std::pair<std::optional<std::string>, std::string>{"no such format", "no such format"},
                                      std::pair<std::optional<std::string>, std::string>{std::nullopt, "Export failed."}}) {
      PreviewWindow w;
      QVERIFY(compile_with(w));
      std::optional<PreviewExport::ExportAnswer> answer;
      w.preview.export_file("midi", "/tmp/a.mid", [&](auto a) { answer = std::move(a); });
      // The request reaches the compiler as a single string of format and path.
      QCOMPARE(w.compiler->calls.back(), std::string("export midi /tmp/a.mid"));
      tb::ExportResult result;
      result.error = error;
      QVERIFY(w.compiler->answer_export(result));
      QCOMPARE(answer->error().description(), text);
    }
  }
};

TONVEL_QT_TEST(PreviewExportTest)
#include "preview_export_test.moc"
