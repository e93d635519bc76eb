/*
 * Shows the open document to the assistant: its sources as a path-to-text map, its main path, a
 * spectrum text of the preview or of one stem, and a way to apply an edited source. The
 * constructor relays the project's bundle changes as sourcesChanged.
 */
#include "tonvel_ui/models/assistant/document_workspace.hpp"

#include <QCoreApplication>

#include "tonvel_bridge/analysis.hpp"
#include "tonvel_ui/core/assistant/spectrum_window.hpp"
#include "tonvel_ui/models/document_project.hpp"
#include "tonvel_ui/models/preview_export.hpp"
#include "tonvel_ui/models/source_edits.hpp"

namespace tonvel_ui::models {

DocumentWorkspace::DocumentWorkspace(const DocumentProject& project, SourceEdits& sources,
                                     const PreviewExport& preview, QObject* parent)
    : AssistantWorkspace(parent), project_(project), sources_(sources), preview_(preview) {
  connect(&project_, &DocumentProject::bundleChanged, this, &AssistantWorkspace::sourcesChanged);
}

core::SourceMap DocumentWorkspace::assistant_sources() const {
  core::SourceMap sources;
  // A source with no loaded text is given as an empty string, so every path in the bundle is
  // listed.
  for (const auto& [path, text] : project_.bundle().sources) sources.emplace(path, text ? *text : "");
  return sources;
}

std::string DocumentWorkspace::assistant_main_path() const { return project_.main_path(); }

std::optional<std::string> DocumentWorkspace::assistant_spectrum(const std::optional<std::string>& track,
                                                                 double at_seconds) const {
  const PreviewExport& preview = preview_;
  const tonvel_bridge::DecodedAudio* audio = nullptr;
  // A named track is looked up among the stems, and no track means the full preview. An unknown
  // track or missing audio returns nullopt.
  if (track) {
    const auto stem = preview.stems().find(*track);
    if (stem != preview.stems().end()) audio = stem->second.get();
  } else {
    audio = preview.preview().get();
  }
  if (audio == nullptr) return std::nullopt;
  const double rate = audio->sample_rate();
  // spectrum_window picks the frames around at_seconds; a time it cannot place gives nullopt, and
  // so does a failed analysis below.
  const auto window = core::spectrum_window(audio->frames(), rate, at_seconds);
  if (!window) return std::nullopt;
  const std::vector<float> samples = audio->samples(0, window->start, window->frames);
  const auto measurement = tonvel_bridge::TonvelAnalysis::measure(samples, rate);
  if (!measurement) return std::nullopt;
  return core::spectrum_text(*window, rate, *measurement);
}

void DocumentWorkspace::assistant_apply(const std::string& path, const std::string& text, const std::string& summary) {
  // The edit is named with the translated "Assistant: " prefix followed by the assistant's
  // summary.
  const QString name = QCoreApplication::translate("AssistantAgent", "Assistant: ") + QString::fromStdString(summary);
  sources_.replace_text(text, path, name);
}

}  // namespace tonvel_ui::models
