// The code editor at the sizes a composer meets:
// - a keystroke in a 10,000-line source, from the key event to the document
//   model holding the new text (the caret report included, the restyle,
//   which waits for a pause, not);
// - a restyle of 10,000 lines without the engine's highlighter (its tokens
//   are computed once beforehand; the highlighter is timed on its own):
//   after a keystroke and after new diagnostics (only the lines whose looks
//   changed are redone), and after a theme change (every line), beside a
//   QSyntaxHighlighter that sets one format per line;
// - a restyle of a 4 MiB source, reported.

#include <benchmark/benchmark.h>

#include <QApplication>
#include <QKeyEvent>
#include <QSyntaxHighlighter>
#include <memory>

#include "code_editor/editor_sources.hpp"
#include "document_model/silent_audio.hpp"
#include "tonvel_bridge/library.hpp"
#include "tonvel_ui/models/compile_cycle.hpp"
#include "tonvel_ui/models/document_model.hpp"
#include "tonvel_ui/models/document_project.hpp"
#include "tonvel_ui/models/source_edits.hpp"
#include "tonvel_ui/testing/library_compiler.hpp"
#include "tonvel_ui/testing/manual_executor.hpp"
#include "tonvel_ui/testing/manual_scheduler.hpp"
#include "tonvel_ui/views/code/code_editor.hpp"

namespace {

using tonvel_ui::views::CodeEditor;
namespace core = tonvel_ui::core;
namespace models = tonvel_ui::models;

constexpr std::size_t kLines = 10000;
constexpr const char* kPath = "src/main.tonvel";

// An editor on a source whose tokens are computed once, so that restyles
// are timed without the engine.
struct EditorOn {
  explicit EditorOn(std::string text)
      : tokens(tonvel_bridge::TonvelLibrary::highlight(text)),
        editor(clock, [this](const std::string&) { return tokens; }) {
    inputs.path = kPath;
    inputs.text = std::move(text);
    inputs.external_edit_token = tonvel_project::Uuid::random();
    editor.resize(1000, 800);
    editor.show();
    editor.set_inputs(inputs);
    QApplication::processEvents();
  }

