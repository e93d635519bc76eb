#include <QSignalSpy>
#include <QTest>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>

#include "model_test_support.hpp"
#include "qt_test_registry.hpp"
#include "temp_dir.hpp"
#include "tonvel_bridge/null_audio_output.hpp"
#include "tonvel_ui/models/audio_service.hpp"
#include "tonvel_ui/models/bridge_audio_host.hpp"
#include "tonvel_ui/models/settings_store.hpp"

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

// A window over the bridge's real audio host and engine with the null
// output, and a clock moved by hand.
struct BridgeWindow {
  MemorySettings settings;
  AudioService service{std::make_unique<BridgeAudioHost>(std::make_unique<tonvel_bridge::NullAudioOutput>()),
                       settings};
  TonvelDocument document;
  ManualScheduler clock;
  DocumentModel model{document, service, clock};
};

// Lets every call already queued on the model's session finish and its
// answer reach the model: an export, which changes no state, answers after
// all of them.
void drain(DocumentModel& model) {
  TempDir dir;
  bool through = false;
  model.export_file("midi", dir / "drain.mid", [&](const DocumentModel::ExportAnswer&) { through = true; });
  QVERIFY(wait_until([&] { return through; }));
}

bool preview_installed(const DocumentModel& model) {
  return wait_until([&] { return model.preview_revision() == model.compiled_revision(); });
}

// XDG_CACHE_HOME for one scope.
class CacheHome {
 public:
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
    BridgeWindow w;
    w.model.set_text(kStems, "src/main.tonvel");
    QVERIFY(compile_and_wait(w.model));
    QVERIFY(w.model.preview_pending());
    QSignalSpy revisions(&w.model, &DocumentModel::previewRevisionChanged);
    QSignalSpy previews(&w.model, &DocumentModel::previewChanged);
    QSignalSpy stems(&w.model, &DocumentModel::stemsChanged);

    w.clock.advance(DocumentModel::kPreviewDelay - 0.01);
    QVERIFY(w.model.preview_pending());
    QCOMPARE(w.model.preview_revision(), std::int64_t{-1});

    w.clock.advance(0.01);
    QVERIFY(!w.model.preview_pending());
    QVERIFY(preview_installed(w.model));
    QCOMPARE(revisions.count(), 1);
    QCOMPARE(previews.count(), 1);
    QCOMPARE(stems.count(), 1);
    QVERIFY(w.model.last_error() == std::nullopt);
    QVERIFY(w.model.run_state() == RunState::ready());

    const auto& mix = w.model.preview();
    QVERIFY(mix != nullptr);
    QCOMPARE(mix->channels(), std::int64_t{2});
    QVERIFY(mix->frames() > 0);
    const std::filesystem::path file(mix->path());
    QCOMPARE(file.filename().string(), std::string("preview.wav"));
    // In the user's caches, in the folder of the document's project id.
    const auto& id = w.model.is_project() ? w.model.bundle().manifest.id : w.model.scratch_id();
    QCOMPARE(file.parent_path().filename().string(), id.text());
    QVERIFY(file.string().starts_with(std::getenv("XDG_CACHE_HOME")));

