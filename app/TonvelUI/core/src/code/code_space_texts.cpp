/*
 * Small text and number helpers for the code space: file names for tabs, per-file error counts,
 * the caret label, and font sizes kept between kMinFontSize and kMaxFontSize. source_tabs builds
 * one SourceTab per path, marking the main and selected files and attaching that file's count of
 * Error-severity diagnostics.
 */
#include "tonvel_ui/core/code/code_space_texts.hpp"

#include <algorithm>
#include <cmath>
#include <fmt/format.h>
#include <unordered_map>

#include "tonvel_base/saturate.hpp"

namespace tonvel_ui::core {

std::string last_path_component(std::string_view path) {
  // Without a slash the whole path is returned, and a trailing slash gives an empty name: "a/b/"
  // gives "".
  const auto slash = path.rfind('/');
  return std::string(slash == std::string_view::npos ? path : path.substr(slash + 1));
}

std::int64_t error_count(const std::vector<tonvel_bridge::TonvelDiagnostic>& diagnostics, std::string_view path) {
  return std::ranges::count_if(diagnostics, [path](const tonvel_bridge::TonvelDiagnostic& d) {
    return d.severity == tonvel_bridge::DiagnosticSeverity::Error && d.file == path;
  });
}

std::vector<SourceTab> source_tabs(const std::vector<std::string>& paths, std::string_view main,
                                   std::string_view selected,
                                   const std::vector<tonvel_bridge::TonvelDiagnostic>& diagnostics,
                                   const ShownSourceNames& names) {
  // One pass over the diagnostics, however many tabs there are.
  std::unordered_map<std::string_view, std::int64_t> errors;
  for (const auto& d : diagnostics) {
    if (d.severity == tonvel_bridge::DiagnosticSeverity::Error) ++errors[d.file];
  }
  std::vector<SourceTab> tabs;
  tabs.reserve(paths.size());
  for (const std::string& path : paths) {
    // A path missing from the map had no errors and gets 0.
    const auto found = errors.find(path);
    tabs.push_back({path, names.shown_name(path), path == main, path == selected,
                    found == errors.end() ? 0 : found->second});
  }
  return tabs;
}

std::string caret_text(std::int64_t line, std::int64_t column) { return fmt::format("Ln {}, Col {}", line, column); }

double font_size_or_default(std::optional<double> stored) {
  // Missing, NaN, infinite, zero and negative stored sizes all fall back to kDefaultFontSize.
  if (!stored || !std::isfinite(*stored) || *stored <= 0) return kDefaultFontSize;
  return *stored;
}

// Truncates toward zero, so 12.9 shows as 12.
std::int64_t whole_points(double size) { return tonvel_base::saturating_cast<std::int64_t>(std::trunc(size)); }

std::string theme_size_label(const SyntaxTheme& theme, double size) {
  return fmt::format("{} \u00b7 {} pt", theme.name, whole_points(size));
}

double larger_text(double size) { return std::min(size + 1, kMaxFontSize); }

double smaller_text(double size) { return std::max(size - 1, kMinFontSize); }

// Unlike larger_text and smaller_text, this first repairs an invalid size and then clamps, so a
// NaN size with step 1 gives kDefaultFontSize + 1, kept within the range.
double stepped_font_size(double size, int step) {
  return std::clamp(font_size_or_default(size) + step, kMinFontSize, kMaxFontSize);
}

}  // namespace tonvel_ui::core
