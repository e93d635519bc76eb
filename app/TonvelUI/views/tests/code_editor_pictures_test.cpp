// Renders the code editor in both appearances, each with both syntax
// themes side by side, into PNG files in the build folder for a person to
// look at: engine colours, diagnostics' underlines and gutter dots, and the
// caret's line brightened in the gutter.

#include <QDir>
#include <QHBoxLayout>
#include <QTest>
#include <memory>

#include "code_editor_support.hpp"
#include "tonvel_design/testing/qt_test_registry.hpp"
#include "tonvel_design/core/tokens.hpp"
#include "tonvel_design/widgets/paint.hpp"
#include "tonvel_ui/core/code/gutter.hpp"
#include "tonvel_ui/testing/picture_window.hpp"
#include "tonvel_ui/testing/pictures.hpp"
#include "tonvel_ui/views/code/line_gutter.hpp"

using namespace tonvel_ui;
using namespace tonvel_ui::views;
namespace design = tonvel_design::core;

namespace {

// "roott" appears only in the fourth play line, so the error diagnostic can find it there.
constexpr const char* kPictureSource =
    "tonvel 0.1\n"
    "\n"
    "import std.music\n"
    "\n"
    "// One bar of a rising arpeggio over a root.\n"
    "pattern arpeggio(root) {\n"
    "    play root duration 1/8 velocity mf\n"
    "    play root + major_third duration 1/8 velocity mp\n"
    "    play root + perfect_fifth duration 1/8 velocity mp\n"
    "    play roott + octave_up duration 1/8 velocity f\n"
    "}\n"
    "\n"
    "composition \"First Light\" {\n"
    "    tempo 96 bpm\n"
    "    track lead using GrandPiano {\n"
    "        arpeggio(C4)\n"
    "        arpeggio(A3)\n"
    "    }\n"
    "}\n";

// The diagnostic's range starts at the first occurrence of at in text and spans at's length. The
// line number is passed in separately rather than computed from that range. Errors get one code,
// and warnings and infos share the other.
tonvel_bridge::TonvelDiagnostic diagnostic(std::string_view text, std::string_view at, std::int64_t line,
                                           tonvel_bridge::DiagnosticSeverity severity, std::string message) {
  tonvel_bridge::TonvelDiagnostic d;
  d.code = severity == tonvel_bridge::DiagnosticSeverity::Error ? "S2004" : "W3001";
  d.severity = severity;
  d.message = std::move(message);
  d.file = "src/main.tonvel";
  d.start = static_cast<std::int64_t>(text.find(at));
  d.end = d.start + static_cast<std::int64_t>(at.size());
  d.line = line;
  return d;
}

}  // namespace

class CodeEditorPicturesTest : public QObject {
  Q_OBJECT

 private slots:
  void rendersTheEditorInBothAppearancesAndThemes() {
    const std::string text = kPictureSource;
    // Each appearance gets its own window and writes its own file.
    for (const auto& [ap, name] : {std::pair{design::Appearance::light, "code-editor-light.png"},
                                   std::pair{design::Appearance::dark, "code-editor-dark.png"}}) {
      models::ManualScheduler clock;
      auto [root, row] = tonvel_ui::testing::picture_window<QHBoxLayout>(ap, 1);
      std::vector<CodeEditor*> editors;
      // One editor is added per syntax theme, placed left to right in the row.
      for (const core::SyntaxTheme& theme : core::SyntaxTheme::all()) {
        auto* editor = new CodeEditor(clock);
        CodeEditor::Inputs inputs;
        inputs.path = "src/main.tonvel";
        inputs.text = text;
        inputs.theme = theme;
        inputs.diagnostics = {
            diagnostic(text, "roott", 10, tonvel_bridge::DiagnosticSeverity::Error, "unknown name 'roott'"),
            diagnostic(text, "mp\n    play root + perfect", 8, tonvel_bridge::DiagnosticSeverity::Warning,
                       "velocity repeats the one before"),
            diagnostic(text, "GrandPiano", 15, tonvel_bridge::DiagnosticSeverity::Info, "loads 88 samples"),
        };
        editor->set_inputs(std::move(inputs));
        row->addWidget(editor);
        editors.push_back(editor);
      }
      root->resize(1180, 420);
      root->show();
      // The caret is moved and the window grabbed only after it is exposed, so the editors have
      // been laid out and shown.
      QVERIFY(QTest::qWaitForWindowExposed(root.get()));
      for (CodeEditor* editor : editors) {
        QTextCursor caret = editor->textCursor();
        caret.setPosition(static_cast<int>(text.find("arpeggio(A3)") + 12));
        editor->setTextCursor(caret);
        QCOMPARE(editor->gutter().current_line(), 17);
      }
      const QImage image = root->grab().toImage();
      QVERIFY(!image.isNull());
      // The gutter's own background fills its top left corner.
      const auto gutter = design::DynamicColor{design::hex(0xF6F6F9), design::hex(0x1B1B22)};
      QCOMPARE(image.pixelColor(2, 2), tonvel_design::widgets::to_qcolor(gutter.resolve(ap)));
      // Writing the PNG is checked, so a failed save fails the test.
      QVERIFY(tonvel_ui::testing::save_picture(image, name));
    }
  }
};

TONVEL_QT_TEST(CodeEditorPicturesTest)
#include "code_editor_pictures_test.moc"
