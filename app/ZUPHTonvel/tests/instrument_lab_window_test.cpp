// The instrument lab as a document window shows it: opened by the window's
// own workspace picker, its browser, header, parameter rows, source panel
// and audition keyboard driven there, over the models' fake compiler
// sessions (the window's first, then the lab's refresh and live ones).

#include <QAbstractButton>
#include <QAccessible>
#include <QComboBox>
#include <QImage>
#include <QKeyEvent>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QScrollArea>
#include <QSignalSpy>
#include <QSpinBox>
#include <QSplitter>
#include <QTest>
#include <QToolButton>
#include <algorithm>
#include <optional>
#include <set>
#include <vector>

#include "tonvel_design/testing/qt_test_registry.hpp"
#include "shell_fixture.hpp"
#include "tonvel_bridge/lab.hpp"
#include "tonvel_design/core/tokens.hpp"
#include "tonvel_design/widgets/indicators.hpp"
#include "tonvel_design/widgets/paint.hpp"
#include "tonvel_testing/temp_dir.hpp"
#include "tonvel_ui/core/instrument_lab/audition_keyboard.hpp"
#include "tonvel_ui/core/instrument_lab/instrument_source.hpp"
#include "tonvel_ui/core/instrument_lab/lab_audition.hpp"
#include "tonvel_ui/models/document_model.hpp"
#include "tonvel_ui/models/document_project.hpp"
#include "tonvel_ui/models/instrument_lab/instrument_lab_model.hpp"
#include "tonvel_ui/views/instrument_lab/analysis_panel.hpp"
#include "tonvel_ui/views/instrument_lab/audition_keyboard_view.hpp"
#include "tonvel_ui/views/instrument_lab/ideal_string_view.hpp"
#include "tonvel_ui/views/instrument_lab/instrument_inspector.hpp"
#include "tonvel_ui/views/instrument_lab/instrument_lab_space.hpp"
#include "tonvel_ui/views/instrument_lab/instrument_source_panel.hpp"
#include "tonvel_ui/views/instrument_lab/list_field.hpp"
#include "tonvel_ui/views/instrument_lab/patch_editor_view.hpp"
#include "tonvel_ui/views/lab_text.hpp"
#include "tonvel_ui/views/param_rows.hpp"
#include "tonvel_ui/views/root_view.hpp"
#include "tonvel_ui/views/window_toolbar.hpp"
#include "zuph/document_window.hpp"

using namespace zuph;
using namespace zuph::testing;
using tonvel_ui::core::Space;
using tonvel_ui::models::InstrumentLabModel;
using tonvel_ui::views::AuditionKeyboardArea;
using tonvel_ui::views::InstrumentLabSpace;
using tonvel_ui::views::PatchEditorView;

