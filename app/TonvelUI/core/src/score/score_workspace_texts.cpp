/*
 * Builds the score workspace's user-facing strings: a summary of counts, export results with their
 * approximation warnings, and the zoom factor as a whole percentage. Each function is a standalone
 * formatter that shares no state with the others.
 */
#include "tonvel_ui/core/score/score_workspace_texts.hpp"

#include <cmath>

#include "tonvel_base/saturate.hpp"

namespace tonvel_ui::core::score {

std::string summary_text(std::size_t parts, std::size_t measures, std::size_t pages) {
  return std::to_string(parts) + " parts \u00B7 " + std::to_string(measures) + " measures \u00B7 " +
         std::to_string(pages) + " pages";
}

std::string warnings_label(std::size_t count) { return std::to_string(count) + " approximation(s)"; }

std::string bullet(std::string_view item) { return "\u2022 " + std::string(item); }

std::string pdf_written_text(std::size_t pages) { return "PDF written: " + std::to_string(pages) + " page(s)"; }

// With no warnings, only the file name is reported; otherwise the name is left out and the
// warnings follow, joined by semicolons.
std::string exported_text(std::string_view file_name, const std::vector<std::string>& warnings) {
  if (warnings.empty()) return "Exported " + std::string(file_name);
  std::string text = "Exported with " + std::to_string(warnings.size()) + " approximation(s): ";
  for (std::size_t k = 0; k < warnings.size(); ++k) {
    if (k > 0) text += "; ";
    text += warnings[k];
  }
  return text;
}

long long zoom_percent(double zoom) {
  return tonvel_base::saturating_cast<long long>(std::trunc(zoom * 100));
}

std::string zoom_readout(double zoom) { return std::to_string(zoom_percent(zoom)) + " %"; }

std::string zoom_accessible_value(double zoom) { return std::to_string(zoom_percent(zoom)) + " percent"; }

}  // namespace tonvel_ui::core::score
