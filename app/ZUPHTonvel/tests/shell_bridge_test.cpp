// Windows over the library's own compiler sessions and the real audio host
// with the null output: the first compile of each window, the toolbar's
// Compile while playing, the Transport menu's play and pause, Space in the
// studio, which window's closing silences the shared engine, and the files
// the exports write, read back by outside tools.

#include <QAction>
#include <QProcess>
#include <algorithm>
#include <QTest>
#include <fstream>

#include "tonvel_design/testing/qt_test_registry.hpp"
#include "shell_fixture.hpp"
#include "tonvel_testing/temp_dir.hpp"
#include "tonvel_bridge/null_audio_output.hpp"
#include "tonvel_ui/models/audio_service.hpp"
#include "tonvel_ui/models/bridge_audio_host.hpp"
#include "tonvel_ui/models/compile_cycle.hpp"
#include "tonvel_ui/models/document_project.hpp"
#include "tonvel_ui/models/source_edits.hpp"
#include "tonvel_ui/models/transport.hpp"
#include "tonvel_ui/core/run_state.hpp"
#include "tonvel_ui/testing/model_test_support.hpp"
#include "tonvel_ui/views/toolbar_button.hpp"
#include "tonvel_ui/views/window_toolbar.hpp"

using namespace zuph;
using namespace zuph::testing;
using tonvel_ui::models::testing::wait_until;
using tonvel_ui::models::TransportState;

namespace {

struct BridgeShell {
  BridgeShell() = default;
  // The null output consumes its buffers `speed` times faster than a device.
  explicit BridgeShell(double speed)
      : audio{std::make_unique<tonvel_ui::models::BridgeAudioHost>(std::make_unique<tonvel_bridge::NullAudioOutput>(
                  tonvel_bridge::NullAudioOutput::Device{.speed = speed})),
              settings} {}

  tonvel_ui::models::MemorySettings settings;
  tonvel_ui::models::AudioService audio{
      std::make_unique<tonvel_ui::models::BridgeAudioHost>(std::make_unique<tonvel_bridge::NullAudioOutput>()),
      settings};
  tonvel_ui::models::ManualScheduler clock;
  tonvel_ui::models::ThreadPoolExecutor executor;
  tonvel_ui::models::NotificationHub hub;
  FakeUi ui;
  std::unique_ptr<DocumentController> documents =
      std::make_unique<DocumentController>(tonvel_ui::views::ShellServices{
          audio, clock, executor, settings, hub, ui, [] { return tonvel_ui::models::testing::library_compiler(); }});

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

// The session works in order: once a compile asked after a request has
// come back, so has that request's answer.
bool after_the_sessions_work(DocumentWindow* w) {
  auto answered = std::make_shared<bool>(false);
  w->root().model().compile_cycle().compile(false, [answered](bool) { *answered = true; });
  return wait_until([&] { return *answered; });
}

// Runs an outside reader on a written file: its exit status and output.
std::pair<int, QString> read_with(const QString& program, const QStringList& args) {
  QProcess p;
  p.setProcessChannelMode(QProcess::MergedChannels);
  p.start(program, args);
  if (!p.waitForFinished(60000)) return {-1, QStringLiteral("did not finish")};
  return {p.exitStatus() == QProcess::NormalExit ? p.exitCode() : -1, QString::fromUtf8(p.readAll())};
}

// mido opens the file and counts its note-on messages.
constexpr const char* kMidoNotes =
    "import sys, mido\n"
    "f = mido.MidiFile(sys.argv[1])\n"
    "print(sum(1 for t in f.tracks for m in t if m.type == 'note_on' and m.velocity > 0))\n";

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
    QCOMPARE(shell.audio.lender().window(), &first);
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

