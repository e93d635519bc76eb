/*
 * Builds the source panel's status lines: a compile badge, one marked line per diagnostic, the
 * first diagnostic's text when opening fails, and the folder a save dialog starts in. Each marked
 * line pairs text with a symbol name and a colour token.
 */
#include "tonvel_ui/core/instrument_lab/source_panel.hpp"

#include <system_error>

#include "tonvel_ui/core/design_names.hpp"
#include "tonvel_ui/core/instrument_lab/instrument_lab_texts.hpp"

namespace tonvel_ui::core {

namespace {

constexpr std::string_view kStopSymbol = "xmark.octagon.fill";
constexpr std::string_view kWarningSymbol = "exclamationmark.triangle.fill";

}  // namespace

MarkedLine source_status(bool compiles) {
  if (compiles) return {"compiles", "checkmark.circle.fill", td::ColorToken::ok};
  return {"does not compile", kStopSymbol, td::ColorToken::danger};
}

MarkedLine diagnostic_label(const tonvel_bridge::TonvelDiagnostic& d) {
  std::string text = lab_text::diagnostic_line(d.code, d.message);
  // A diagnostic's optional suggestion follows the message after an em dash.
  if (d.suggestion) text += " \u2014 " + *d.suggestion;
  // Only Error severity gets the stop symbol and the danger colour. Every other severity shows the
  // warning triangle.
  if (d.severity == tonvel_bridge::DiagnosticSeverity::Error)
    return {std::move(text), kStopSymbol, td::ColorToken::danger};
  return {std::move(text), kWarningSymbol, td::ColorToken::warning};
}

std::string open_compile_failure(std::span<const tonvel_bridge::TonvelDiagnostic> diagnostics) {
  // With no diagnostics, the generic "definition does not compile" text is returned. Otherwise
  // only the first diagnostic is reported.
  if (diagnostics.empty()) return std::string(lab_text::kDefinitionDoesNotCompile);
  return lab_text::diagnostic_line(diagnostics.front().code, diagnostics.front().message);
}

std::optional<std::filesystem::path> save_start_folder(bool is_project,
                                                       const std::optional<std::filesystem::path>& document_file) {
  // Only a project with a known document path can offer its "instruments" subfolder.
  if (!is_project || !document_file) return std::nullopt;
  std::filesystem::path folder = *document_file / "instruments";
  std::error_code ec;
  // The error_code overload reports filesystem failures instead of throwing, so an error and a
  // non-directory both give none.
  if (!std::filesystem::is_directory(folder, ec)) return std::nullopt;
  return folder;
}

}  // namespace tonvel_ui::core
