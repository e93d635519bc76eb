/*
 * Builds the short texts the wave editor shows and reads aloud: signal facts, the selection, the
 * zoom level, numbered edit rows, an accessibility summary and export results. It also picks the
 * range an edit applies to, and refuses a FLAC export when the depth is 0.
 */
#include "tonvel_ui/core/wavelab/wave_editor_texts.hpp"

#include <algorithm>
#include <filesystem>

#include "tonvel_base/number_text.hpp"
#include "tonvel_base/saturate.hpp"
#include "tonvel_design/core/format.hpp"
#include "tonvel_ui/core/design_names.hpp"

namespace tonvel_ui::core {

using tonvel_base::fixed_number_text;

FrameRange wave_edit_target(const std::optional<FrameRange>& selection, std::int64_t frames) {
  // With no selection the whole signal is the target; a negative frame count gives the empty range
  // 0–0.
  return selection.value_or(FrameRange{0, std::max<std::int64_t>(frames, 0)});
}

std::string wave_signal_facts(std::int64_t frames, double sample_rate, std::int64_t channels) {
  return std::to_string(frames) + " frames · " + td::format::time(static_cast<double>(frames) / sample_rate) + " · " +
         std::to_string(tonvel_base::saturating_cast<std::int64_t>(sample_rate)) + " Hz · " + std::to_string(channels) +
         " ch";
}

std::string wave_selection_text(const FrameRange& selection, double sample_rate) {
  return "Selection " + std::to_string(selection.lower) + " – " + std::to_string(selection.upper) + " (" +
         fixed_number_text(static_cast<double>(selection.count()) / sample_rate * 1000, 1) + " ms)";
}

std::string wave_zoom_text(double frames_per_point) {
  // Below one sample per point the ratio is inverted, so 0.25 reads "4.0 points per sample".
  if (frames_per_point < 1) return fixed_number_text(1 / frames_per_point, 1) + " points per sample";
  return fixed_number_text(frames_per_point, 1) + " samples per point";
}

std::string wave_edit_row(std::size_t index, const WaveEdit& edit) {
  // Rows are numbered from 1.
  return std::to_string(index + 1) + ". " + edit.title();
}

std::string wave_editor_accessible_value(std::int64_t frames, std::size_t edits,
                                         const std::optional<FrameRange>& selection) {
  return std::to_string(frames) + " frames, " + std::to_string(edits) + " edits, " +
         (selection ? "selection of " + std::to_string(selection->count()) + " frames" : "no selection");
}

bool wave_export_refused(std::string_view file_name, std::int64_t depth) {
  // Only a depth of 0 can lead to a refusal.
  if (depth != 0) return false;
  std::string extension = std::filesystem::path(file_name).extension().string();
  // Lowercases ASCII letters only, so ".FLAC" and ".Flac" match as well.
  std::transform(extension.begin(), extension.end(), extension.begin(),
                 [](unsigned char c) { return static_cast<char>(c >= 'A' && c <= 'Z' ? c - 'A' + 'a' : c); });
  return extension == ".flac";
}

std::string wave_export_message(std::string_view file_name, std::int64_t frames, std::int64_t clipped) {
  std::string text = "Exported " + std::string(file_name) + ": " + std::to_string(frames) + " frames";
  // The clipped count is added only when at least one sample clipped.
  if (clipped >= 1) text += ", " + std::to_string(clipped) + " samples clipped at full scale";
  return text;
}

}  // namespace tonvel_ui::core
