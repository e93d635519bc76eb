// The engine's colours in the code editor: tokens, themes, the appearance,
// diagnostics' underlines, tooltips and gutter markers.

#include <QScrollBar>
#include <QTest>
#include <QTextBlock>
#include <QTextLayout>

#include "code_editor_support.hpp"
#include "tonvel_design/testing/qt_test_registry.hpp"
#include "tonvel_design/core/system_colors.hpp"
#include "tonvel_design/widgets/paint.hpp"
#include "tonvel_design/widgets/theme.hpp"
#include "tonvel_ui/views/code/line_gutter.hpp"
#include "tonvel_ui/views/plain_tooltip.hpp"

using namespace tonvel_ui;
using namespace tonvel_ui::views;
using namespace tonvel_ui::views::testing;
using tonvel_bridge::SyntaxClass;
using tonvel_design::core::Appearance;
using tonvel_design::widgets::to_qcolor;

namespace {

// The format drawn at a position of the text.
QTextCharFormat format_at(const CodeEditor& editor, int position) {
  // findBlock returns the line holding the position, and a layout's format ranges count from that
  // block's start, so the position is made block-relative before the ranges are searched.
  const QTextBlock block = editor.document()->findBlock(position);
  const int in_block = position - block.position();
  QTextCharFormat found;
  // When several ranges cover the offset, the last one listed wins. A position that no range
  // covers yields an empty format.
  for (const QTextLayout::FormatRange& r : block.layout()->formats()) {
    if (in_block >= r.start && in_block < r.start + r.length) found = r.format;
  }
  return found;
}

// The colour drawn at a position: its format's, else the editor's text colour.
QColor colour_at(const CodeEditor& editor, int position) {
  const QTextCharFormat f = format_at(editor, position);
  // An empty format has no foreground brush, so plain text reads as the palette's text colour, not
  // as an unset colour.
  return f.hasProperty(QTextFormat::ForegroundBrush) ? f.foreground().color() : editor.palette().color(QPalette::Text);
}

// Resolving against an explicit appearance lets one check compare the light and dark variants of
// the same syntax class.
QColor theme_colour(const core::SyntaxTheme& theme, SyntaxClass kind, Appearance ap) {
  return to_qcolor(theme.color(kind).resolve(ap));
}

// Every diagnostic built here has the same code, which is why the tooltip checks can expect the
// "S2001: " prefix.
tonvel_bridge::TonvelDiagnostic diagnostic(std::string file, std::int64_t start, std::int64_t end, std::int64_t line,
                                           tonvel_bridge::DiagnosticSeverity severity, std::string message) {
  tonvel_bridge::TonvelDiagnostic d;
  d.code = "S2001";
  d.severity = severity;
  d.message = std::move(message);
  d.file = std::move(file);
  d.start = start;
  d.end = end;
  d.line = line;
  return d;
}

}  // namespace

class CodeEditorStyleTest : public QObject {
  Q_OBJECT

 private slots:
  // This uses the real highlighter, not a stub, so the checks below exercise the engine's
  // tokenizer and the aurora theme together.
  void theEngineColoursTheText() {
    EditorHarness h;  // the real highlighter
    h.show();
    h.load("// a note\npattern p(root) {\n    play root duration 1/8\n}\n");
    const auto& aurora = core::SyntaxTheme::aurora();
    QCOMPARE(colour_at(*h.editor, 0), theme_colour(aurora, SyntaxClass::Comment, Appearance::light));
    QVERIFY(format_at(*h.editor, 0).fontItalic());
    // "// a note\n" is ten characters, so offset 10 is the "p" of "pattern", a keyword drawn
    // demi-bold.
    QCOMPARE(colour_at(*h.editor, 10), theme_colour(aurora, SyntaxClass::Keyword, Appearance::light));
    QCOMPARE(format_at(*h.editor, 10).font().weight(), QFont::DemiBold);
    QCOMPARE(h.editor->font().family(), QString("DejaVu Sans Mono"));
  }

