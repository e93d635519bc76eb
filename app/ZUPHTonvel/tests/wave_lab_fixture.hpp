#pragma once
// A window's wave lab as the user reaches it, for the window tests: a tool
// picked in the lab's list; the program compiled and loaded into the engine
// as Play does; the preview rendered with stems the test writes; an audio
// file imported through the source menu's "Import Audio File…" with the
// open panel answered, decoded on the window's executor, which the test
// runs.

#include <QCoreApplication>
#include <QListWidget>
#include <QMenu>
#include <QTest>
#include <QToolButton>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>

#include "shell_fixture.hpp"
#include "tonvel_ui/core/space.hpp"
#include "tonvel_ui/core/wavelab/wave_lab_tool.hpp"
#include "tonvel_ui/models/compile_cycle.hpp"
#include "tonvel_ui/models/document_model.hpp"
#include "tonvel_ui/models/wavelab/lab_signal.hpp"
#include "tonvel_ui/models/wavelab/wave_lab_workspace.hpp"
#include "tonvel_ui/testing/preview_fixture.hpp"
#include "tonvel_ui/views/root_view.hpp"
#include "tonvel_ui/views/wavelab/wave_lab_space.hpp"
#include "tonvel_ui/views/window_toolbar.hpp"
#include "zuph/document_window.hpp"

namespace zuph::testing {

// The window's wave lab, opened with the toolbar's workspace picker; null
// when the picker does not show it.
inline tonvel_ui::views::WaveLabSpace* open_wave_lab(DocumentWindow* w) {
  return pick_workspace<tonvel_ui::views::WaveLabSpace>(w, tonvel_ui::core::Space::waveLab);
}

// The view of `tool` after a click on its row of the lab's tool list.
inline QWidget* pick_wave_lab_tool(tonvel_ui::views::WaveLabSpace* space, tonvel_ui::core::WaveLabTool tool) {
  QListWidget* tools = space->tool_list();
  const int row = static_cast<int>(tool);
  QTest::mouseClick(tools->viewport(), Qt::LeftButton, {}, tools->visualItemRect(tools->item(row)).center());
  return space->tool_view();
}

// The window's wave lab, opened with the toolbar's workspace picker, with
// `tool` picked in its list; its view, null without one.
inline QWidget* open_wave_lab_tool(DocumentWindow* w, tonvel_ui::core::WaveLabTool tool) {
  tonvel_ui::views::WaveLabSpace* space = open_wave_lab(w);
  return space == nullptr ? nullptr : pick_wave_lab_tool(space, tool);
}

// The same as the view it is; null when the tool shows another.
template <typename View>
View* open_wave_lab_view(DocumentWindow* w, tonvel_ui::core::WaveLabTool tool) {
  return qobject_cast<View*>(open_wave_lab_tool(w, tool));
}

// Answers the compile a new window starts, then compiles again with the
// program loaded into the engine, as Play does; whether the engine holds
// this window's program.
inline bool load_into_engine(Shell& shell, DocumentWindow* w) {
  tonvel_ui::models::testing::FakeCompiler& compiler = *shell.compilers.front();
  while (!compiler.compiles.empty())
    if (!compiler.answer_compile(tonvel_ui::models::testing::compiled())) return false;
  std::optional<bool> loaded;
  w->root().model().compile_cycle().compile(true, [&](bool ok) { loaded = ok; });
  return compiler.answer_compile(tonvel_ui::models::testing::compiled()) && compiler.answer_load() &&
         loaded.value_or(false);
}

// Answers the window's compile, then its preview render: the mix and the
// stems "piano" and "lead", each written by `write` where the render was
// asked to write them and reported as one second at 48 kHz; whether the
// preview arrived.
inline bool render_wave_lab_preview(Shell& shell, DocumentWindow* w,
                                    const std::function<bool(const std::string&)>& write) {
  tonvel_ui::models::testing::FakeCompiler& compiler = *shell.compilers.front();
  return compiler.answer_compile(tonvel_ui::models::testing::compiled()) &&
         tonvel_ui::models::testing::answer_preview_render(w->root().model(), compiler, shell.clock, shell.executor,
                                                           write, 48000);
}

// The source menu's entry of that text, found as the menu lists it when it
// opens; none when it does not offer it.
inline QAction* wave_lab_source_entry(tonvel_ui::views::WaveLabSpace* space, const QString& text) {
  auto* source = space->findChild<QToolButton*>(QStringLiteral("wavelab-source"));
  if (source == nullptr) return nullptr;
  QMenu* menu = source->menu();
  menu->popup(QPoint(0, 0));
  QAction* found = nullptr;
  for (QAction* a : menu->actions())
    if (a->text() == text) found = a;
  menu->close();
  return found;
}

// Starts the import of `path` through the menu: the panel opens once the
// menu has closed, and the decoding waits on the executor.
inline bool start_wave_lab_import(Shell& shell, tonvel_ui::views::WaveLabSpace* space,
                                  const std::filesystem::path& path) {
  QAction* import = wave_lab_source_entry(space, QString::fromUtf8("Import Audio File\u2026"));
  if (import == nullptr) return false;
  shell.ui.file_to_open = path;
  import->trigger();
  QCoreApplication::processEvents();
  return space->workspace().signal().importing() == path;
}

// Imports `path` through the menu and runs the decoding; whether the file
// became the signal's source.
inline bool import_into_wave_lab(Shell& shell, tonvel_ui::views::WaveLabSpace* space,
                                 const std::filesystem::path& path) {
  if (!start_wave_lab_import(shell, space, path)) return false;
  shell.executor.run_all();
  tonvel_ui::models::LabSignal& signal = space->workspace().signal();
  if (!QTest::qWaitFor([&] { return !signal.importing(); })) return false;
  return signal.file() != nullptr && signal.file()->path() == path.string() && !signal.file_error();
}

}  // namespace zuph::testing
