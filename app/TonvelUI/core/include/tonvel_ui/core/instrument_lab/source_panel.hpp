#pragma once
// The instrument source panel's words and marks: the compile status, one
// line per diagnostic, the message an opened file's failed compile gives,
// and where the save dialog starts.

#include <filesystem>
#include <optional>
#include <span>
#include <string>
#include <string_view>

#include "tonvel_bridge/compile_result.hpp"
#include "tonvel_design/core/tokens.hpp"

namespace tonvel_ui::core {

namespace source_panel_text {
inline constexpr std::string_view kTitle = "Tonvel source";
inline constexpr std::string_view kInsert = "Insert into Composition";
inline constexpr std::string_view kInsertHelp = "Add this definition to the document's source (undoable)";
inline constexpr std::string_view kSave = "Save\u2026";
inline constexpr std::string_view kOpen = "Open\u2026";
}  // namespace source_panel_text

// A line with a symbol in a colour.
struct MarkedLine {
  std::string text;
  std::string_view symbol;
  tonvel_design::core::ColorToken color = tonvel_design::core::ColorToken::text;

  bool operator==(const MarkedLine&) const = default;
};

// "compiles" with a check in the success colour, or "does not compile" with
// a stop sign in the danger colour.
MarkedLine source_status(bool compiles);

// "E0001: message — suggestion": errors with the stop sign in the danger
// colour, every other severity with the warning triangle.
MarkedLine diagnostic_label(const tonvel_bridge::TonvelDiagnostic& diagnostic);

// Why an opened file did not compile: its first diagnostic's code and
// message, or "The definition does not compile." without one.
std::string open_compile_failure(std::span<const tonvel_bridge::TonvelDiagnostic> diagnostics);

// The save dialog starts in the project's "instruments" folder when the
// document is a project whose file is known and that folder exists; none
// lets the platform choose.
std::optional<std::filesystem::path> save_start_folder(bool is_project,
                                                       const std::optional<std::filesystem::path>& document_file);

}  // namespace tonvel_ui::core