    std::vector<std::string> names;
    for (const auto& [name, audio] : w.model.stems()) {
      names.push_back(name);
      QVERIFY(audio != nullptr);
      QCOMPARE(audio->frames(), mix->frames());
    }
    QCOMPARE(names, (std::vector<std::string>{"bass", "hall", "lead"}));
    QCOMPARE(std::filesystem::path(w.model.stems().at("lead")->path()).filename().string(),
             std::string("preview - lead.wav"));
  }

  void typingThatCompilesWithinTheDelaySupersedesThePendingPreview() {
    BridgeWindow w;
    w.model.set_text(kStems, "src/main.tonvel");
    QVERIFY(compile_and_wait(w.model));
    w.clock.advance(0.1);
    w.model.set_text(kStems + "// more\n", "src/main.tonvel");
    w.clock.advance(DocumentModel::kTypingDelay);
    QVERIFY(wait_until([&] { return w.model.compiled_revision() == w.model.revision(); }));
    const std::int64_t second = w.model.compiled_revision();

    // The first preview's time passes: it was replaced and renders nothing.
    w.clock.advance(DocumentModel::kPreviewDelay - 0.1 - DocumentModel::kTypingDelay + 0.01);
    QVERIFY(w.model.preview_pending());
    drain(w.model);
    QCOMPARE(w.model.preview_revision(), std::int64_t{-1});
    QVERIFY(w.model.preview() == nullptr);

    QSignalSpy revisions(&w.model, &DocumentModel::previewRevisionChanged);
    w.clock.advance(DocumentModel::kPreviewDelay);
    QVERIFY(preview_installed(w.model));
    QCOMPARE(w.model.preview_revision(), second);
    QCOMPARE(revisions.count(), 1);
  }

  void aCompileLandingWhileThePreviewRendersDropsIt() {
    BridgeWindow w;
    w.model.set_text(kStems, "src/main.tonvel");
    QVERIFY(compile_and_wait(w.model));
    w.model.set_text(kStems + "// more\n", "src/main.tonvel");
    // The compile is queued on the session first; the preview renders
    // behind it, and the compile's result replaces the preview.
    bool compiled = false;
    w.model.compile(false, [&](bool ok) { compiled = ok; });
    w.clock.advance(DocumentModel::kPreviewDelay);
    QVERIFY(wait_until([&] { return compiled; }));
    QVERIFY(w.model.preview_pending());
    drain(w.model);
    QCOMPARE(w.model.preview_revision(), std::int64_t{-1});

    w.clock.advance(DocumentModel::kPreviewDelay);
    QVERIFY(preview_installed(w.model));
    QCOMPARE(w.model.preview_revision(), w.model.revision());
  }

  void aPreviewThatCannotBeMadeKeepsThePreviousOneQuietly() {
    BridgeWindow w;
    w.model.set_text(kStems, "src/main.tonvel");
    QVERIFY(compile_and_wait(w.model));
    w.clock.advance(DocumentModel::kPreviewDelay);
    QVERIFY(preview_installed(w.model));
    const std::int64_t first = w.model.preview_revision();
    const auto mix = w.model.preview();

    // A caches folder that cannot be made: the render fails.
    TempDir dir;
    write_file(dir / "file", "x");
    {
      CacheHome blocked(dir / "file");
      w.model.set_text(kStems + "// more\n", "src/main.tonvel");
      QVERIFY(compile_and_wait(w.model));
    }
    w.clock.advance(DocumentModel::kPreviewDelay);
    drain(w.model);
    QCOMPARE(w.model.preview_revision(), first);
    QVERIFY(w.model.preview() == mix);
    QVERIFY(w.model.last_error() == std::nullopt);
    QVERIFY(w.model.run_state() == RunState::ready());

    // Errors in the code: no preview is even scheduled.
    w.model.set_text("composition \"x\" { play }\n", "src/main.tonvel");
    QVERIFY(!compile_and_wait(w.model));
    QVERIFY(!w.model.preview_pending());
  }

  void anEmptyCompositionGetsNoPreviewAndCloseCancelsAPendingOne() {
    BridgeWindow w;
    w.model.set_text("composition \"Empty\" {\n}\n", "src/main.tonvel");
    QVERIFY(compile_and_wait(w.model));
    QVERIFY(w.model.timeline().has_value());
    QCOMPARE(w.model.timeline()->duration_sec, 0.0);
    w.clock.advance(DocumentModel::kPreviewDelay);
    drain(w.model);
    QCOMPARE(w.model.preview_revision(), std::int64_t{-1});

    w.model.set_text(kStems, "src/main.tonvel");
    QVERIFY(compile_and_wait(w.model));
    QVERIFY(w.model.preview_pending());
    w.model.close();
    QVERIFY(!w.model.preview_pending());
    w.clock.advance(DocumentModel::kPreviewDelay);
    drain(w.model);
    QCOMPARE(w.model.preview_revision(), std::int64_t{-1});
  }
};

TONVEL_QT_TEST(PreviewTest)
#include "preview_test.moc"
