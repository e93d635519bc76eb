// The code workspace at the sizes a large project reaches:
// - the console refilled after a compile that reports 5,000 diagnostics
//   (errors with suggestions and fixes, warnings, infos over 50 files),
//   until the list is laid out and painted;
// - a click on another source's tab among 200 sources of 2,000 lines each,
//   until the editor shows that source, restyled by the engine's
//   highlighter, and the tab strip is repainted;
// - a keystroke in one of those sources, with 5,000 diagnostics listed,
//   until the document model holds the new text (the restyle and the
//   compile wait for a pause).

#include <benchmark/benchmark.h>

#include <QApplication>
#include <QKeyEvent>
#include <QListView>
#include <memory>

#include "code_editor/editor_sources.hpp"
#include "document_model/instant_compiler.hpp"
#include "document_model/silent_audio.hpp"
#include "tonvel_ui/models/compile_cycle.hpp"
#include "tonvel_ui/models/document_model.hpp"
#include "tonvel_ui/models/document_project.hpp"
#include "tonvel_ui/models/settings_store.hpp"
#include "tonvel_ui/models/source_edits.hpp"
#include "tonvel_ui/models/tonvel_document.hpp"
#include "tonvel_ui/testing/manual_executor.hpp"
#include "tonvel_ui/testing/manual_scheduler.hpp"
#include "tonvel_ui/views/code/code_editor.hpp"
#include "tonvel_ui/views/code/code_space.hpp"
#include "tonvel_ui/views/code/console_view.hpp"
#include "tonvel_ui/views/code/source_tab.hpp"

namespace {

namespace models = tonvel_ui::models;
using tonvel_bridge::DiagnosticSeverity;
using tonvel_ui::views::CodeSpace;

std::vector<tonvel_bridge::TonvelDiagnostic> many_diagnostics(std::size_t count) {
  std::vector<tonvel_bridge::TonvelDiagnostic> all;
  all.reserve(count);
  for (std::size_t i = 0; i < count; ++i) {
    tonvel_bridge::TonvelDiagnostic d;
    d.severity = static_cast<DiagnosticSeverity>(i % 3);
    d.file = "src/part" + std::to_string(i % 50) + ".tonvel";
    d.start = static_cast<std::int64_t>(i * 7);
    d.end = d.start + 4;
    d.line = static_cast<std::int64_t>(i + 1);
    d.column = 5;
    d.code = i % 2 ? "S2001" : "T3004";
    d.message = "unknown name 'figure" + std::to_string(i) + "'";
    if (i % 4 == 0) d.suggestion = "did you mean 'figure" + std::to_string(i + 1) + "'?";
    if (i % 5 == 0) d.fix = tonvel_bridge::DiagnosticFix{"replace with 'figure'", d.start, d.end, "figure"};
    all.push_back(std::move(d));
  }
  return all;
}

// A project window's model over a compiler that answers at once.
struct Window {
  explicit Window(std::unique_ptr<tonvel_bench::InstantCompiler> session)
      : compiler(session.get()), model(document, {audio, clock, executor, std::move(session)}) {}
  ~Window() { model.close(); }

  void compile() {
    bool done = false;
    model.compile_cycle().compile(false, [&done](bool) { done = true; });
    while (!done) QApplication::processEvents();
  }

  models::TonvelDocument document;
  tonvel_bench::SilentAudio audio;
  models::ManualScheduler clock;
  models::ManualExecutor executor;
  tonvel_bench::InstantCompiler* compiler;
  models::DocumentModel model;
};

void BM_ConsoleRefill5000Diagnostics(benchmark::State& state) {
  Window w(std::make_unique<tonvel_bench::InstantCompiler>());
  w.compiler->diagnostics = many_diagnostics(5000);
  w.compile();
  models::MemorySettings settings;
  CodeSpace space(w.model, settings);
  space.resize(1200, 900);
  space.show();
  QApplication::processEvents();
  auto& console = space.console();
  for (auto _ : state) {
    console.refill();
    console.list().doItemsLayout();
    console.list().viewport()->repaint();
  }
  state.counters["rows"] = static_cast<double>(console.list().model()->rowCount());
}
BENCHMARK(BM_ConsoleRefill5000Diagnostics)->Unit(benchmark::kMillisecond);

void BM_SwitchTab200Sources2000Lines(benchmark::State& state) {
  Window w(std::make_unique<tonvel_bench::InstantCompiler>());
  const std::string text = tonvel_bench::editor_source(2000);
  for (int i = 0; i < 199; ++i) {
    char name[32];
    std::snprintf(name, sizeof name, "src/part%03d.tonvel", i);
    w.model.sources().set_text(text, name);
  }
  models::MemorySettings settings;
  CodeSpace space(w.model, settings);
  space.resize(1200, 900);
  space.show();
  QApplication::processEvents();
  const auto tabs = space.tabs();
  std::size_t next = 1;
  for (auto _ : state) {
    tabs[next]->click();
    space.repaint();
    next = next % (tabs.size() - 1) + 1;
  }
  state.counters["tabs"] = static_cast<double>(tabs.size());
  state.counters["lines"] = static_cast<double>(space.editor().document()->blockCount());
}
BENCHMARK(BM_SwitchTab200Sources2000Lines)->Unit(benchmark::kMillisecond);

void BM_KeystrokeIn200SourcesWith5000Diagnostics(benchmark::State& state) {
  Window w(std::make_unique<tonvel_bench::InstantCompiler>());
  const std::string text = tonvel_bench::editor_source(2000);
  for (int i = 0; i < 199; ++i) {
    char name[32];
    std::snprintf(name, sizeof name, "src/part%03d.tonvel", i);
    w.model.sources().set_text(text, name);
  }
  w.compiler->diagnostics = many_diagnostics(5000);
  w.compile();
  models::MemorySettings settings;
  CodeSpace space(w.model, settings);
  space.resize(1200, 900);
  space.show();
  space.tabs()[1]->click();
  QApplication::processEvents();
  auto& editor = space.editor();
  editor.setFocus();
  for (auto _ : state) {
    QKeyEvent down(QEvent::KeyPress, Qt::Key_A, Qt::NoModifier, QStringLiteral("a"));
    QApplication::sendEvent(&editor, &down);
    QKeyEvent up(QEvent::KeyRelease, Qt::Key_A, Qt::NoModifier, QStringLiteral("a"));
    QApplication::sendEvent(&editor, &up);
  }
  state.counters["revision"] = static_cast<double>(w.model.project().revision());
}
BENCHMARK(BM_KeystrokeIn200SourcesWith5000Diagnostics)->Unit(benchmark::kMicrosecond);

}  // namespace

#include "common/widgets_bench_main.hpp"