  void typedTextKeepsItsLineColoursUntilTheRestyle() {
    const auto tokens = [](const std::string& text) {
      // "key" at the start of every line is a keyword.
      std::vector<tonvel_bridge::SyntaxToken> out;
      // Each search resumes three characters past the last match, so "key a\nkey b" yields keyword
      // tokens at offsets 0 and 6.
      for (std::size_t at = 0; (at = text.find("key", at)) != std::string::npos; at += 3) {
        out.push_back({static_cast<std::int64_t>(at), 3, SyntaxClass::Keyword});
      }
      return out;
    };
    EditorHarness h(tokens);
    h.show();
    h.load("key a\nkey b");
    const QColor keyword = theme_colour(core::SyntaxTheme::aurora(), SyntaxClass::Keyword, Appearance::light);
    const QColor text = to_qcolor(core::SyntaxTheme::aurora().text_color().resolve(Appearance::light));
    h.place_caret(0);
    // After "zz " the text is "zz key a\nkey b": offset 0 now holds a typed "z" but still shows
    // the old keyword run, and offset 9 is the second line's "k".
    QTest::keyClicks(h.editor, "zz ");
    // Before the restyle the line shows its old runs where they were…
    QCOMPARE(colour_at(*h.editor, 0), keyword);
    QCOMPARE(colour_at(*h.editor, 9), keyword);  // the next line is untouched
    // A half delay, a keypress, then another half delay: the backspace restarts the wait, so no
    // restyle has happened yet although a full delay has passed since typing began.
    h.clock.advance(CodeEditor::kRestyleDelay / 2);
    QTest::keyClick(h.editor, Qt::Key_Backspace);
    h.clock.advance(CodeEditor::kRestyleDelay / 2);
    QCOMPARE(colour_at(*h.editor, 0), keyword);  // a burst waits for its end
    h.clock.advance(CodeEditor::kRestyleDelay);
    // …and after it, the engine's.
    QCOMPARE(colour_at(*h.editor, 0), text);
    QCOMPARE(colour_at(*h.editor, 2), keyword);
    // Three typed characters and one backspace make four reported edits; the restyle itself
    // reports none.
    QCOMPARE(h.changes.size(), std::size_t{4});
  }

  void themesAndAppearanceRecolour() {
    // This stub marks bytes 0 to 3 as a keyword whatever the text is, so offset 0 always carries
    // the keyword colour.
    EditorHarness h([](const std::string&) {
      return std::vector<tonvel_bridge::SyntaxToken>{{0, 3, SyntaxClass::Keyword}};
    });
    h.show();
    h.load("let x");
    h.inputs.theme = core::SyntaxTheme::graphite();
    h.send();
    QCOMPARE(colour_at(*h.editor, 0), theme_colour(core::SyntaxTheme::graphite(), SyntaxClass::Keyword, Appearance::light));
    // Only the palette changes here, with no send, and the colour still follows the dark
    // appearance.
    h.editor->setPalette(tonvel_design::widgets::palette_for(Appearance::dark));
    QCOMPARE(colour_at(*h.editor, 0), theme_colour(core::SyntaxTheme::graphite(), SyntaxClass::Keyword, Appearance::dark));
    // A new font size restyles in the new size.
    h.inputs.font_size = 17;
    h.send();
    QCOMPARE(h.editor->font().pixelSize(), 17);
    QCOMPARE(h.editor->gutter().font_size(), 17.0);
    // Changing the theme, the palette or the font restyles without reporting an edit or adding an
    // undo step.
    QVERIFY(h.changes.empty());
    QVERIFY(!h.undo.can_undo());
  }

