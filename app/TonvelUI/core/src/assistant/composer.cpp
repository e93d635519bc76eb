#include "tonvel_ui/core/assistant/composer.hpp"

#include <fmt/format.h>

#include "tonvel_base/number_text.hpp"
#include "tonvel_ui/core/assistant/diagnostic_line.hpp"
#include "tonvel_ui/core/manual/manual_text.hpp"
#include "tonvel_ui/core/text_case.hpp"
#include "tonvel_ui/core/unicode_text.hpp"

namespace tonvel_ui::core {
namespace {

constexpr std::string_view kFence = "```";

// A closed code block of an answer: its tag and its text, the lines between
// its fences joined by line feeds (a range of the answer itself, since the
// lines were cut at single line feeds).
struct AnswerBlock {
  std::string tag;
  std::string_view text;
};

// Where an open block's text begins: just after its opening fence's line.
struct OpenBlock {
  std::string tag;
  std::size_t text_start = 0;
};

std::vector<AnswerBlock> closed_blocks(std::string_view answer) {
  std::vector<AnswerBlock> blocks;
  std::optional<OpenBlock> open;
  std::size_t start = 0;
  for (;;) {
    // A line ends at a line feed that no carriage return precedes.
    std::size_t end = answer.find('\n', start);
    while (end != std::string_view::npos && end > 0 && answer[end - 1] == '\r') end = answer.find('\n', end + 1);
    const std::size_t line_end = end == std::string_view::npos ? answer.size() : end;
    const std::string_view trimmed = trim_whitespace(answer.substr(start, line_end - start));
    if (trimmed.starts_with(kFence)) {
      if (open) {
        // The text runs to the line feed before this fence; an empty block
        // has no line at all.
        const std::size_t text_end = start > open->text_start ? start - 1 : open->text_start;
        blocks.push_back({std::move(open->tag), answer.substr(open->text_start, text_end - open->text_start)});
        open.reset();
      } else {
        open = OpenBlock{lower_case(trim_whitespace(trimmed.substr(kFence.size()))), line_end + 1};
      }
    }
    if (end == std::string_view::npos) break;
    start = end + 1;
  }
  return blocks;
}

}  // namespace

std::string ComposerError::error_description() const {
  struct Describe {
    std::string operator()(const StillFailing& e) const {
      std::string text = fmt::format("After {} attempts the program still does not compile: ", e.attempts);
      for (std::size_t i = 0; i < e.errors.size() && i < 3; ++i) {
        if (i > 0) text.append("; ");
        text.append(e.errors[i]);
      }
      return text;
    }
    std::string operator()(const Refused& e) const {
      std::string text = "The model declined this request.";
      if (e.text) text.append(" ").append(*e.text);
      return text;
    }
    std::string operator()(const NoCode&) const {
      return "The model answered without a Tonvel program. Try again, or rephrase the request.";
    }
    std::string operator()(const Truncated&) const {
      return "The answer was cut off before the program was complete. Ask for a shorter piece.";
    }
  };
  return std::visit(Describe{}, reason);
}

std::string diagnostic_line(const tonvel_bridge::TonvelDiagnostic& diagnostic) {
  return fmt::format("{} line {}: {}", diagnostic.code, diagnostic.line, diagnostic.message);
}

std::string Composer::system_prompt(std::string_view knowledge) {
  std::string prompt(kInstructions);
  return prompt.append("\n\n").append(knowledge);
}

std::string Composer::first_request(std::string_view prompt) {
  std::string text(kRequestLead);
  return text.append(trim_white_space(prompt));
}

std::string Composer::request_progress(int attempt) {
  if (attempt <= 1) return std::string(kWritingProgress);
  return fmt::format("Correcting compiler errors (attempt {} of {})\u2026", attempt, kMaxAttempts);
}

std::optional<std::string> Composer::extract_program(std::string_view answer) {
  const std::vector<AnswerBlock> blocks = closed_blocks(answer);
  const AnswerBlock* chosen = nullptr;
  for (const AnswerBlock& block : blocks) {
    if (block.tag.starts_with("tonvel")) chosen = &block;
  }
  if (chosen == nullptr && blocks.size() == 1 && blocks.front().tag.empty()) chosen = &blocks.front();
  if (chosen == nullptr) return std::nullopt;
  const std::string_view text = trim_white_space(chosen->text);
  if (text.find("composition") == std::string_view::npos) return std::nullopt;
  std::string program(text);
  program.push_back('\n');
  return program;
}

std::string Composer::repair_message(const std::vector<tonvel_bridge::TonvelDiagnostic>& diagnostics) {
  std::string lines;
  std::size_t count = 0;
  for (const tonvel_bridge::TonvelDiagnostic& d : diagnostics) {
    if (d.severity != tonvel_bridge::DiagnosticSeverity::Error) continue;
    if (count == kMaxRepairErrors) break;
    if (count++ > 0) lines.push_back('\n');
    lines.append(fmt::format("- {} at line {}, column {}: {}", d.code, d.line, d.column, d.message));
    if (d.suggestion) lines.append(" (").append(*d.suggestion).append(")");
  }
  return "The compiler rejected the program:\n\n" + lines +
         "\n\nCorrect it and send the complete corrected program in one `tonvel` block.";
}

std::string Composer::level_message(double peak_db, std::optional<double> lufs) {
  using tonvel_base::fixed_number_text;
  std::string text =
      "The program compiles. Rendered offline it measures: sample peak " + fixed_number_text(peak_db, 1) + " dBFS";
  if (lufs) text.append(", integrated loudness ").append(fixed_number_text(*lufs, 1)).append(" LUFS");
  return text.append(
      ". That is too quiet to listen to comfortably. Raise the track gains (and velocities if needed) so the "
      "render peaks between about -10 and -3 dBFS, keep the balance between the parts, and do not change the "
      "notes. Send the complete program in one `tonvel` block.");
}

tonvel_bridge::RenderOptions Composer::measurement_options(const std::filesystem::path& folder, int run, int attempt) {
  tonvel_bridge::RenderOptions options((folder / fmt::format("composed-{}-{}.wav", run, attempt)).string());
  options.bit_depth = 32;
  options.floating_point = true;
  options.overwrite = true;
  return options;
}

const tonvel_bridge::RenderedFile* Composer::measured_file(const tonvel_bridge::RenderResult& result) {
  return result.ok && !result.files.empty() ? &result.files.front() : nullptr;
}

}  // namespace tonvel_ui::core
