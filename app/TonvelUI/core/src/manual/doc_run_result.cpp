/*
 * Turns the compile result of a manual code block into the verdict shown beside it. The verdict
 * holds an ok flag, a summary sentence, the diagnostics, whether the outcome matches what the
 * block's tag documents, and whether the block can be played. Module and expected-error blocks are
 * judged against their tag. Other blocks are playable when they compile to a timeline. It also
 * formats the compile and render summary lines.
 */
#include "tonvel_ui/core/manual/doc_run_result.hpp"

#include "tonvel_base/number_text.hpp"

#include <algorithm>

namespace tonvel_ui::core {
namespace {

using tonvel_base::fixed_number_text;

DocRunResult outcome(bool ok, std::string summary, const tonvel_bridge::CompileResult& compiled, bool as_documented,
                     bool playable) {
  return {ok, std::move(summary), compiled.diagnostics, as_documented, playable};
}

}  // namespace

DocRunResult doc_run_result(const DocCodeTag& tag, std::string_view program,
                            const std::optional<tonvel_bridge::CompileResult>& compiled) {
  // A missing result carries no diagnostics and counts as neither documented nor playable.
  if (!compiled) return {false, "The compiler did not answer.", {}, false, false};
  const bool has_error = !compiled->errors().empty();
  switch (tag.kind) {
    case DocCodeTag::Kind::module:
      // A module that fails is still as documented: the block only promises
      // to be a module. It is not ok, so the reader sees it failing.
      if (has_error) return outcome(false, "Does not compile.", *compiled, true, false);
      return outcome(true, "Module compiles. Import it from a composition.", *compiled, true, false);
    case DocCodeTag::Kind::expected_error: {
      const auto& ds = compiled->diagnostics;
      // The block passes only if compilation failed and some diagnostic carries exactly the
      // documented code. A different code, or a success, reports "Expected error" as undocumented.
      const bool named = std::any_of(ds.begin(), ds.end(), [&](const auto& d) { return d.code == tag.value; });
      if (!compiled->ok && named) {
        return outcome(false, "Fails with " + tag.value + ", as documented.", *compiled, true, false);
      }
      return outcome(false, "Expected error " + tag.value + ".", *compiled, false, false);
    }
    default:
      break;
  }
  // For programs and fragments, success with a timeline is playable. Without a timeline, any
  // errors or the word "composition" anywhere in the text count as a failed program. Anything else
  // is taken as definitions only, which is documented but not playable.
  if (compiled->ok && compiled->timeline) return outcome(true, doc_compile_line(*compiled), *compiled, true, true);
  if (has_error || program.find("composition") != std::string_view::npos) {
    return outcome(false, "Does not compile.", *compiled, false, false);
  }
  return outcome(true, "Definitions compile. Use them from a composition to hear them.", *compiled, true, false);
}

DocRunResult doc_render_failure() { return {false, "The block compiled but could not be rendered.", {}, false, false}; }

// Example: tracks with 3 and 5 notes lasting 4.5 s, with total_us 12300, give "Compiles: 8
// note(s), 2 track(s), 4.50 s" followed by "compiled in 12.3 ms.". Without a timeline all three
// counts stay zero.
std::string doc_compile_line(const tonvel_bridge::CompileResult& compiled) {
  std::size_t notes = 0;
  std::size_t tracks = 0;
  double duration = 0;
  if (compiled.timeline) {
    for (const auto& track : compiled.timeline->tracks) notes += track.notes.size();
    tracks = compiled.timeline->tracks.size();
    duration = compiled.timeline->duration_sec;
  }
  return "Compiles: " + std::to_string(notes) + " note(s), " + std::to_string(tracks) + " track(s), " +
         fixed_number_text(duration, 2) + " s \xE2\x80\x94 compiled in " +
         fixed_number_text(compiled.stats.total_us / 1000.0, 1) + " ms.";
}

// Duration, peak and loudness are each shown with one decimal.
std::string doc_render_line(double duration_seconds, double peak_db, double lufs) {
  return fixed_number_text(duration_seconds, 1) + " s \xC2\xB7 peak " + fixed_number_text(peak_db, 1) +
         " dBFS \xC2\xB7 " + fixed_number_text(lufs, 1) + " LUFS";
}

}  // namespace tonvel_ui::core