  std::vector<tonvel_bridge::SyntaxToken> tokens;
  models::ManualScheduler clock;
  CodeEditor editor;
  CodeEditor::Inputs inputs;
};

void press(QWidget& widget, int key, const QString& text) {
  QKeyEvent down(QEvent::KeyPress, key, Qt::NoModifier, text);
  QApplication::sendEvent(&widget, &down);
  QKeyEvent up(QEvent::KeyRelease, key, Qt::NoModifier, text);
  QApplication::sendEvent(&widget, &up);
}

void BM_KeystrokeToModel(benchmark::State& state) {
  const std::string source = tonvel_bench::editor_source(kLines);
  tonvel_bench::SilentAudio audio;
  models::ManualScheduler clock;
  models::ManualExecutor executor;
  models::DocumentModel model(source, {audio, clock, executor, models::testing::library_compiler()});
  EditorOn on(source);
  on.inputs.path = model.sources().selected_source();
  on.inputs.on_change = [&model, path = model.sources().selected_source()](const std::string& text) {
    model.sources().set_text(text, path);
  };
  on.inputs.on_cursor = [&model](std::int64_t, std::int64_t, std::int64_t offset) {
    model.sources().set_cursor_offset(offset);
  };
  on.editor.set_inputs(on.inputs);
  QTextCursor middle = on.editor.textCursor();
  middle.setPosition(on.editor.document()->characterCount() / 2);
  on.editor.setTextCursor(middle);
  bool type = true;
  for (auto _ : state) {
    // A letter, then its removal, so that the text keeps its size.
    if (type) {
      press(on.editor, Qt::Key_X, QStringLiteral("x"));
    } else {
      press(on.editor, Qt::Key_Backspace, QString());
    }
    type = !type;
  }
  state.counters["revision"] = static_cast<double>(model.project().revision());
}
BENCHMARK(BM_KeystrokeToModel)->Unit(benchmark::kMicrosecond);

void BM_HighlightOnly10kLines(benchmark::State& state) {
  const std::string source = tonvel_bench::editor_source(kLines);
  for (auto _ : state) benchmark::DoNotOptimize(tonvel_bridge::TonvelLibrary::highlight(source));
}
BENCHMARK(BM_HighlightOnly10kLines)->Unit(benchmark::kMillisecond);

// The restyle that follows a burst of typing: one line's looks changed.
void BM_RestyleAfterKeystroke10kLines(benchmark::State& state) {
  EditorOn on(tonvel_bench::editor_source(kLines));
  QTextCursor middle = on.editor.textCursor();
  middle.setPosition(on.editor.document()->characterCount() / 2);
  on.editor.setTextCursor(middle);
  bool type = true;
  for (auto _ : state) {
    state.PauseTiming();
    press(on.editor, type ? Qt::Key_X : Qt::Key_Backspace, type ? QStringLiteral("x") : QString());
    on.tokens = tonvel_bridge::TonvelLibrary::highlight(on.editor.text());
    type = !type;
    state.ResumeTiming();
    on.clock.advance(CodeEditor::kRestyleDelay);
  }
}
BENCHMARK(BM_RestyleAfterKeystroke10kLines)->Unit(benchmark::kMillisecond);

// New diagnostics: a hundred lines gain or lose an underline.
void BM_RestyleNewDiagnostics10kLines(benchmark::State& state) {
  EditorOn on(tonvel_bench::editor_source(kLines));
  std::vector<tonvel_bridge::TonvelDiagnostic> some;
  for (std::int64_t i = 0; i < 100; ++i) {
    tonvel_bridge::TonvelDiagnostic d;
    d.code = "S2004";
    d.message = "unknown name";
    d.file = kPath;
    d.start = i * 4000;
    d.end = d.start + 6;
    d.line = i * 100;
    some.push_back(d);
  }
  bool with = true;
  for (auto _ : state) {
    on.inputs.diagnostics = with ? some : std::vector<tonvel_bridge::TonvelDiagnostic>{};
    with = !with;
    on.editor.set_inputs(on.inputs);
  }
}
BENCHMARK(BM_RestyleNewDiagnostics10kLines)->Unit(benchmark::kMillisecond);

// Every line restyled: the theme changes.
void BM_RestyleNewTheme10kLines(benchmark::State& state) {
  EditorOn on(tonvel_bench::editor_source(kLines));
  bool graphite = true;
  for (auto _ : state) {
    on.inputs.theme = graphite ? core::SyntaxTheme::graphite() : core::SyntaxTheme::aurora();
    graphite = !graphite;
    on.editor.set_inputs(on.inputs);
  }
}
BENCHMARK(BM_RestyleNewTheme10kLines)->Unit(benchmark::kMillisecond);

// The restyle's own computation (runs per line), without the document.
void BM_RestyleRuns10kLines(benchmark::State& state) {
  const std::string source = tonvel_bench::editor_source(kLines);
  const auto tokens = tonvel_bridge::TonvelLibrary::highlight(source);
  const QString text = QString::fromStdString(source);
  const std::u16string_view units(reinterpret_cast<const char16_t*>(text.constData()), static_cast<std::size_t>(text.size()));
  for (auto _ : state) {
    const core::OffsetMap map(source);
    benchmark::DoNotOptimize(core::restyle(units, map, tokens, {}, kPath));
  }
  state.counters["tokens"] = static_cast<double>(tokens.size());
}
BENCHMARK(BM_RestyleRuns10kLines)->Unit(benchmark::kMillisecond);

// The peer: a QSyntaxHighlighter that colours every line with one format.
class OneFormat final : public QSyntaxHighlighter {
 public:
  using QSyntaxHighlighter::QSyntaxHighlighter;
  QTextCharFormat format_ = [] {
    QTextCharFormat f;
    f.setForeground(QColor(0x5B, 0x32, 0xC8));
    return f;
  }();

 protected:
  void highlightBlock(const QString& text) override { setFormat(0, static_cast<int>(text.size()), format_); }
};

void BM_OneFormatHighlighter10kLines(benchmark::State& state) {
  const std::string source = tonvel_bench::editor_source(kLines);
  QPlainTextEdit edit;
  edit.setLineWrapMode(QPlainTextEdit::NoWrap);
  edit.resize(1000, 800);
  edit.show();
  edit.setPlainText(QString::fromStdString(source));
  OneFormat highlighter(edit.document());
  QApplication::processEvents();
  for (auto _ : state) highlighter.rehighlight();
}
BENCHMARK(BM_OneFormatHighlighter10kLines)->Unit(benchmark::kMillisecond);

void BM_RestyleNewTheme4MiB(benchmark::State& state) {
  std::string source = tonvel_bench::editor_source(kLines);
  const std::string once = source.substr(source.find("// Figure"));
  while (source.size() < (std::size_t{4} << 20)) source += once;
  EditorOn on(std::move(source));
  bool graphite = true;
  for (auto _ : state) {
    on.inputs.theme = graphite ? core::SyntaxTheme::graphite() : core::SyntaxTheme::aurora();
    graphite = !graphite;
    on.editor.set_inputs(on.inputs);
  }
  state.counters["lines"] = static_cast<double>(on.editor.document()->blockCount());
}
BENCHMARK(BM_RestyleNewTheme4MiB)->Unit(benchmark::kMillisecond)->Iterations(5);

}  // namespace

#include "common/widgets_bench_main.hpp"
