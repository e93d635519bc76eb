#include <QSignalSpy>
#include <QTest>
#include <QThreadPool>
#include <atomic>
#include <filesystem>
#include <fstream>
#include <future>
#include <thread>

#include "tonvel_ui/testing/model_test_support.hpp"
#include "tonvel_design/testing/qt_test_registry.hpp"
#include "tonvel_ui/models/source_edits.hpp"
#include "tonvel_project/testing/package_layout.hpp"
#include "tonvel_ui/models/preview_export.hpp"
#include "tonvel_ui/models/transport.hpp"

using namespace tonvel_ui::models;
using namespace tonvel_ui::models::testing;
using tonvel_project::testing::TempDir;
using tonvel_ui::core::Space;

namespace {

// Threads of this process other than those of Qt's shared pool, which
// stay idle a while after their work and belong to no window.
std::size_t own_thread_count() {
  std::size_t n = 0;
  for (const auto& entry : std::filesystem::directory_iterator("/proc/self/task")) {
    std::ifstream comm(entry.path() / "comm");
    std::string name;
    std::getline(comm, name);
    if (name != "Thread (pooled)") ++n;
  }
  return n;
}

}  // namespace

class DocumentModelTest : public QObject {
  Q_OBJECT

 private slots:
  void theWorkspaceSignalsOnlyAChange() {
    TestWindow w;
    QCOMPARE(w.model.space(), Space::code);
    QSignalSpy spaces(&w.model, &DocumentModel::spaceChanged);
    w.model.set_space(Space::studio);
    w.model.set_space(Space::studio);
    QCOMPARE(spaces.count(), 1);
    QCOMPARE(w.model.space(), Space::studio);
  }

  void theWindowsServicesAreReachable() {
    TestWindow w;
    // The status bar reads the audio service through the window's model.
    QCOMPARE(&w.model.audio(), static_cast<AudioPort*>(&w.audio));
    QCOMPARE(w.model.audio().output_description(), QString("Output idle"));
    w.audio.enabled = false;
    QCOMPARE(w.model.audio().output_description(), QString("Output disabled"));
    QCOMPARE(w.model.undo_manager(), &w.undo);
    QCOMPARE(&w.model.compiler(), static_cast<CompilerPort*>(w.compiler));
  }

  void closingStopsTheWorkAndLetsTheEngineGo() {
    TestWindow w;
    QVERIFY(compile_with(w, compiled(), true));
    auto render = std::make_shared<tonvel_bridge::RenderCancellation>();
    w.model.preview_export().render(tonvel_bridge::RenderOptions("/tmp/x.wav"), render, [](auto) {});
    w.model.sources().set_text("x\n", "src/main.tonvel");
    QVERIFY(w.model.compile_cycle().compile_pending());
    QVERIFY(w.model.preview_export().preview_pending());
    w.audio.engine_record.calls.clear();
    w.model.close();
    QVERIFY(render->is_cancelled());
    QVERIFY(!w.model.compile_cycle().compile_pending());
    QVERIFY(!w.model.preview_export().preview_pending());
    QCOMPARE(w.audio.lender().window(), nullptr);
    QCOMPARE(w.audio.engine_record.calls, (std::vector<std::string>{"stop", "all off"}));
    // No timer is left to fire.
    QCOMPARE(w.clock.pending(), std::size_t{0});
  }

  void aWindowGoesWithAnswersStillToComeAndNothingLandsAfter() {
    FakeAudio audio;
    ManualScheduler clock;
    TonvelDocument document;
    auto* compiler = new FakeCompiler;
    const std::shared_ptr<bool> gone = compiler->gone;
    bool answered = false;
    ManualExecutor executor;
    auto model = std::make_unique<DocumentModel>(
        document, DocumentModel::Services{audio, clock, executor, std::unique_ptr<CompilerPort>(compiler)});
    model->compile_cycle().compile(false);
    QVERIFY(compiler->answer_compile(compiled()));
    model->preview_export().export_file("midi", "/tmp/a.mid", [&](auto) { answered = true; });
    QCOMPARE(compiler->exports.size(), std::size_t{1});
    model.reset();
    // The session's port went with the model and took the answer with it.
    QVERIFY(*gone);
    QVERIFY(!answered);
  }

  void aWindowClosedDuringAnExportGoesAtOnceAndLeavesNoThreadBehind() {
    TempDir dir;
    const std::size_t before = own_thread_count();

    std::promise<void> gate;
    std::shared_future<void> opened = gate.get_future().share();
    std::atomic<bool> held{false};
    std::atomic<bool> waited_out{false};
    bool answered = false;
    {
      TonvelDocument document;
      FakeAudio audio;
      ManualScheduler clock;
      auto owned = std::make_unique<tonvel_bridge::CompilerSession>();
      tonvel_bridge::CompilerSession& session = *owned;
      ManualExecutor executor;
      DocumentModel model(document, {audio, clock, executor, library_compiler(std::move(owned))});
      QVERIFY(compile_and_wait(model));
      // The session's worker is held: the export queued behind the gate
      // waits, as the export of a long piece would. The gate gives up after
      // a minute only so that a window that waits for it fails this test
      // instead of hanging it.
      session.has_program([opened, &held, &waited_out](bool) {
        held = true;
        waited_out = opened.wait_for(std::chrono::minutes(1)) == std::future_status::timeout;
      });
      QVERIFY(wait_until([&] { return held.load(); }));
      model.preview_export().export_file("midi", (dir / "a.mid").string(), [&](auto) { answered = true; });
      model.close();
    }
    // The window went while the export still waited.
    QVERIFY(!waited_out);
    gate.set_value();
    // The export runs after the window went; its answer reaches nobody,
    // and every thread the window had comes to an end, the pooled work
    // that let its session go included.
    QVERIFY(wait_until([&] { return own_thread_count() == before; }));
    QThreadPool::globalInstance()->waitForDone();
    QCOMPARE(QThreadPool::globalInstance()->activeThreadCount(), 0);
    QVERIFY(!answered);
    QVERIFY(std::filesystem::exists(dir / "a.mid"));
  }
};

TONVEL_QT_TEST(DocumentModelTest)
#include "document_model_test.moc"
