/*
 * Reads the "// expect:" lines of a test source and checks each one against what a compile gave.
 * expectation_lines extracts the directives in file order. check_expectation dispatches on the
 * first word (ok, error, deterministic, tracks, notes or duration) and returns a message only on
 * failure. file_failures runs all of them and adds a failure for errors that no expectation
 * mentions. words and trim split on Unicode white space as decode_utf8 reads it, not on ASCII
 * bytes alone.
 */
#include "expectations.hpp"

#include <fmt/format.h>

#include <charconv>
#include <cmath>
#include <cstdint>

#include "text.hpp"
#include "tonvel_base/number_text.hpp"
#include "tonvel_base/utf8.hpp"
#include "tonvel_cli/render/render_hash.hpp"

namespace tonvel_cli {
namespace {

// Matched only at the start of a trimmed line, so a marker that follows code on the same line is
// ignored.
constexpr std::string_view kMarker = "// expect:";
// How far a program's duration may be from an expected one, in seconds.
constexpr double kDurationTolerance = 0.001;

// The text split at runs of white space (Unicode), empty words dropped.
std::vector<std::string_view> words(std::string_view text) {
  std::vector<std::string_view> out;
  // start holds the byte offset of the word in progress. A word ends at the first decoded
  // white-space code point, so a multi-byte space splits words the same way an ASCII space does.
  std::size_t i = 0;
  std::optional<std::size_t> start;
  while (i < text.size()) {
    const std::size_t at = i;
    const tonvel_base::Decoded d = tonvel_base::decode_utf8(text, i);
    i += d.length;
    if (tonvel_base::is_unicode_white_space(d.cp)) {
      if (start) out.push_back(text.substr(*start, at - *start));
      start.reset();
    } else if (!start) {
      start = at;
    }
  }
  if (start) out.push_back(text.substr(*start));
  return out;
}

std::string_view trim(std::string_view text) {
  std::vector<std::string_view> w = words(text);
  if (w.empty()) return {};
  // The result is a view into the original text, from the first word's start to the last word's
  // end, so white space inside it is kept.
  const char* begin = w.front().data();
  const char* end = w.back().data() + w.back().size();
  return {begin, static_cast<std::size_t>(end - begin)};
}

// What a failed count or duration expectation says when the file compiled
// to no program at all.
constexpr std::string_view kNoProgram = "but there is no program";

std::optional<std::string> check_count(std::string_view kind, std::string_view argument,
                                       std::optional<std::uint64_t> count) {
  const std::optional<std::uint64_t> expected = read_unsigned(argument);
  if (!expected) return fmt::format("invalid argument '{}' for {}", argument, kind);
  // With no program, count is empty and never equals a parsed number, so that case always goes on
  // to a failure message.
  if (count == expected) return std::nullopt;
  // "tracks" and "notes" name the noun in the plural; one of them is singular.
  const std::string_view noun = *expected == 1 ? kind.substr(0, kind.size() - 1) : kind;
  if (!count) return fmt::format("expected {} {} {}", argument, noun, kNoProgram);
  return fmt::format("expected {} {}, got {}", argument, noun, *count);
}

std::optional<std::string> check_duration(std::string_view argument, const tonvel_ir::music::Program* program) {
  std::string_view number = argument;
  while (number.ends_with('s')) number.remove_suffix(1);
  double expected = 0.0;
  auto [ptr, ec] = std::from_chars(number.data(), number.data() + number.size(), expected);
  // The whole remaining text must parse as a finite number: "", "2.5x" and "inf" are all invalid.
  if (number.empty() || ec != std::errc() || ptr != number.data() + number.size() || !std::isfinite(expected)) {
    return fmt::format("invalid argument '{}' for duration", argument);
  }
  if (!program) return fmt::format("expected a duration of {} s {}", argument, kNoProgram);
  // For example, an expected 2.5 holds for a duration of 2.5004 s and fails for 2.502 s.
  if (std::fabs(program->stats.duration_sec - expected) <= kDurationTolerance) return std::nullopt;
  return fmt::format("expected a duration of {} s, got {} s", argument,
                     tonvel_base::message_number_text(program->stats.duration_sec));
}

std::optional<std::string> check_deterministic(const tonvel_ir::music::Program* program) {
  if (!program) return "expected a deterministic render but there is no program";
  // Renders the program twice and compares the hashes; a render error is reported as its own
  // failure rather than as a mismatch.
  auto first = render_hash(*program);
  if (!first) return fmt::format("render failed: {}", first.error());
  auto second = render_hash(*program);
  if (!second) return fmt::format("render failed: {}", second.error());
  if (*first != *second) return "two renders of the same program differ";
  return std::nullopt;
}

}  // namespace

std::vector<std::string> expectation_lines(std::string_view source) {
  std::vector<std::string> out;
  while (!source.empty()) {
    const std::size_t end = source.find('\n');
    std::string_view line = source.substr(0, end);
    // The last line may have no newline; npos makes source empty, which ends the loop after that
    // line.
    source = end == std::string_view::npos ? std::string_view() : source.substr(end + 1);
    if (line.ends_with('\r')) line.remove_suffix(1);
    line = trim(line);
    if (line.starts_with(kMarker)) out.emplace_back(trim(line.substr(kMarker.size())));
  }
  return out;
}

std::optional<std::string> check_expectation(std::string_view expectation, const Compiled& compiled) {
  const std::vector<std::string_view> w = words(expectation);
  // An empty expectation or "ok" always holds here; unexpected errors are caught separately by
  // file_failures.
  if (w.empty() || w[0] == "ok") return std::nullopt;
  const std::string_view kind = w[0];
  // Words after the second are ignored.
  const std::optional<std::string_view> argument = w.size() > 1 ? std::optional(w[1]) : std::nullopt;
  const auto* program = compiled.program;
  if (kind == "error") {
    if (!argument) {
      // A bare "error" holds when any error occurred; with a code, that code must be among the
      // errors.
      if (!compiled.error_codes.empty()) return std::nullopt;
      return "expected an error";
    }
    for (const std::string& code : compiled.error_codes) {
      if (code == *argument) return std::nullopt;
    }
    return fmt::format("expected error {}, got [{}]", *argument, fmt::join(compiled.error_codes, ", "));
  }
  if (kind == "deterministic") return check_deterministic(program);
  // Count and duration kinds need an argument; without one they fall through to "unknown
  // expectation".
  if (argument && kind == "tracks") {
    return check_count(kind, *argument, program ? std::optional<std::uint64_t>(program->tracks.size()) : std::nullopt);
  }
  if (argument && kind == "notes") {
    return check_count(kind, *argument, program ? std::optional(program->stats.notes) : std::nullopt);
  }
  if (argument && kind == "duration") return check_duration(*argument, program);
  return fmt::format("unknown expectation '{}'", kind);
}

std::vector<std::string> file_failures(std::string_view source, const Compiled& compiled) {
  const std::vector<std::string> expectations = expectation_lines(source);
  std::vector<std::string> failures;
  bool about_errors = false;
  // Any expectation that starts with "error" turns off the "unexpected errors" failure, even one
  // that is later reported as unknown.
  for (const std::string& e : expectations) about_errors = about_errors || e.starts_with("error");
  if (!about_errors && !compiled.error_codes.empty()) {
    failures.push_back(fmt::format("unexpected errors: {}", fmt::join(compiled.error_codes, ", ")));
  }
  for (const std::string& e : expectations) {
    if (auto failure = check_expectation(e, compiled)) failures.push_back(std::move(*failure));
  }
  return failures;
}

}  // namespace tonvel_cli
