/*
 * Runs the model's preview export against the real bridge, collecting each answer into an optional
 * that `wait_until` polls. A render compiles the source itself, writes a WAV with samples and
 * reports progress from 0. It then returns the compile cycle to ready. A render cancelled before
 * it starts still answers with a value that says it was cancelled. A path inside missing folders
 * is refused with an error. MIDI export replaces an existing file and refuses a source that does
 * not compile.
 */
#include <QSignalSpy>
#include <QTest>
#include <filesystem>

#include "tonvel_ui/testing/model_test_support.hpp"
#include "tonvel_design/testing/qt_test_registry.hpp"
#include "tonvel_project/testing/package_layout.hpp"
#include "tonvel_ui/testing/manual_scheduler.hpp"
#include "tonvel_ui/models/preview_export.hpp"
#include "tonvel_ui/models/source_edits.hpp"
#include "tonvel_ui/models/tonvel_document.hpp"

using namespace tonvel_ui::models;
using namespace tonvel_ui::models::testing;
using tonvel_project::testing::TempDir;
using tonvel_project::testing::read_file;
using tonvel_project::testing::write_file;

namespace {

// A short piece, so that renders under the sanitizers stay quick.
const std::string kShort =
    "import std.instruments\n\ncomposition \"Short\" {\n    instrument a: GrandPiano {\n"
    "        play C4 duration 1/16\n    }\n}\n";

}  // namespace

class RenderExportTest : public QObject {
  Q_OBJECT

 private slots:
  // No compile runs before the render; the render has to compile `kShort` itself.
  void renderCompilesFirstWritesTheFileAndReportsProgress() {
    TempDir dir;
    BridgeWindow window;
    DocumentModel& model = window.model;
    model.sources().set_text(kShort, "src/main.tonvel");
    std::vector<double> progress;
    connect(&model.compile_cycle(), &CompileCycle::runStateChanged, [&] {
      const RunState& state = model.compile_cycle().run_state();
      // Only states of the Rendering kind are recorded, so `progress` holds just the render's own
      // steps.
      if (state.is(RunState::Kind::Rendering)) progress.push_back(state.progress);
    });
    tonvel_bridge::RenderOptions options((dir / "mix.wav").string());
    std::optional<PreviewExport::RenderAnswer> answer;
    model.preview_export().render(options, std::make_shared<tonvel_bridge::RenderCancellation>(),
                 [&](PreviewExport::RenderAnswer a) { answer = std::move(a); });
    QVERIFY(wait_until([&] { return answer.has_value(); }));
    QVERIFY2(answer->has_value(), answer->has_value() ? "" : answer->error().description().c_str());
    QVERIFY((*answer)->ok);
    // A RIFF/WAVE header is 44 bytes, so anything larger means that samples were written.
    QVERIFY(std::filesystem::file_size(dir / "mix.wav") > 44);
    QVERIFY(!progress.empty());
    QCOMPARE(progress.front(), 0.0);
    // Once the answer arrives, the cycle has left its rendering state and is back to ready.
    QVERIFY(model.compile_cycle().run_state() == RunState::ready());
  }

  void aCancelledRenderIsASuccessThatSaysSo() {
    TempDir dir;
    BridgeWindow window;
    DocumentModel& model = window.model;
    model.sources().set_text(kShort, "src/main.tonvel");
    QVERIFY(compile_and_wait(model));
    auto cancel = std::make_shared<tonvel_bridge::RenderCancellation>();
    // The flag is set before `render` is even called; the answer is still a value rather than an
    // error, with `cancelled` set.
    cancel->cancel();
    std::optional<PreviewExport::RenderAnswer> answer;
    model.preview_export().render(tonvel_bridge::RenderOptions((dir / "mix.wav").string()), cancel,
                 [&](PreviewExport::RenderAnswer a) { answer = std::move(a); });
    QVERIFY(wait_until([&] { return answer.has_value(); }));
    QVERIFY(answer->has_value());
    QVERIFY((*answer)->cancelled);
    QVERIFY(model.compile_cycle().run_state() == RunState::ready());
  }

  void aRenderTheLibraryRefusesIsAFailure() {
    TempDir dir;
    BridgeWindow window;
    DocumentModel& model = window.model;
    QVERIFY(compile_and_wait(model));
    // The folders do not exist and nothing creates them, so the library refuses the path; a null
    // cancellation is accepted.
    tonvel_bridge::RenderOptions options((dir / "no/such/folder/mix.wav").string());
    std::optional<PreviewExport::RenderAnswer> answer;
    model.preview_export().render(options, nullptr, [&](PreviewExport::RenderAnswer a) { answer = std::move(a); });
    QVERIFY(wait_until([&] { return answer.has_value(); }));
    QVERIFY(!answer->has_value());
    QVERIFY(!answer->error().description().empty());
  }

  void exportReplacesAFileAndRefusesBrokenCode() {
    TempDir dir;
    BridgeWindow window;
    DocumentModel& model = window.model;
    // The file already exists with other bytes; the export must replace them.
    write_file(dir / "song.mid", "old");
    std::optional<PreviewExport::ExportAnswer> answer;
    model.preview_export().export_file("midi", dir / "song.mid", [&](PreviewExport::ExportAnswer a) { answer = std::move(a); });
    QVERIFY(wait_until([&] { return answer.has_value(); }));
    QVERIFY(answer->has_value());
    // "MThd" opens every standard MIDI file, so the old contents are gone.
    QVERIFY(read_file(dir / "song.mid").starts_with("MThd"));

    // The compiler rejects this source, so the export is refused with the fixed message below
    // rather than the compiler's text.
    model.sources().set_text("composition \"x\" { play }\n", "src/main.tonvel");
    answer.reset();
    model.preview_export().export_file("midi", dir / "song2.mid", [&](PreviewExport::ExportAnswer a) { answer = std::move(a); });
    QVERIFY(wait_until([&] { return answer.has_value(); }));
    QVERIFY(!answer->has_value());
    QCOMPARE(answer->error().description(), std::string("The composition has errors; fix them before exporting."));
  }
};

TONVEL_QT_TEST(RenderExportTest)
#include "render_export_test.moc"
