#pragma once
// What the code workspace shows around its editor, worked out without a
// screen: the source tabs (order, titles, images, error badges, which can
// be removed), the footer's caret text and its theme-and-size label, and
// the editor's text size as the settings hold it.

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "tonvel_bridge/compile_result.hpp"
#include "tonvel_ui/core/code/syntax_theme.hpp"
#include "tonvel_ui/core/file_names.hpp"

namespace tonvel_ui::core {

// The editor's text size: its default and the range the menu and the
// settings step within (the settings table holds its setting).
inline constexpr double kDefaultFontSize = 13;
inline constexpr double kMinFontSize = 9;
inline constexpr double kMaxFontSize = 28;
// The least height the console is given, also below a lower stored
// preference.
inline constexpr double kMinConsoleHeight = 90;
inline constexpr double kMinEditorPaneHeight = 160;

struct SourceTab {
  std::string path;
  // The last path component.
  std::string title;
  bool is_main = false;
  bool selected = false;
  // Errors whose file is exactly this path; no badge when 0.
  std::int64_t errors = 0;
  // Every tab but the main file's offers "Remove from Project".
  bool removable() const { return !is_main; }
  // "music.note" for the main file, "doc.text" for the others.
  std::string_view symbol() const { return is_main ? "music.note" : "doc.text"; }

  bool operator==(const SourceTab&) const = default;
};

// The last component of a path ("src/drums.tonvel" → "drums.tonvel").
std::string last_path_component(std::string_view path);

// The number of errors whose file equals `path` exactly.
std::int64_t error_count(const std::vector<tonvel_bridge::TonvelDiagnostic>& diagnostics, std::string_view path);

// One tab per path, in the order given (the model's source order); a
// selected path that names no source selects no tab.
// Titles are the shown names of `names`.
std::vector<SourceTab> source_tabs(const std::vector<std::string>& paths, std::string_view main,
                                   std::string_view selected,
                                   const std::vector<tonvel_bridge::TonvelDiagnostic>& diagnostics,
                                   const ShownSourceNames& names = {});

// "Ln 12, Col 4".
std::string caret_text(std::int64_t line, std::int64_t column);

// The stored size as the editor gets it: the default for a value that is
// missing or not a finite positive number.
double font_size_or_default(std::optional<double> stored);
// The size as a whole number of points (truncated), for labels.
std::int64_t whole_points(double size);
// "Aurora · 13 pt".
std::string theme_size_label(const SyntaxTheme& theme, double size);
// The menu's steps, each clamping on its own side only: from 40, larger
// gives 28 and smaller 39.
double larger_text(double size);
double smaller_text(double size);
// The settings window's stepper: the stored size moved by `step` points
// and kept within 9…28 (13.5 → 14.5).
double stepped_font_size(double size, int step);

}  // namespace tonvel_ui::core