namespace {

InstrumentLabSpace* open_instrument_lab(DocumentWindow* w) {
  return pick_workspace<InstrumentLabSpace>(w, Space::instrumentLab);
}

// The lab in a window of the size a new window takes.
InstrumentLabSpace* open_instrument_lab_at_default_size(DocumentWindow* w) {
  w->resize(DocumentWindow::kDefaultWidth, DocumentWindow::kDefaultHeight);
  return open_instrument_lab(w);
}

// Picks the engine of `model` in the lab's browser, as the composer clicks it.
void pick_engine(InstrumentLabSpace* space, const QString& model) {
  QListWidget* browser = space->browser();
  for (int i = 0; i < browser->count(); ++i) {
    if (browser->item(i)->data(Qt::UserRole).toString() == model)
      QTest::mouseClick(browser->viewport(), Qt::LeftButton, {}, browser->visualItemRect(browser->item(i)).center());
  }
}

std::set<std::int64_t> sounding_notes(const InstrumentLabModel& lab) {
  std::set<std::int64_t> out;
  for (const auto& [note, id] : lab.sounding()) out.insert(note);
  return out;
}

// Sends a key event as the platform does; whether the receiver took it.
bool send_key(QWidget* to, QEvent::Type type, Qt::Key key, const QString& text, bool repeat = false,
              Qt::KeyboardModifiers modifiers = Qt::NoModifier) {
  QKeyEvent event(type, key, modifiers, text, repeat);
  QApplication::sendEvent(to, &event);
  return event.isAccepted();
}

void send_mouse(QWidget* to, QEvent::Type type, QPointF at) {
  const Qt::MouseButton button = type == QEvent::MouseMove ? Qt::NoButton : Qt::LeftButton;
  const Qt::MouseButtons held = type == QEvent::MouseButtonRelease ? Qt::NoButton : Qt::LeftButton;
  QMouseEvent event(type, at, to->mapToGlobal(at), button, held, Qt::NoModifier);
  QApplication::sendEvent(to, &event);
}

// The program a compile of a patch draft gives back, as far as the patch
// editor reads it: a sawtooth through a low-pass filter under an envelope.
constexpr const char* kPatchProgram = R"({"tracks": [{"instrument": {"model": "patch", "patch": {
  "nodes": [{"name": "osc", "kind": "saw", "rate": "audio", "inputs": {"freq": {"from": "note", "value": "freq"}}},
            {"name": "amp", "kind": "adsr", "rate": "control", "inputs": {"attack": {"from": "const", "value": 0.005}}},
            {"name": "tone", "kind": "lowpass", "rate": "audio",
             "inputs": {"in": {"from": "node", "value": 0}, "cutoff": {"from": "const", "value": 1200}}}],
  "output": 2, "amp_envelope": 1}}}]})";

// Answers a patch draft's refresh on the lab's session: it compiles and
// its graph is read back.
bool answer_patch_refresh(tonvel_ui::models::testing::FakeCompiler* session) {
  return session->answer_compile(tonvel_ui::models::testing::compiled()) && session->answer_json(kPatchProgram);
}

// Whether every edit of the patch editor acts: Add Node, and each input of
// the node selected in the diagram.
bool patch_edits_enabled(PatchEditorView* editor, std::size_t node) {
  if (!editor->add_button()->isEnabled() || editor->node_boxes().size() <= node) return false;
  QTest::mouseClick(editor->node_boxes()[node], Qt::LeftButton);
  if (editor->port_rows().empty()) return false;
  for (auto* row : editor->port_rows()) {
    if (!row->isEnabled()) return false;
  }
  return true;
}

// Picks the patch engine and answers on the lab's session, `session` of
// the shell's compilers: the plucked string's refresh, started as the lab
// came on screen and stale by now, then the patch's own after the pause.
// The patch editor, or none when a step failed.
PatchEditorView* open_patch_editor(Shell& shell, InstrumentLabSpace* space, std::size_t session) {
  pick_engine(space, QStringLiteral("patch"));
  if (space->lab().draft().model != "patch") return nullptr;
  auto* lab_session = shell.compilers.at(session);
  if (!lab_session->answer_compile(tonvel_ui::models::testing::compiled())) return nullptr;
  shell.clock.advance(tonvel_ui::core::kLabRefreshDelaySec);
  if (!answer_patch_refresh(lab_session)) return nullptr;
  return space->inspector()->patch_editor();
}

// The lab of the shell's window at the size a new window takes, with the
// patch engine picked and its editor; no editor when a step failed.
struct PatchLab {
  InstrumentLabSpace* space = nullptr;
  PatchEditorView* editor = nullptr;
};
PatchLab open_patch_lab(Shell& shell) {
  DocumentWindow* w = shell.window();
  const std::size_t first_session = shell.compilers.size();
  InstrumentLabSpace* space = open_instrument_lab_at_default_size(w);
  return {space, space ? open_patch_editor(shell, space, first_session) : nullptr};
}

// The list field of a parameter among the inspector's rows.
tonvel_ui::views::ListField* list_row(tonvel_ui::views::InstrumentInspector* inspector, const QString& name) {
  for (QWidget* row : inspector->rows()) {
    auto* field = qobject_cast<tonvel_ui::views::ListField*>(row);
    if (field && QString::fromStdString(field->param().name) == name) return field;
  }
  return nullptr;
}

}  // namespace

