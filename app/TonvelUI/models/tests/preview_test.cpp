/*
 * Runs previews end to end against a real engine through EngineWindow. kStems is compiled, and
 * once kPreviewDelay passes on the manual clock the preview is rendered into the user's cache
 * folder, decoded and installed. Because the session answers calls in order, drain waits behind a
 * harmless MIDI export to be sure every earlier answer has reached the model. preview_installed
 * waits until the preview revision catches up with the compiled one. CacheHome points
 * XDG_CACHE_HOME elsewhere for a scope, so a render can be made to fail.
 */
#include <QSignalSpy>
#include <QTest>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>

#include "tonvel_ui/testing/model_test_support.hpp"
#include "tonvel_design/testing/qt_test_registry.hpp"
#include "engine_window.hpp"
#include "tonvel_project/testing/package_layout.hpp"
#include "tonvel_bridge/null_audio_output.hpp"
#include "tonvel_ui/models/audio_service.hpp"
#include "tonvel_ui/models/bridge_audio_host.hpp"
#include "tonvel_ui/models/preview_export.hpp"
#include "tonvel_ui/models/settings_store.hpp"
#include "tonvel_ui/models/source_edits.hpp"

using namespace tonvel_ui::models;
using namespace tonvel_ui::models::testing;
using tonvel_project::testing::TempDir;
using tonvel_project::testing::write_file;

namespace {

// Two tracks (one sending to the bus) and a bus: three stems beside the mix.
// Short, so that renders under the sanitizers stay quick.
const std::string kStems =
    "composition \"Stems\" {\n    bus hall {\n        gain -6dB\n    }\n"
    "    instrument lead: SynthLead {\n        send hall -9dB\n        play C4 duration 1/16\n    }\n"
    "    instrument bass: SynthLead {\n        play C2 duration 1/16\n    }\n}\n";

// Lets every call already queued on the model's session finish and its
// answer reach the model: an export, which changes no state, answers after
// all of them.
void drain(DocumentModel& model) {
  // The export file goes to its own temporary folder, which is removed when drain returns.
  TempDir dir;
  bool through = false;
  model.preview_export().export_file("midi", dir / "drain.mid", [&](const PreviewExport::ExportAnswer&) { through = true; });
  QVERIFY(wait_until([&] { return through; }));
}

bool preview_installed(const DocumentModel& model) {
  // wait_until returns false if the preview never reaches the compiled revision, as happens when
  // the preview was superseded or failed.
  return wait_until(
      [&] { return model.preview_export().preview_revision() == model.compile_cycle().compiled_revision(); });
}

// XDG_CACHE_HOME for one scope.
class CacheHome {
 public:
  // The old value is saved before it is overwritten, and the destructor writes it back.
  explicit CacheHome(const std::filesystem::path& path) : old_(std::getenv("XDG_CACHE_HOME")) {
    ::setenv("XDG_CACHE_HOME", path.c_str(), 1);
  }
  ~CacheHome() { ::setenv("XDG_CACHE_HOME", old_.c_str(), 1); }

 private:
  std::string old_;
};

}  // namespace

class PreviewTest : public QObject {
  Q_OBJECT

 private slots:
  void aCompileIsFollowedByOneQuietPreviewWithItsStems() {
    EngineWindow w;
    w.model.sources().set_text(kStems, "src/main.tonvel");
    // A successful compile schedules the preview but does not render it yet.
    QVERIFY(compile_and_wait(w.model));
    QVERIFY(w.preview.preview_pending());
    // Spied after the compile, so each spy counts only what the preview itself emits.
    QSignalSpy revisions(&w.preview, &PreviewExport::previewRevisionChanged);
    QSignalSpy previews(&w.preview, &PreviewExport::previewChanged);
    QSignalSpy stems(&w.preview, &PreviewExport::stemsChanged);

    // 0.01 s short of the delay, the preview is still pending and nothing is installed; the
    // revision is still -1.
    w.clock.advance(PreviewExport::kPreviewDelay - 0.01);
    QVERIFY(w.preview.preview_pending());
    QCOMPARE(w.preview.preview_revision(), std::int64_t{-1});

    w.clock.advance(0.01);
    QVERIFY(!w.preview.preview_pending());
    QVERIFY(preview_installed(w.model));
    // One install emits each of the three signals exactly once, and the quiet preview leaves
    // last_error and the run state untouched.
    QCOMPARE(revisions.count(), 1);
    QCOMPARE(previews.count(), 1);
    QCOMPARE(stems.count(), 1);
    QVERIFY(w.cycle.last_error() == std::nullopt);
    QVERIFY(w.cycle.run_state() == RunState::ready());

    const auto& mix = w.preview.preview();
    QVERIFY(mix != nullptr);
    QCOMPARE(mix->channels(), std::int64_t{2});
    QVERIFY(mix->frames() > 0);
    const std::filesystem::path file(mix->path());
    QCOMPARE(file.filename().string(), std::string("preview.wav"));
    // In the user's caches, in the folder of the document's project id.
    const auto& id = w.model.project().is_project() ? w.model.project().bundle().manifest.id : w.model.project().scratch_id();
    QCOMPARE(file.parent_path().filename().string(), id.text());
    QVERIFY(file.string().starts_with(std::getenv("XDG_CACHE_HOME")));

    std::vector<std::string> names;
    for (const auto& [name, audio] : w.preview.stems()) {
      names.push_back(name);
      QVERIFY(audio != nullptr);
      QCOMPARE(audio->frames(), mix->frames());
    }
    // The bus gets a stem beside the two instruments, and each stem has as many frames as the mix.
    // Iteration yields the names in alphabetical order.
    QCOMPARE(names, (std::vector<std::string>{"bass", "hall", "lead"}));
    QCOMPARE(std::filesystem::path(w.preview.stems().at("lead")->path()).filename().string(),
             std::string("preview - lead.wav"));
  }

