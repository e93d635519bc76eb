/*
 * Maps each wave lab tool to a factory that builds its view from the shared signal, the refresh
 * clock and the window's parts. The table follows the order of core::kWaveLabTools, and a
 * compile-time check enforces this. That lets make_wave_lab_tool index it directly by the tool's
 * enum value. Every view it makes gets an object name from the tool's raw name.
 */
#include "tonvel_ui/views/wavelab/wave_lab_tools.hpp"

#include <array>

#include "tonvel_ui/core/lab_registry.hpp"
#include "tonvel_ui/models/document_model.hpp"
#include "tonvel_ui/models/wavelab/lab_signal.hpp"
#include "tonvel_ui/views/qt_text.hpp"
#include "tonvel_ui/views/wavelab/envelope_lab_view.hpp"
#include "tonvel_ui/views/wavelab/filter_lab_view.hpp"
#include "tonvel_ui/views/wavelab/graph_inspector_view.hpp"
#include "tonvel_ui/views/wavelab/harmonic_lab_view.hpp"
#include "tonvel_ui/views/wavelab/loudness_history_view.hpp"
#include "tonvel_ui/views/wavelab/oscilloscope_view.hpp"
#include "tonvel_ui/views/wavelab/spatial_lab_view.hpp"
#include "tonvel_ui/views/wavelab/spectrogram_view.hpp"
#include "tonvel_ui/views/wavelab/spectrum_view.hpp"
#include "tonvel_ui/views/wavelab/vectorscope_view.hpp"
#include "tonvel_ui/views/wavelab/waterfall_gl_widget.hpp"
#include "tonvel_ui/views/wavelab/waterfall_view.hpp"
#include "tonvel_ui/views/wavelab/wave_editor_view.hpp"

namespace tonvel_ui::views {

namespace {

using core::WaveLabTool;

// Every row takes the document's parts (and the window's clock and
// executor) from the window's model, and hands its view only those it uses.

QWidget* make_scope(const WaveLabToolParts& p) { return new OscilloscopeView(p.signal, p.refresh, p.window.settings); }

QWidget* make_spectrum(const WaveLabToolParts& p) { return new SpectrumView(p.signal, p.refresh, p.window.settings); }

QWidget* make_spectrogram(const WaveLabToolParts& p) {
  const models::DocumentModel& m = p.window.model;
  return new SpectrogramView(p.signal, p.refresh, p.window.settings, p.window.ui, m.transport(), m.preview_export());
}

QWidget* make_vector(const WaveLabToolParts& p) { return new VectorscopeView(p.signal, p.refresh, p.window.settings); }

// Passes the scheduler, transport and preview together, plus whether the GL waterfall can be used.
QWidget* make_waterfall(const WaveLabToolParts& p) {
  models::DocumentModel& m = p.window.model;
  return new WaterfallView(p.signal, p.refresh, p.window.settings, {m.scheduler(), m.transport(), m.preview_export()},
                           waterfall_gl_available());
}

// Needs neither the signal nor the refresh clock; works from settings, the scheduler, the executor
// and the shared lab registry.
QWidget* make_filter(const WaveLabToolParts& p) {
  models::DocumentModel& m = p.window.model;
  return new FilterLabView(p.window.settings, m.scheduler(), m.executor(), core::LabRegistry::shared());
}

QWidget* make_editor(const WaveLabToolParts& p) {
  return new WaveEditorView(p.signal, p.window.model.preview_export(), p.window.ui);
}

// Built from document parts alone, without the lab signal.
QWidget* make_envelope(const WaveLabToolParts& p) {
  models::DocumentModel& m = p.window.model;
  return new EnvelopeLabView({m.compile_cycle(), m.preview_export(), m.compiler(), m.executor()});
}

QWidget* make_loudness(const WaveLabToolParts& p) {
  models::DocumentModel& m = p.window.model;
  return new LoudnessHistoryView(p.signal, m.audio(), m.scheduler());
}

// Reads the compiled program, the project and the studio edits, not the lab signal.
QWidget* make_spatial(const WaveLabToolParts& p) {
  const models::DocumentModel& m = p.window.model;
  return new SpatialLabView(m.compile_cycle(), m.project(), m.studio_edits());
}

QWidget* make_harmonics(const WaveLabToolParts& p) {
  models::DocumentModel& m = p.window.model;
  return new HarmonicLabView(p.signal, m.scheduler(), m.executor());
}

QWidget* make_graph(const WaveLabToolParts& p) {
  models::DocumentModel& m = p.window.model;
  return new GraphInspectorView({m.compile_cycle(), m.compiler(), m.executor()}, m.transport());
}

// One row per tool, in the order of core::kWaveLabTools.
constexpr std::array<WaveLabToolView, 12> kWaveLabToolViews{{
    {WaveLabTool::scope, make_scope},
    {WaveLabTool::spectrum, make_spectrum},
    {WaveLabTool::spectrogram, make_spectrogram},
    {WaveLabTool::waterfall, make_waterfall},
    {WaveLabTool::vector, make_vector},
    {WaveLabTool::harmonics, make_harmonics},
    {WaveLabTool::envelope, make_envelope},
    {WaveLabTool::filter, make_filter},
    {WaveLabTool::editor, make_editor},
    {WaveLabTool::graph, make_graph},
    {WaveLabTool::loudness, make_loudness},
    {WaveLabTool::spatial, make_spatial},
}};

// True only if each row names the tool at the same index in kWaveLabTools, each row has a factory
// and both tables are the same size.
constexpr bool tool_views_in_order() {
  for (std::size_t i = 0; i < kWaveLabToolViews.size(); ++i) {
    if (kWaveLabToolViews[i].tool != core::kWaveLabTools[i].tool || kWaveLabToolViews[i].make == nullptr) return false;
  }
  return kWaveLabToolViews.size() == core::kWaveLabTools.size();
}
static_assert(tool_views_in_order(), "one view row with its factory per tool, in the tools' order");

}  // namespace

// Exposes the checked table read-only.
std::span<const WaveLabToolView> wave_lab_tool_views() { return kWaveLabToolViews; }

QWidget* make_wave_lab_tool(WaveLabTool tool, const WaveLabToolParts& parts) {
  // Direct indexing by enum value depends on the order assertion above.
  const WaveLabToolView& view = kWaveLabToolViews[static_cast<std::size_t>(tool)];
  const core::WaveLabToolRow& row = core::wave_lab_tool_row(tool);
  QWidget* made = view.make(parts);
  // A tool whose raw name is x gets the object name wavelab-tool-x.
  made->setObjectName(QStringLiteral("wavelab-tool-") + qt_text(row.raw));
  return made;
}

}  // namespace tonvel_ui::views
