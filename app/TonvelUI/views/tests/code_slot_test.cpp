// The code workspace's editor over a real document model and compiler
// session: typing reaches the model and its compile, the model's own
// replacements, diagnostics and reveals reach the editor, and completions
// come from the model's session without blocking the window.

#include <QAbstractItemView>
#include <QCompleter>
#include <QMainWindow>
#include <QTest>

#include "tonvel_design/testing/qt_test_registry.hpp"
#include "tonvel_bridge/null_audio_output.hpp"
#include "tonvel_ui/models/audio_service.hpp"
#include "tonvel_ui/models/bridge_audio_host.hpp"
#include "tonvel_ui/models/compile_cycle.hpp"
#include "tonvel_ui/models/document_model.hpp"
#include "tonvel_ui/models/document_project.hpp"
#include "tonvel_ui/models/source_edits.hpp"
#include "tonvel_ui/testing/library_compiler.hpp"
#include "tonvel_ui/testing/manual_executor.hpp"
#include "tonvel_ui/testing/manual_scheduler.hpp"
#include "tonvel_ui/models/settings_store.hpp"
#include "tonvel_ui/models/undo_manager.hpp"
#include "tonvel_ui/views/code/code_slot.hpp"

using namespace tonvel_ui;
using namespace tonvel_ui::views;

namespace {

const std::string kSource = "tonvel 0.1\nimport std.music\npattern p(root) {\n    pl\n}\n";

// A window's model over a scratch source, without sound, and the slot's
// editor in a window of its own.
struct SlotRig {
  SlotRig()
      : audio(make_audio(settings)), model(kSource, {*audio, clock, executor, models::testing::library_compiler()}) {
    model.set_undo_manager(&undo);
    editor = new CodeEditor(clock);
    editor->set_undo_manager(&undo);
    slot = new CodeSlot(model, *editor);
    window.setCentralWidget(editor);
    window.resize(640, 400);
  }
  ~SlotRig() { model.close(); }

  static std::unique_ptr<models::AudioService> make_audio(models::MemorySettings& settings) {
    settings.values["TonvelNoAudio"] = QString("YES");
    return std::make_unique<models::AudioService>(
        std::make_unique<models::BridgeAudioHost>(std::make_unique<tonvel_bridge::NullAudioOutput>()), settings);
  }

  void show() {
    window.show();
    QApplication::setActiveWindow(&window);
    QVERIFY(QTest::qWaitForWindowActive(&window));
    editor->setFocus();
  }
  void place_caret(int position) {
    QTextCursor c = editor->textCursor();
    c.setPosition(position);
    editor->setTextCursor(c);
  }

  models::MemorySettings settings;
  models::ManualScheduler clock;
  models::ManualExecutor executor;
  models::UndoManager undo;
  std::unique_ptr<models::AudioService> audio;
  models::DocumentModel model;
  QMainWindow window;
  CodeEditor* editor;
  CodeSlot* slot;
};

}  // namespace

class CodeSlotTest : public QObject {
  Q_OBJECT

 private slots:
  void typingCompilesAndDiagnosticsComeBack() {
    SlotRig rig;
    rig.show();
    const std::string path = rig.model.sources().selected_source();
    QCOMPARE(rig.editor->text(), kSource);
    QCOMPARE(rig.model.project().revision(), std::int64_t{0});

    rig.place_caret(0);
    QTest::keyClicks(rig.editor, "}}");
    QCOMPARE(*rig.model.project().text(path), "}}" + kSource);
    QCOMPARE(rig.model.project().revision(), std::int64_t{2});
    QVERIFY(rig.model.compile_cycle().compile_pending());
    QCOMPARE(rig.model.sources().cursor_offset(), std::int64_t{2});

    // The compile after the pause finds the stray braces; the editor
    // underlines them and keeps the typed text.
    rig.clock.advance(models::CompileCycle::kTypingDelay);
    QTRY_VERIFY(!rig.model.compile_cycle().diagnostics().empty());
    QVERIFY(!rig.editor->diagnostic_marks().empty());
    QCOMPARE(rig.editor->text(), "}}" + kSource);

    // Undo goes through the window's history back to the loaded text.
    while (rig.undo.can_undo()) rig.undo.undo();
    QCOMPARE(*rig.model.project().text(path), kSource);
    QCOMPARE(rig.editor->text(), kSource);
  }

  void ctrlZUndoesAFixAndTheTypingAfterItInTimeOrder() {
    SlotRig rig;
    rig.show();
    const std::string path = rig.model.sources().selected_source();
    const std::size_t pl = kSource.find("pl\n");
    rig.model.sources().apply({"Use play", static_cast<std::int64_t>(pl), static_cast<std::int64_t>(pl + 2), "play"}, path);
    const std::string fixed = kSource.substr(0, pl) + "play" + kSource.substr(pl + 2);
    QCOMPARE(rig.editor->text(), fixed);

    rig.place_caret(static_cast<int>(pl + 4));
    QTest::keyClicks(rig.editor, " root");
    QCOMPARE(*rig.model.project().text(path), kSource.substr(0, pl) + "play root" + kSource.substr(pl + 2));

    QTest::keyClick(rig.editor, Qt::Key_Z, Qt::ControlModifier);
    QCOMPARE(*rig.model.project().text(path), fixed);
    QTest::keyClick(rig.editor, Qt::Key_Z, Qt::ControlModifier);
    QCOMPARE(*rig.model.project().text(path), kSource);
    QCOMPARE(rig.editor->text(), kSource);
    QVERIFY(!rig.undo.can_undo());
  }

  void replacementsAndRevealsReachTheEditor() {
    SlotRig rig;
    rig.show();
    const std::string path = rig.model.sources().selected_source();
    rig.model.sources().replace_text("tonvel 0.1\nlet tempo = 120\n", path, "Replace");
    QCOMPARE(rig.editor->text(), std::string("tonvel 0.1\nlet tempo = 120\n"));
    QCOMPARE(rig.model.project().revision(), std::int64_t{1});  // the load reported nothing back

    rig.model.sources().reveal(path, 15, 20);
    const QTextCursor c = rig.editor->textCursor();
    QCOMPARE(c.selectionStart(), 15);
    QCOMPARE(c.selectionEnd(), 20);
    QCOMPARE(rig.model.project().revision(), std::int64_t{1});
  }

  void completionsComeFromTheModelsSession() {
    SlotRig rig;
    rig.show();
    rig.place_caret(52);  // after "pl"
    QTest::keyClick(rig.editor, Qt::Key_Escape);
    QTRY_VERIFY(rig.editor->completer().popup()->isVisible());
    QVERIFY(rig.editor->completion_strings().contains("play"));
    QTest::keyClick(rig.editor->completer().popup(), Qt::Key_Escape);
    QCOMPARE(rig.editor->text(), kSource);
  }

  void aLateAnswerAfterTheEditorWentIsDropped() {
    SlotRig rig;
    rig.show();
    rig.place_caret(52);
    QTest::keyClick(rig.editor, Qt::Key_Escape);
    // The window closes before the session answers: nothing reaches the
    // editor that is gone, and nothing crashes.
    delete rig.editor;
    QTest::qWait(0);
  }
};

TONVEL_QT_TEST(CodeSlotTest)
#include "code_slot_test.moc"