class InstrumentLabWindowTest : public QObject {
  Q_OBJECT

 private slots:
  void theWindowOpensTheLabAndItsHeaderWorks() {
    Shell shell;
    DocumentWindow* w = shell.window();
    InstrumentLabSpace* space = open_instrument_lab(w);
    QVERIFY(space != nullptr);
    QCOMPARE(space->objectName(), QStringLiteral("workspace-instrumentLab"));
    InstrumentLabModel& lab = space->lab();
    QVERIFY(space->showing_engine());
    QCOMPARE(lab.draft().model, std::string("plucked_string"));
    // Coming on screen refreshed: the lab's session compiles the draft.
    QVERIFY(shell.compilers.size() >= 2);

    // The browser follows the draft and picking a row selects its engine.
    QListWidget* browser = space->browser();
    QCOMPARE(browser->objectName(), QStringLiteral("instrument-browser"));
    QCOMPARE(browser->currentItem()->data(Qt::UserRole).toString(), QStringLiteral("plucked_string"));
    pick_engine(space, QStringLiteral("patch"));
    QCOMPARE(lab.draft().model, std::string("patch"));
    QCOMPARE(shell.settings.value("instrumentLabModel")->toString(), QStringLiteral("patch"));
    QVERIFY(space->inspector()->patch_editor() != nullptr);

    // The name stores on every keystroke; the copy button follows the slot.
    auto* inspector = space->inspector();
    QCOMPARE(inspector->copy_button()->text(), QString::fromUtf8("Copy A \u2192 B"));
    inspector->name_field()->clear();
    QTest::keyClicks(inspector->name_field(), "Reed");
    QCOMPARE(lab.draft().name, std::string("Reed"));
    QTest::mouseClick(inspector->copy_button(), Qt::LeftButton);
    QCOMPARE(lab.drafts()[1].model, std::string("patch"));
    QTest::mouseClick(inspector->slot_button(1), Qt::LeftButton);
    QCOMPARE(lab.active(), 1);
    QCOMPARE(inspector->copy_button()->text(), QString::fromUtf8("Copy B \u2192 A"));
    QCOMPARE(inspector->name_field()->text(), QStringLiteral("LabInstrumentB"));
    QVERIFY(inspector->slot_button(1)->isChecked());

    // Leaving the workspace discards the lab and its notes.
    QTest::mouseClick(w->root().toolbar()->picker_option(static_cast<int>(Space::code)), Qt::LeftButton);
    QVERIFY(qobject_cast<InstrumentLabSpace*>(w->root().workspace()) == nullptr);
  }

  // A selected node's inputs fit the inspector however narrow the composer
  // drags it: the splitter stops where the inspector's column would need
  // more, so nothing of the patch editor or the source panel (Source, the
  // node's Remove, Open…) lies beyond the pane's right edge, where the
  // upright scroll would hide it.
  void aSelectedNodeFitsTheInspectorAtItsNarrowest() {
    Shell shell;
    const auto [space, editor] = open_patch_lab(shell);
    QVERIFY(editor != nullptr);
    QVERIFY(patch_edits_enabled(editor, 2));
    QVERIFY(!editor->port_rows().empty());
    QVERIFY(editor->remove_button() != nullptr);

    QScrollArea* scroll = nullptr;
    for (QWidget* up = editor->parentWidget(); up != nullptr && scroll == nullptr; up = up->parentWidget())
      scroll = qobject_cast<QScrollArea*>(up);
    QVERIFY(scroll != nullptr);
    auto* splitter = qobject_cast<QSplitter*>(space->inspector()->parentWidget());
    QVERIFY(splitter != nullptr);
    // Widest first (the analysis at its narrowest), then as narrow as the
    // inspector goes.
    const int room = splitter->width() - splitter->handleWidth();
    int widest = 0;
    for (const int width : {room - splitter->widget(1)->minimumWidth(), 0}) {
      splitter->setSizes({width, room - width});
      QCoreApplication::sendPostedEvents(nullptr, QEvent::LayoutRequest);
      QCoreApplication::processEvents();
      if (width > 0) {
        QCOMPARE(space->inspector()->width(), width);
        widest = width;
      } else {
        QVERIFY(space->inspector()->width() >= tonvel_ui::views::InstrumentInspector::kMinimumWidth);
        QVERIFY(space->inspector()->width() < widest);
      }
      const int shown = scroll->viewport()->width();
      QVERIFY2(scroll->widget()->width() <= shown,
               qPrintable(QStringLiteral("%1 pt of content in a %2 pt pane").arg(scroll->widget()->width()).arg(shown)));
      const auto right_edge = [&](QWidget* child) {
        return child->mapTo(scroll->viewport(), QPoint(child->width(), 0)).x();
      };
      QVERIFY(right_edge(editor->source_toggle()) <= shown);
      QVERIFY(right_edge(editor->remove_button()) <= shown);
      QVERIFY(right_edge(space->inspector()->source_panel()->open_button()) <= shown);
      for (auto* row : editor->port_rows()) QVERIFY(right_edge(row->constant_field()) <= shown);
    }
  }