  void typingThatCompilesWithinTheDelaySupersedesThePendingPreview() {
    EngineWindow w;
    w.model.sources().set_text(kStems, "src/main.tonvel");
    QVERIFY(compile_and_wait(w.model));
    // The edit 0.1 s after the first compile recompiles after kTypingDelay, which replaces the
    // preview that compile scheduled.
    w.clock.advance(0.1);
    w.model.sources().set_text(kStems + "// more\n", "src/main.tonvel");
    w.clock.advance(CompileCycle::kTypingDelay);
    QVERIFY(wait_until([&] { return w.cycle.compiled_revision() == w.model.project().revision(); }));
    const std::int64_t second = w.cycle.compiled_revision();

    // The first preview's time passes: it was replaced and renders nothing.
    w.clock.advance(PreviewExport::kPreviewDelay - 0.1 - CompileCycle::kTypingDelay + 0.01);
    QVERIFY(w.preview.preview_pending());
    drain(w.model);
    QCOMPARE(w.preview.preview_revision(), std::int64_t{-1});
    QVERIFY(w.preview.preview() == nullptr);

    QSignalSpy revisions(&w.preview, &PreviewExport::previewRevisionChanged);
    w.clock.advance(PreviewExport::kPreviewDelay);
    QVERIFY(preview_installed(w.model));
    QCOMPARE(w.preview.preview_revision(), second);
    QCOMPARE(revisions.count(), 1);
  }

  void aCompileLandingWhileThePreviewRendersDropsIt() {
    EngineWindow w;
    w.model.sources().set_text(kStems, "src/main.tonvel");
    QVERIFY(compile_and_wait(w.model));
    w.model.sources().set_text(kStems + "// more\n", "src/main.tonvel");
    // The compile is queued on the session first; the preview renders
    // behind it, and the compile's result replaces the preview.
    bool compiled = false;
    // Queued on the session before the delay fires, so the preview render runs behind this
    // compile, whose result then drops the preview.
    w.cycle.compile(false, [&](bool ok) { compiled = ok; });
    w.clock.advance(PreviewExport::kPreviewDelay);
    QVERIFY(wait_until([&] { return compiled; }));
    QVERIFY(w.preview.preview_pending());
    drain(w.model);
    QCOMPARE(w.preview.preview_revision(), std::int64_t{-1});

    // The compile just made schedules a preview of its own, which installs at the current
    // revision.
    w.clock.advance(PreviewExport::kPreviewDelay);
    QVERIFY(preview_installed(w.model));
    QCOMPARE(w.preview.preview_revision(), w.model.project().revision());
  }

  void aPreviewThatCannotBeMadeKeepsThePreviousOneQuietly() {
    EngineWindow w;
    w.model.sources().set_text(kStems, "src/main.tonvel");
    QVERIFY(compile_and_wait(w.model));
    w.clock.advance(PreviewExport::kPreviewDelay);
    QVERIFY(preview_installed(w.model));
    const std::int64_t first = w.preview.preview_revision();
    const auto mix = w.preview.preview();

    // A caches folder that cannot be made: the render fails.
    TempDir dir;
    // A plain file used as XDG_CACHE_HOME, so no cache folder can be created beneath it.
    write_file(dir / "file", "x");
    {
      CacheHome blocked(dir / "file");
      w.model.sources().set_text(kStems + "// more\n", "src/main.tonvel");
      // The compile runs while the cache home is blocked; the scope then restores the variable.
      QVERIFY(compile_and_wait(w.model));
    }
    w.clock.advance(PreviewExport::kPreviewDelay);
    drain(w.model);
    // The failed render keeps the earlier preview and its revision, without reporting an error or
    // changing the run state.
    QCOMPARE(w.preview.preview_revision(), first);
    QVERIFY(w.preview.preview() == mix);
    QVERIFY(w.cycle.last_error() == std::nullopt);
    QVERIFY(w.cycle.run_state() == RunState::ready());

    // Errors in the code: no preview is even scheduled.
    w.model.sources().set_text("composition \"x\" { play }\n", "src/main.tonvel");
    // Source with errors fails to compile, and no preview is scheduled.
    QVERIFY(!compile_and_wait(w.model));
    QVERIFY(!w.preview.preview_pending());
  }

  void anEmptyCompositionGetsNoPreviewAndCloseCancelsAPendingOne() {
    EngineWindow w;
    w.model.sources().set_text("composition \"Empty\" {\n}\n", "src/main.tonvel");
    QVERIFY(compile_and_wait(w.model));
    QVERIFY(w.cycle.timeline().has_value());
    // The empty composition compiles to a timeline of 0 s, which gets no preview.
    QCOMPARE(w.cycle.timeline()->duration_sec, 0.0);
    w.clock.advance(PreviewExport::kPreviewDelay);
    drain(w.model);
    QCOMPARE(w.preview.preview_revision(), std::int64_t{-1});

    w.model.sources().set_text(kStems, "src/main.tonvel");
    QVERIFY(compile_and_wait(w.model));
    QVERIFY(w.preview.preview_pending());
    // Closing cancels the pending preview at once, and no later tick renders it.
    w.model.close();
    QVERIFY(!w.preview.preview_pending());
    w.clock.advance(PreviewExport::kPreviewDelay);
    drain(w.model);
    QCOMPARE(w.preview.preview_revision(), std::int64_t{-1});
  }
};

TONVEL_QT_TEST(PreviewTest)
#include "preview_test.moc"
