// Windows over the library's own compiler sessions and the real audio host
// with the null output: the first compile of each window, the toolbar's
// Compile while playing, the Transport menu's play and pause, and which
// window's closing silences the shared engine.

#include <QAction>
#include <QTest>

#include "qt_test_registry.hpp"
#include "shell_fixture.hpp"
#include "tonvel_bridge/null_audio_output.hpp"
#include "tonvel_ui/models/audio_service.hpp"
#include "tonvel_ui/models/bridge_audio_host.hpp"
#include "tonvel_ui/models/compile_cycle.hpp"
#include "tonvel_ui/models/document_project.hpp"
#include "tonvel_ui/models/source_edits.hpp"
#include "tonvel_ui/models/transport.hpp"
#include "tonvel_ui/testing/model_test_support.hpp"
#include "tonvel_ui/views/toolbar_button.hpp"
#include "tonvel_ui/views/window_toolbar.hpp"

using namespace zuph;
using namespace zuph::testing;
using tonvel_ui::models::testing::wait_until;
using tonvel_ui::models::TransportState;

namespace {

struct BridgeShell {
  tonvel_ui::models::MemorySettings settings;
  tonvel_ui::models::AudioService audio{
      std::make_unique<tonvel_ui::models::BridgeAudioHost>(std::make_unique<tonvel_bridge::NullAudioOutput>()),
      settings};
  tonvel_ui::models::ManualScheduler clock;
  tonvel_ui::models::ThreadPoolExecutor executor;
  tonvel_ui::models::NotificationHub hub;
  FakeUi ui;
  std::unique_ptr<DocumentController> documents =
      std::make_unique<DocumentController>(tonvel_ui::views::ShellServices{audio, clock, executor, settings, hub, ui, {}});

  ~BridgeShell() { documents.reset(); }

  // A new window whose first compile has come back.
  DocumentWindow* compiled_window() {
    DocumentWindow* w = documents->new_document(true);
    Shell::settle(w);
    auto& cycle = w->root().model().compile_cycle();
    if (!wait_until([&] { return cycle.compiled_revision() == 0 && !cycle.compile_pending(); })) return nullptr;
    return w;
  }
};

bool playing_in_engine(tonvel_ui::models::AudioService& audio) {
  return wait_until([&] { return audio.engine().state() == TransportState::playing; });
}

}  // namespace

class ShellBridgeTest : public QObject {
  Q_OBJECT

 private slots:
  void eachWindowCompilesOnceOnOpeningWithoutTakingTheEngine() {
    BridgeShell shell;
    DocumentWindow* a = shell.compiled_window();
    QVERIFY(a);
    auto& first = a->root().model();
    QVERIFY(first.compile_cycle().last_compile_succeeded());
    QCOMPARE(first.transport().loaded_revision(), std::int64_t{-1});
    QTest::keyClick(a, Qt::Key_Return, Qt::ControlModifier);
    QVERIFY(wait_until([&] { return first.transport().is_playing(); }));
    QVERIFY(playing_in_engine(shell.audio));
    QCOMPARE(a->action("play")->text(), QString("Pause"));

    // A second window opens and compiles while the first one plays.
    DocumentWindow* b = shell.compiled_window();
    QVERIFY(b);
    auto& second = b->root().model();
    QVERIFY(second.compile_cycle().last_compile_succeeded());
    QCOMPARE(second.transport().loaded_revision(), std::int64_t{-1});
    QCOMPARE(shell.audio.owner(), &first);
    QVERIFY(first.transport().is_playing());

    // Ctrl+Return in the first window pauses it again.
    Shell::settle(a);
    QTest::keyClick(a, Qt::Key_Return, Qt::ControlModifier);
    QVERIFY(!first.transport().is_playing());
    QCOMPARE(a->action("play")->text(), QString("Play"));
    QVERIFY(wait_until([&] { return shell.audio.engine().state() == TransportState::paused; }));
  }

  void compileReloadsTheEngineOnlyWhilePlaying() {
    BridgeShell shell;
    DocumentWindow* w = shell.compiled_window();
    QVERIFY(w);
    auto& model = w->root().model();
    auto& cycle = model.compile_cycle();
    const std::string main = model.project().main_path();
    const std::string text = *model.project().text(main);

    // Stopped: Compile compiles the edit and loads nothing.
    model.sources().set_text(text + "\n", main);
    QTest::mouseClick(w->root().toolbar()->compile_button(), Qt::LeftButton);
    QVERIFY(wait_until([&] { return cycle.compiled_revision() == model.project().revision() && !cycle.compile_pending(); }));
    QCOMPARE(model.transport().loaded_revision(), std::int64_t{-1});

    // Playing: the compile of the next edit reloads the engine.
    model.transport().play();
    QVERIFY(wait_until([&] { return model.transport().is_playing(); }));
    cycle.set_live_reload(false);  // only the button's compile may load
    model.sources().set_text(text + "\n\n", main);
    const auto edited = model.project().revision();
    QTest::mouseClick(w->root().toolbar()->compile_button(), Qt::LeftButton);
    QVERIFY(wait_until([&] { return model.transport().loaded_revision() == edited; }));
    QVERIFY(model.transport().is_playing());
  }

  void closingThePlayingWindowSilencesTheEngineAndNoOtherDoes() {
    BridgeShell shell;
    DocumentWindow* playing = shell.compiled_window();
    DocumentWindow* quiet = shell.compiled_window();
    QVERIFY(playing && quiet);
    playing->root().model().transport().play();
    QVERIFY(playing_in_engine(shell.audio));
    QVERIFY(quiet->close());
    QCoreApplication::processEvents();
    QVERIFY(playing->root().model().transport().is_playing());
    QCOMPARE(shell.audio.engine().state(), TransportState::playing);
    QVERIFY(playing->close());
    QVERIFY(wait_until([&] { return shell.audio.engine().state() == TransportState::stopped; }));
    QCOMPARE(shell.audio.owner(), nullptr);
  }
};

TONVEL_QT_TEST(ShellBridgeTest)
#include "shell_bridge_test.moc"
