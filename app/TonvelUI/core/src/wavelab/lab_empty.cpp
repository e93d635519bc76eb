/*
 * Chooses what a lab panel says when it has nothing to draw: empty_reason turns facts about the
 * source into an optional reason, and lab_empty pairs that reason, or a silence message, with a
 * title.
 */
#include "tonvel_ui/core/wavelab/lab_empty.hpp"

namespace tonvel_ui::core {

std::optional<std::string> empty_reason(const EmptyReasonFacts& facts) {
  using namespace lab_empty_text;
  if (!facts.source.is_engine()) {
    if (facts.rendered) return std::nullopt;
    // A file source shows its load error when one is held, else the import prompt.
    if (facts.source.kind == LabSourceKind::file) return facts.file_error.value_or(std::string(kImportPrompt));
    return std::string(facts.has_timeline ? kRenderNotReady : kCompileFirst);
  }
  if (!facts.in_engine) return std::string(kNotInEngine);
  if (facts.tap_frames == 0) return std::string(kNoAudioYet);
  return std::nullopt;
}

LabEmptyText lab_empty(bool silent, const std::optional<std::string>& reason) {
  using namespace lab_empty_text;
  if (silent) return {std::string(kSilence), std::string(kSilenceMessage)};
  return {std::string(kNoSignal), reason.value_or(std::string(kNothingToMeasure))};
}

}  // namespace tonvel_ui::core