  // The keyboard reaches the diagram's node boxes in the inspector's Tab
  // order, and Space on one selects its node, as a click does.
  void aNodeIsSelectedFromTheKeyboard() {
    Shell shell;
    PatchEditorView* editor = open_patch_lab(shell).editor;
    QVERIFY(editor != nullptr);
    QVERIFY(!editor->selected());
    // The boxes made for the graph show from the event queue.
    QCoreApplication::processEvents();
    const std::vector<QAbstractButton*>& boxes = editor->node_boxes();
    editor->source_toggle()->setFocus();
    QAbstractButton* reached = nullptr;
    for (int press = 0; press < 12 && reached == nullptr; ++press) {
      QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
      for (QAbstractButton* box : boxes)
        if (box->hasFocus()) reached = box;
    }
    QVERIFY(reached != nullptr);
    // The box shows that it has the focus: its ring in the accent colour.
    const QColor accent = tonvel_design::widgets::token_color(tonvel_design::core::ColorToken::accent, *reached);
    const QImage drawn = reached->grab().toImage();
    bool ringed = false;
    for (int y = 0; y < drawn.height() && !ringed; ++y)
      for (int x = 0; x < drawn.width() && !ringed; ++x) ringed = drawn.pixelColor(x, y).rgb() == accent.rgb();
    QVERIFY(ringed);
    QTest::keyClick(reached, Qt::Key_Space);
    const auto index = std::find(boxes.begin(), boxes.end(), reached) - boxes.begin();
    QCOMPARE(editor->selected(), std::optional<std::int64_t>(index));
    QVERIFY(!editor->port_rows().empty());
  }

  // A lab that comes back is as editable as it was: the patch drafted on
  // the first visit is edited, then the window goes to the wave lab and
  // back by its keys, and the new lab's diagram and inputs act.
  void thePatchEditorIsEditableOnASecondVisit() {
    Shell shell;
    DocumentWindow* w = shell.window();
    std::size_t first_session = shell.compilers.size();
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_5, Qt::ControlModifier);
    auto* space = qobject_cast<InstrumentLabSpace*>(w->root().workspace());
    QVERIFY(space != nullptr);
    PatchEditorView* editor = open_patch_editor(shell, space, first_session);
    QVERIFY(editor != nullptr);
    auto* session = shell.compilers.at(first_session);
    QVERIFY(patch_edits_enabled(editor, 2));

