#pragma once
// The wave lab's one tool table: for each of its twelve tools, the factory
// of the tool's view. The workspace builds only the selected tool's view,
// anew at every pick, so a tool's own state (an average, a measurement, an
// edit) lives exactly as long as it is shown, while its settings stay
// stored.
//
// A tool's view is one row of kWaveLabToolViews (wave_lab_tools.cpp): a
// function that takes the tool's parts and returns the new view (the
// caller owns it). It passes on only what the view uses: the shared signal,
// the redraw clock of the live displays (its period is the refresh period),
// and of the window the settings store, the model's parts or the UI
// services, e.g.
//   QWidget* make_scope(const WaveLabToolParts& p) {
//     return new OscilloscopeView(p.signal, p.refresh, p.window.settings);
//   }
// A check at compile time keeps the rows in the tools' order, one factory
// in each.

#include <span>

#include "tonvel_ui/core/wavelab/wave_lab_tool.hpp"
#include "tonvel_ui/views/window_parts.hpp"

class QWidget;

namespace tonvel_ui::models {
class LabRefresh;
class LabSignal;
}  // namespace tonvel_ui::models

namespace tonvel_ui::views {

// What the workspace lends the tool it shows.
struct WaveLabToolParts {
  // The one signal source of every tool.
  models::LabSignal& signal;
  // Ticks at the refresh period (1 / "waveLabRate", at most 15 a second
  // under Reduce Motion) while the signal is not held; for the live
  // displays.
  models::LabRefresh& refresh;
  // The window's model, settings and services.
  const WindowParts& window;
};

using WaveLabToolFactory = QWidget* (*)(const WaveLabToolParts& parts);

struct WaveLabToolView {
  core::WaveLabTool tool;
  WaveLabToolFactory make;
};

// One row per tool, in the tools' order.
std::span<const WaveLabToolView> wave_lab_tool_views();

// A new view of `tool` (the caller owns it); its objectName is "wavelab-tool-"
// and the tool's stored name.
QWidget* make_wave_lab_tool(core::WaveLabTool tool, const WaveLabToolParts& parts);

}  // namespace tonvel_ui::views
