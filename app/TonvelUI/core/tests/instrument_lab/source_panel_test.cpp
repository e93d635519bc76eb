/*
 * Checks the plain texts and markers behind the instrument lab's source panel. These cover the
 * compile status line, the label and icon for each diagnostic severity, the message shown when a
 * definition fails to open, and the folder the save dialog starts in.
 */
#include "tonvel_ui/core/instrument_lab/source_panel.hpp"

#include <gtest/gtest.h>

#include "tonvel_testing/temp_dir.hpp"
#include "tonvel_ui/core/design_names.hpp"

namespace tonvel_ui::core {
namespace {

using tonvel_bridge::DiagnosticSeverity;

// Only the severity and the suggestion vary, so every label below shares the same code and
// message.
tonvel_bridge::TonvelDiagnostic panel_diagnostic(DiagnosticSeverity severity, std::optional<std::string> suggestion) {
  tonvel_bridge::TonvelDiagnostic d;
  d.code = "E2001";
  d.severity = severity;
  d.message = "unknown parameter";
  d.suggestion = std::move(suggestion);
  return d;
}

TEST(SourcePanel, StatusAndDiagnostics) {
  EXPECT_EQ(source_status(true), (MarkedLine{"compiles", "checkmark.circle.fill", td::ColorToken::ok}));
  EXPECT_EQ(source_status(false), (MarkedLine{"does not compile", "xmark.octagon.fill", td::ColorToken::danger}));
  // An error's suggestion follows an em dash. Warnings, info and hints share the triangle icon and
  // the warning colour.
  EXPECT_EQ(diagnostic_label(panel_diagnostic(DiagnosticSeverity::Error, "did you mean cutoff?")),
            (MarkedLine{"E2001: unknown parameter \u2014 did you mean cutoff?", "xmark.octagon.fill",
                        td::ColorToken::danger}));
  for (DiagnosticSeverity s : {DiagnosticSeverity::Warning, DiagnosticSeverity::Info, DiagnosticSeverity::Hint})
    EXPECT_EQ(diagnostic_label(panel_diagnostic(s, std::nullopt)),
              (MarkedLine{"E2001: unknown parameter", "exclamationmark.triangle.fill", td::ColorToken::warning}));
}

TEST(SourcePanel, OpenFailures) {
  // With no diagnostics there is a generic sentence. Otherwise the text is the first diagnostic's
  // code and message, without its suggestion and without the later warning.
  EXPECT_EQ(open_compile_failure({}), "The definition does not compile.");
  const tonvel_bridge::TonvelDiagnostic two[] = {panel_diagnostic(DiagnosticSeverity::Error, "x"),
                                                 panel_diagnostic(DiagnosticSeverity::Warning, std::nullopt)};
  EXPECT_EQ(open_compile_failure(two), "E2001: unknown parameter");
}

TEST(SourcePanel, SaveDialogStartsInTheInstrumentsFolderWhenThereIsOne) {
  tonvel_testing::TempDir dir("tonvel-lab-save");
  const auto project = dir / "Song.tonvelproject";
  std::filesystem::create_directories(project);
  // The project folder exists, but it has no "instruments" subfolder yet, so there is no start
  // folder. A false flag or an absent project also gives none.
  EXPECT_EQ(save_start_folder(true, project), std::nullopt);
  std::filesystem::create_directories(project / "instruments");
  EXPECT_EQ(save_start_folder(true, project), project / "instruments");
  EXPECT_EQ(save_start_folder(false, project), std::nullopt);
  EXPECT_EQ(save_start_folder(true, std::nullopt), std::nullopt);
}

}  // namespace
}  // namespace tonvel_ui::core