    // An edit of the filter's cutoff, typed and committed with Return.
    QLineEdit* cutoff = nullptr;
    for (auto* row : editor->port_rows()) {
      if (row->constant_field()->accessibleName() == QStringLiteral("Constant for cutoff"))
        cutoff = row->constant_field();
    }
    QVERIFY(cutoff != nullptr);
    cutoff->setFocus();
    cutoff->setText(QStringLiteral("900"));
    QTest::keyClick(cutoff, Qt::Key_Return);
    QVERIFY(space->lab().draft().graph != std::string(tonvel_ui::core::InstrumentSource::kDefaultPatchGraph));
    shell.clock.advance(tonvel_ui::core::kLabRefreshDelaySec);
    QVERIFY(answer_patch_refresh(session));
    QVERIFY(patch_edits_enabled(editor, 2));

    // Ctrl+4, then Ctrl+5, pressed wherever the focus is: the lab comes back.
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_4, Qt::ControlModifier);
    QVERIFY(w->root().model().space() == Space::waveLab);
    first_session = shell.compilers.size();
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_5, Qt::ControlModifier);
    space = qobject_cast<InstrumentLabSpace*>(w->root().workspace());
    QVERIFY(space != nullptr);
    QCOMPARE(space->lab().draft().model, std::string("patch"));
    QVERIFY(answer_patch_refresh(shell.compilers.at(first_session)));
    editor = space->inspector()->patch_editor();
    QVERIFY(editor != nullptr);
    QVERIFY(space->lab().patch());
    QVERIFY(patch_edits_enabled(editor, 2));
    QVERIFY(patch_edits_enabled(editor, 0));
  }

  // A lone file is named in the message as the user opened it; its text
  // still lives under the document's main path.
  void insertingNamesTheFileThatWasOpened() {
    tonvel_testing::TempDir dir("tonvel-lab-insert");
    const auto file = dir / "tune.tonvel";
    dir.write("tune.tonvel", "composition \"Tune\" {\n}\n");
    Shell shell;
    DocumentWindow* w = shell.open(file);
    QVERIFY(w != nullptr);
    const std::size_t session = shell.compilers.size();
    InstrumentLabSpace* space = open_instrument_lab(w);
    QVERIFY(space != nullptr);
    QVERIFY(shell.compilers.at(session)->answer_compile(tonvel_ui::models::testing::compiled()));
    auto* panel = space->inspector()->source_panel();
    QVERIFY(panel->insert_button()->isEnabled());
    QTest::mouseClick(panel->insert_button(), Qt::LeftButton);
    QCOMPARE(panel->message_label()->full_text(),
             QString::fromUtf8("Inserted LabInstrument into tune.tonvel. Use it with: instrument part: "
                               "LabInstrument { \u2026 }"));
    const auto& project = w->root().model().project();
    QVERIFY(project.text(project.main_path())->starts_with("instrument LabInstrument {"));
  }

  // The analysis panel's empty states as the composer meets them: nothing
  // to analyse while the draft does not compile, "Rendering…" while its
  // note renders, and for a note that renders silent no envelope and no
  // pitch.
  void theAnalysisPanelsEmptyStates() {
    Shell shell;
    DocumentWindow* w = shell.window();
    const std::size_t first_session = shell.compilers.size();
    InstrumentLabSpace* space = open_instrument_lab_at_default_size(w);
    QVERIFY(space != nullptr);
    InstrumentLabModel& lab = space->lab();
    tonvel_ui::views::AnalysisPanel* panel = space->analysis_panel();
    const auto shown = [panel] {
      auto* state = qobject_cast<tonvel_design::widgets::EmptyState*>(panel->body());
      return state ? state->title() : QString();
    };
    QCOMPARE(shown(), QStringLiteral("Nothing to analyse"));
    auto* session = shell.compilers.at(first_session);
    tonvel_bridge::TonvelDiagnostic problem;
    problem.code = "E0100";
    problem.severity = tonvel_bridge::DiagnosticSeverity::Error;
    QVERIFY(session->answer_compile(tonvel_ui::models::testing::with_errors({problem})));
    QCOMPARE(shown(), QStringLiteral("Nothing to analyse"));

    lab.refresh();
    QVERIFY(session->answer_compile(tonvel_ui::models::testing::compiled()));
    QCOMPARE(shown(), QString::fromUtf8("Rendering\u2026"));
    QVERIFY(!panel->busy_mark()->isHidden());

    // The note renders as 1.5 s of silence.
    const std::vector<float> silence(72000, 0.0f);
    QVERIFY(tonvel_bridge::TonvelLab::write_audio(session->render_options.back().path, silence, silence, 48000, 32,
                                                  true, false, true));
    tonvel_bridge::RenderResult rendered;
    rendered.ok = true;
    QVERIFY(session->answer_render(rendered));
    QCOMPARE(shell.executor.run_all(), std::size_t{1});
    QVERIFY(tonvel_ui::models::testing::wait_until([&] { return !lab.busy(); }));
    QVERIFY(lab.analysis());
    QVERIFY(panel->busy_mark()->isHidden());
    QTest::mouseClick(panel->tab_button(3), Qt::LeftButton);
    QCOMPARE(shown(), QStringLiteral("No envelope"));
    QTest::mouseClick(panel->tab_button(2), Qt::LeftButton);
    QCOMPARE(shown(), QStringLiteral("No pitch found"));
    // The spectrum of silence is a picture, not an empty state.
    QTest::mouseClick(panel->tab_button(1), Qt::LeftButton);
    QCOMPARE(shown(), QString());
  }

  // A parameter's help is read with its slider, which its name labels: the
  // control says what it sets, not the row around it.
  void aParametersHelpIsReadWithItsSlider() {
    Shell shell;
    DocumentWindow* w = shell.window();
    InstrumentLabSpace* space = open_instrument_lab(w);
    QVERIFY(space != nullptr);
    int sliders = 0;
    for (QWidget* row : space->inspector()->rows()) {
      auto* param = qobject_cast<tonvel_ui::views::ParamSlider*>(row);
      if (!param) continue;
      ++sliders;
      QAccessibleInterface* slider = QAccessible::queryAccessibleInterface(param->slider());
      const QString name = QString::fromStdString(param->param().name);
      QCOMPARE(slider->text(QAccessible::Name), name);
      const QString help = slider->text(QAccessible::Description);
      QVERIFY2(help.startsWith(QString::fromStdString(param->param().doc)), qPrintable(name));
      QVERIFY2(help.contains(QStringLiteral("Range ")), qPrintable(name));
      QVERIFY2(QAccessible::queryAccessibleInterface(param)->text(QAccessible::Description).isEmpty(), qPrintable(name));
      QCOMPARE(param->name_label()->buddy(), param->slider());
    }
    QVERIFY(sliders > 0);
  }

  void theListFieldCommitsOnReturnOnly() {
    Shell shell;
    DocumentWindow* w = shell.window();
    InstrumentLabSpace* space = open_instrument_lab(w);
    QVERIFY(space != nullptr);
    InstrumentLabModel& lab = space->lab();
    auto* field = list_row(space->inspector(), QStringLiteral("resonance.frequencies"));
    QVERIFY(field != nullptr);
    field->field()->setFocus();
    QTest::keyClicks(field->field(), "440,880;1320");
    // Typing and leaving the field commit nothing.
    space->inspector()->name_field()->setFocus();
    QVERIFY(!lab.draft().lists.contains("resonance.frequencies"));
    field->field()->setFocus();
    QTest::keyClick(field->field(), Qt::Key_Return);
    QCOMPARE(lab.draft().lists.at("resonance.frequencies"), (std::vector<double>{440, 880, 1320}));
    QCOMPARE(field->field()->text(), QStringLiteral("440, 880, 1320"));
    // Nothing usable clears the entry.
    field->field()->setText(QStringLiteral("abc"));
    QTest::keyClick(field->field(), Qt::Key_Return);
    QVERIFY(!lab.draft().lists.contains("resonance.frequencies"));

    // Garbage in a slider's neighbour, the ideal string's fields, changes
    // nothing stored.
    QTest::mouseClick(space->inspector()->string_toggle(), Qt::LeftButton);
    QLineEdit* length = space->inspector()->ideal_string()->field(0);
    QVERIFY(length->isVisible());
    length->setText(QStringLiteral("lots"));
    emit length->editingFinished();
    QVERIFY(!shell.settings.value("stringLength"));
    QCOMPARE(length->text(), QLocale().toString(0.65, 'g', 6));
  }

  void theSourcePanelWaitsForACompileAndSavesThroughTheDialog() {
    Shell shell;
    DocumentWindow* w = shell.documents->new_document(false);
    Shell::settle(w);
    InstrumentLabSpace* space = open_instrument_lab(w);
    QVERIFY(space != nullptr);
    InstrumentLabModel& lab = space->lab();
    auto* panel = space->inspector()->source_panel();
    QCOMPARE(panel->source_label()->objectName(), QStringLiteral("instrument-source"));
    QVERIFY(panel->source_label()->full_text().contains(QStringLiteral("instrument LabInstrument")));
    // Before the first compile answers, and after one that fails, Insert
    // and Save… stay off and Open… stays on.
    QVERIFY(!panel->insert_button()->isEnabled());
    QVERIFY(!panel->save_button()->isEnabled());
    QVERIFY(panel->open_button()->isEnabled());
    auto* refresh = shell.compilers.at(1);
    tonvel_bridge::TonvelDiagnostic problem;
    problem.code = "E0100";
    problem.message = "unknown <b>name</b>";
    problem.severity = tonvel_bridge::DiagnosticSeverity::Error;
    QVERIFY(refresh->answer_compile(tonvel_ui::models::testing::with_errors({problem})));
    QVERIFY(!lab.compiles());
    QVERIFY(!panel->save_button()->isEnabled());
    QCOMPARE(panel->status_label()->full_text(), QStringLiteral("does not compile"));
    QCOMPARE(panel->diagnostic_labels().size(), 1);
    QCOMPARE(panel->diagnostic_labels().front()->full_text(), QStringLiteral("E0100: unknown <b>name</b>"));
    QCOMPARE(panel->diagnostic_labels().front()->textFormat(), Qt::PlainText);

    lab.refresh();
    QVERIFY(refresh->answer_compile(tonvel_ui::models::testing::compiled()));
    QVERIFY(lab.compiles());
    QVERIFY(panel->insert_button()->isEnabled());
    QVERIFY(panel->save_button()->isEnabled());
    QCOMPARE(panel->status_label()->full_text(), QStringLiteral("compiles"));

    // A single-file document goes straight to the dialog, with the
    // draft's name made a file name; the chosen path is written.
    tonvel_testing::TempDir dir("tonvel-lab-save");
    shell.ui.save_answer = dir / "lute.tonvelinstrument";
    QTest::keyClicks(space->inspector()->name_field(), "!");
    QTest::mouseClick(panel->save_button(), Qt::LeftButton);
    QCOMPARE(shell.ui.suggested_names.back(), QStringLiteral("LabInstrument.tonvelinstrument"));
    QVERIFY(std::filesystem::exists(dir / "lute.tonvelinstrument"));
    QCOMPARE(panel->message_label()->full_text(), QStringLiteral("Saved lute.tonvelinstrument."));
    // A cancelled dialog writes nothing.
    shell.ui.save_answer.reset();
    std::filesystem::remove(dir / "lute.tonvelinstrument");
    QTest::mouseClick(panel->save_button(), Qt::LeftButton);
    QVERIFY(!std::filesystem::exists(dir / "lute.tonvelinstrument"));
  }

  void theKeyboardPlaysAndEndsItsOwnNotes() {
    Shell shell;
    DocumentWindow* w = shell.window();
    InstrumentLabSpace* space = open_instrument_lab(w);
    QVERIFY(space != nullptr);
    InstrumentLabModel& lab = space->lab();
    // Live notes wait for a draft that compiles.
    QVERIFY(shell.compilers.at(1)->answer_compile(tonvel_ui::models::testing::compiled()));
    AuditionKeyboardArea* keys = space->keyboard()->area();
    QCOMPARE(keys->focusPolicy(), Qt::StrongFocus);
    QCOMPARE(keys->accessibleName(), QStringLiteral("Audition keyboard"));
    QCOMPARE(QAccessible::queryAccessibleInterface(keys)->text(QAccessible::Value),
             QStringLiteral("octave 4; keys A W S E D F T G Y H U J K play C to C"));
    keys->setFocus();
    QVERIFY(keys->hasFocus());

    // Shift+A plays "a"; X11's repeat pairs change nothing; the release ends it.
    QVERIFY(send_key(keys, QEvent::KeyPress, Qt::Key_A, QStringLiteral("A"), false, Qt::ShiftModifier));
    QCOMPARE(sounding_notes(lab), (std::set<std::int64_t>{60}));
    QVERIFY(send_key(keys, QEvent::KeyRelease, Qt::Key_A, QStringLiteral("a"), true));
    QVERIFY(send_key(keys, QEvent::KeyPress, Qt::Key_A, QStringLiteral("a"), true));
    QCOMPARE(sounding_notes(lab), (std::set<std::int64_t>{60}));
    QVERIFY(send_key(keys, QEvent::KeyRelease, Qt::Key_A, QStringLiteral("a")));
    QVERIFY(lab.sounding().empty());
    QVERIFY(send_key(keys, QEvent::KeyPress, Qt::Key_K, QStringLiteral("k")));
    QCOMPARE(sounding_notes(lab), (std::set<std::int64_t>{72}));
    QVERIFY(send_key(keys, QEvent::KeyRelease, Qt::Key_K, QStringLiteral("k")));
    // An unmapped key passes on to the window's shortcuts.
    QVERIFY(!send_key(keys, QEvent::KeyPress, Qt::Key_Z, QStringLiteral("z")));
    QVERIFY(!send_key(keys, QEvent::KeyPress, Qt::Key_1, QStringLiteral("1")));
    QVERIFY(lab.sounding().empty());

    // A drag from C across D to E along the white keys' lower part.
    std::vector<std::set<std::int64_t>> heard;
    const QMetaObject::Connection listening =
        connect(&lab, &InstrumentLabModel::soundingChanged, this, [&] { heard.push_back(sounding_notes(lab)); });
    const double white = keys->width() / 14.0;
    const double low = keys->height() * 0.9;
    send_mouse(keys, QEvent::MouseButtonPress, {white * 0.5, low});
    send_mouse(keys, QEvent::MouseMove, {white * 0.7, low});
    send_mouse(keys, QEvent::MouseMove, {white * 1.5, low});
    send_mouse(keys, QEvent::MouseMove, {white * 2.5, low});
    send_mouse(keys, QEvent::MouseButtonRelease, {white * 2.5, low});
    disconnect(listening);
    QCOMPARE(heard, (std::vector<std::set<std::int64_t>>{{60}, {}, {62}, {}, {64}, {}}));
    QVERIFY(!keys->pointer_note());

    // Notes held when focus goes elsewhere end there: their releases would
    // never reach the keys.
    QVERIFY(send_key(keys, QEvent::KeyPress, Qt::Key_D, QStringLiteral("d")));
    send_mouse(keys, QEvent::MouseButtonPress, {white * 10.5, low});
    QCOMPARE(sounding_notes(lab), (std::set<std::int64_t>{64, 77}));
    space->inspector()->name_field()->setFocus();
    QVERIFY(!keys->hasFocus());
    QVERIFY(lab.sounding().empty());
    QVERIFY(!keys->pointer_note());

    // The octave stepper stores the octave the keys play.
    space->keyboard()->octave_stepper()->setValue(2);
    QCOMPARE(shell.settings.value("instrumentLabOctave")->toInt(), 2);
    keys->setFocus();
    QVERIFY(send_key(keys, QEvent::KeyPress, Qt::Key_A, QStringLiteral("a")));
    QCOMPARE(sounding_notes(lab), (std::set<std::int64_t>{36}));
  }
};

TONVEL_QT_TEST(InstrumentLabWindowTest)
#include "instrument_lab_window_test.moc"