  // With Loop off, playback stops by itself at the end of the piece once
  // its tail has rung out: the toolbar says Play again, the run state is
  // Ready, the position stays past the end, and the next play starts from
  // the top. With Loop on it plays round.
  void playbackStopsAtTheEndUnlessTheLoopIsOn() {
    BridgeShell shell(8.0);
    DocumentWindow* w = shell.compiled_window();
    QVERIFY(w);
    auto& model = w->root().model();
    auto& transport = model.transport();
    auto& cycle = model.compile_cycle();
    model.sources().replace_text(
        "import std.music\nimport std.instruments\n\ncomposition \"Short\" {\n    tempo 240bpm\n"
        "    instrument hit: Marimba {\n        play C5 duration 1/8\n    }\n}\n",
        model.project().main_path(), "Replace");
    const auto tick = [&] { shell.clock.advance(tonvel_ui::models::Transport::kTickInterval); };

    // The ticks follow the engine once it plays (it hears the command one
    // buffer later).
    QTest::keyClick(w, Qt::Key_Return, Qt::ControlModifier);
    QVERIFY(wait_until([&] { return transport.is_playing(); }));
    QVERIFY(playing_in_engine(shell.audio));
    QVERIFY(cycle.last_compile_succeeded());
    const double end = cycle.timeline()->duration_sec;
    QVERIFY(end > 0 && end < 1);
    QVERIFY(wait_until([&] {
      tick();
      return !transport.is_playing();
    }));
    QVERIFY(transport.position() >= end);
    QVERIFY(transport.position() < end + 30);
    QCOMPARE(w->action("play")->text(), QString("Play"));
    QVERIFY(cycle.run_state() == tonvel_ui::core::RunState::ready());
    QVERIFY(wait_until([&] { return shell.audio.engine().state() == TransportState::paused; }));
    // The engine stays where it stopped.
    tick();
    const double stopped_at = transport.position();
    const double engine_at = shell.audio.engine().position();
    for (int i = 0; i < 5; ++i) tick();
    QCOMPARE(transport.position(), stopped_at);
    QCOMPARE(shell.audio.engine().position(), engine_at);

    // The next play starts from the top, and ends again.
    QTest::keyClick(w, Qt::Key_Return, Qt::ControlModifier);
    QVERIFY(transport.is_playing());
    QVERIFY(playing_in_engine(shell.audio));
    QVERIFY(wait_until([&] {
      tick();
      return transport.position() < stopped_at;
    }));
    QVERIFY(wait_until([&] {
      tick();
      return !transport.is_playing();
    }));

    // The toolbar's Cycle (over the whole piece), from the start: it comes
    // round twice and still plays.
    w->action("cycle")->trigger();
    QVERIFY(model.project().studio().loop_enabled);
    w->action("start")->trigger();
    // The cycle changed the document: play compiles it first.
    QTest::keyClick(w, Qt::Key_Return, Qt::ControlModifier);
    QVERIFY(wait_until([&] { return transport.is_playing(); }));
    QVERIFY(playing_in_engine(shell.audio));
    for (int round = 0; round < 2; ++round) {
      double furthest = 0;
      QVERIFY(wait_until([&] {
        tick();
        furthest = std::max(furthest, transport.position());
        return transport.position() < furthest;
      }));
      QVERIFY(transport.is_playing());
    }
    QVERIFY(transport.is_playing());
    QVERIFY(w->action("play")->text() == QString("Pause"));
  }

  // Ctrl+3 shows the studio with the keys in it: Space plays and pauses,
  // also after a click on the picker.
  void spaceInTheStudioPlaysAndPauses() {
    BridgeShell shell;
    DocumentWindow* w = shell.compiled_window();
    QVERIFY(w);
    auto& transport = w->root().model().transport();
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_3, Qt::ControlModifier);
    QCOMPARE(w->root().model().space(), tonvel_ui::core::Space::studio);
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Space);
    QVERIFY(wait_until([&] { return transport.is_playing(); }));
    QVERIFY(playing_in_engine(shell.audio));
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Space);
    QVERIFY(!transport.is_playing());
    QVERIFY(w->root().model().space() == tonvel_ui::core::Space::studio);

    QTest::mouseClick(w->root().toolbar()->picker_option(1), Qt::LeftButton);
    QTest::mouseClick(w->root().toolbar()->picker_option(2), Qt::LeftButton);
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Space);
    QCOMPARE(w->root().model().space(), tonvel_ui::core::Space::studio);
    QVERIFY(wait_until([&] { return transport.is_playing(); }));
  }

  // The exports of the new project write files outside readers open; a
  // folder that cannot be written says so.
  void exportsWriteFilesOutsideReadersOpen() {
    tonvel_testing::TempDir dir;
    BridgeShell shell;
    DocumentWindow* w = shell.compiled_window();
    QVERIFY(w);
    const auto midi = dir.path() / "song.mid";
    shell.ui.save_answer = midi;
    w->action("export-midi")->trigger();
    QVERIFY(after_the_sessions_work(w));
    const auto [midi_status, notes] = read_with(QStringLiteral("/usr/bin/python3"),
                                                {QStringLiteral("-c"), kMidoNotes, QString::fromStdString(midi.string())});
    QVERIFY2(midi_status == 0, qPrintable(notes));
    QVERIFY2(notes.trimmed().toInt() > 0, qPrintable(notes));

    const auto xml = dir.path() / "song.musicxml";
    shell.ui.save_answer = xml;
    w->action("export-musicxml")->trigger();
    QVERIFY(after_the_sessions_work(w));
    const auto [xml_status, xml_out] =
        read_with(QStringLiteral("xmllint"), {"--noout", "--nonet", QString::fromStdString(xml.string())});
    QVERIFY2(xml_status == 0, qPrintable(xml_out));
    for (const auto& alert : shell.ui.alerts) QVERIFY2(alert.title != "The export failed", qPrintable(alert.text));

    // Under a plain file no folder can be made.
    std::ofstream(dir.path() / "plain") << "x";
    shell.ui.alerts.clear();
    for (const char* command : {"export-midi", "export-musicxml"}) {
      shell.ui.save_answer = dir.path() / "plain" / "song";
      w->action(command)->trigger();
      QVERIFY(after_the_sessions_work(w));
      QCOMPARE(shell.ui.alerts.size(), std::size_t{1});
      QCOMPARE(shell.ui.alerts.back().title, QString("The export failed"));
      QVERIFY(!shell.ui.alerts.back().text.isEmpty());
      shell.ui.alerts.clear();
    }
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
    QCOMPARE(shell.audio.lender().window(), nullptr);
  }
};

TONVEL_QT_TEST(ShellBridgeTest)
#include "shell_bridge_test.moc"