  void diagnosticsUnderlineTheirFileOnly() {
    EditorHarness h([](const std::string&) { return std::vector<tonvel_bridge::SyntaxToken>{}; });
    h.show();
    h.load("let a = 1\nlet b = 2\n");
    using Severity = tonvel_bridge::DiagnosticSeverity;
    // The message is markup on purpose, so the tooltip checks can show it reaches the screen
    // escaped.
    const std::string markup = "<img src=\"/etc/hosts\"><b>x</b>";
    // In "let a = 1\nlet b = 2\n", offset 4 is "a", 8 is "1" and 14 is "b". The empty range 14 to
    // 14 still underlines one character, and the last entry belongs to another file.
    h.inputs.diagnostics = {diagnostic("src/main.tonvel", 4, 5, 1, Severity::Warning, markup),
                            diagnostic("src/main.tonvel", 14, 14, 2, Severity::Error, "unknown name"),
                            diagnostic("src/main.tonvel", 8, 9, 1, Severity::Error, "bad value"),
                            diagnostic("src/other.tonvel", 0, 3, 1, Severity::Error, "elsewhere")};
    h.send();
    const QTextCharFormat warned = format_at(*h.editor, 4);
    QCOMPARE(warned.underlineStyle(), QTextCharFormat::DotLine);
    QCOMPARE(warned.underlineColor(), to_qcolor(tonvel_design::core::system_colors::orange.light));
    QCOMPARE(format_at(*h.editor, 14).underlineColor(), to_qcolor(tonvel_design::core::system_colors::red.light));
    QCOMPARE(format_at(*h.editor, 15).underlineStyle(), QTextCharFormat::NoUnderline);  // one character only
    QCOMPARE(format_at(*h.editor, 0).underlineStyle(), QTextCharFormat::NoUnderline);   // the other file's
    QCOMPARE(h.editor->gutter().markers(),
             (std::map<std::int64_t, Severity>{{1, Severity::Error}, {2, Severity::Error}}));
    // Tooltips are the code and the message, shown as plain text.
    QCOMPARE(h.editor->tooltip_at(4), QString("S2001: ") + QString::fromStdString(markup));
    // Offset 3 is the space before "a", which no diagnostic covers.
    QCOMPARE(h.editor->tooltip_at(3), QString());
    const QString shown = plain_tooltip(h.editor->tooltip_at(4));
    QVERIFY(!shown.contains("<img"));
    QVERIFY(shown.contains("&lt;img src=&quot;/etc/hosts&quot;&gt;&lt;b&gt;x&lt;/b&gt;"));
    // New diagnostics restyle at once; none leave no underline.
    h.inputs.diagnostics.clear();
    h.send();
    QCOMPARE(format_at(*h.editor, 4).underlineStyle(), QTextCharFormat::NoUnderline);
    QVERIFY(h.editor->gutter().markers().empty());
    QVERIFY(h.changes.empty());
  }

  void gutterNumbersTheVisibleLines() {
    EditorHarness h([](const std::string&) { return std::vector<tonvel_bridge::SyntaxToken>{}; });
    h.show();
    std::string text;
    // Each line ends in CRLF, so the 300 lines give 300 numbered lines.
    for (int i = 1; i <= 300; ++i) text += "line " + std::to_string(i) + "\r\n";
    h.load(text);
    const auto numbers = [&h] {
      std::vector<std::int64_t> out;
      for (const core::GutterLine& line : h.editor->visible_lines(h.editor->gutter().height())) out.push_back(line.number);
      return out;
    };
    const std::vector<std::int64_t> top = numbers();
    QVERIFY(top.size() > 5);
    QCOMPARE(top.front(), std::int64_t{1});
    for (std::size_t i = 1; i < top.size(); ++i) QCOMPARE(top[i], top[i - 1] + 1);
    // Scrolling alone brings other numbers.
    h.editor->verticalScrollBar()->setValue(100);
    const std::vector<std::int64_t> scrolled = numbers();
    QCOMPARE(scrolled.front(), std::int64_t{101});
    // Scrolling keeps the same number of visible lines as before.
    QCOMPARE(scrolled.size(), top.size());
    // The caret's line is the current one.
    h.place_caret(static_cast<int>(text.find("line 12\r")));
    QCOMPARE(h.editor->gutter().current_line(), std::int64_t{12});
    QVERIFY(h.changes.empty());
  }
};

// Registers the class with the project's Qt test registry, which runs its private slots as test
// cases.
TONVEL_QT_TEST(CodeEditorStyleTest)
#include "code_editor_style_test.moc"
