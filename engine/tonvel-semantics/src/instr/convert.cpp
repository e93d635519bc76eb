// Conversion of values into parameter units, range checks, list and choice
// parameters, and presets.

#include "instr/convert.hpp"

#include <fmt/format.h>

#include <cmath>

namespace tonvel_semantics::instr {

using tonvel_ir::diag::Diagnostic;
using value::Tag;
using value::Value;

namespace {

// A list parameter holds at most this many values: enough for any partial
// table or tuning, small enough that a runaway list cannot reach an engine.
constexpr size_t kMaxListValues = 256;

// Attached when a Seconds parameter is given an exact fraction such as 1/8.
constexpr std::string_view kTempoSyncHelp =
    "for a tempo-synced time write note_value(1/8) or a constant such as eighth; for seconds add "
    "a unit, for example 125ms";

// Numbers in messages: six decimals, halves away from zero, as the value
// display of a float Number.
std::string num_text(double x) { return Value::number(x).display(); }

// The source text under a span, when the span lies inside its file.
std::string_view source_text(const eval::Evaluator& a, Span span) {
  // Gives an empty view when the file index is out of range, the file has no source, the span runs
  // past the end, or the span is empty or reversed.
  if (span.file >= a.modules().files.size()) return {};
  const auto& src = a.modules().files[span.file].source;
  if (!src || span.end > src->size() || span.start >= span.end) return {};
  return std::string_view(*src).substr(span.start, span.end - span.start);
}

// Accepts only digits, '-', '.' and '_', in any order. "1_000" and "-0.5" pass, but "1e3" and the
// empty text do not.
bool numeric_literal(std::string_view text) {
  if (text.empty()) return false;
  for (char c : text) {
    if (!((c >= '0' && c <= '9') || c == '-' || c == '.' || c == '_')) return false;
  }
  return true;
}

// The number a value gives in a unit, when the pair is accepted.
std::optional<double> accepted(const eval::Evaluator& a, ParamUnit unit, const Value& v) {
  // The unit decides which value tags give a number. List and choice units accept nothing here,
  // because convert_param handles them before calling canonical.
  switch (unit) {
    case ParamUnit::Scalar:
    case ParamUnit::Ratio:
    case ParamUnit::Count:
      // Any number is taken here; canonical later refuses a Count that has a fractional part.
      if (v.is_number()) return v.number_as_double();
      return std::nullopt;
    case ParamUnit::Degrees:
      if (v.is_number()) return v.number_as_double();
      if (v.is(Tag::Angle)) return v.real();
      return std::nullopt;
    case ParamUnit::Decibel:
      if (v.is(Tag::Gain)) return v.real();
      return std::nullopt;
    case ParamUnit::Hertz:
      if (v.is(Tag::Frequency)) return v.real();
      return std::nullopt;
    case ParamUnit::Seconds:
      if (v.is(Tag::Time)) return v.real();
      // A duration at tempo 120: 1/4 gives 0.25 * 240 / 120 = 0.5 seconds.
      if (v.is(Tag::Duration)) return v.rational().to_double() * 240.0 / a.music().tempo;
      return std::nullopt;
    case ParamUnit::Semitones:
      if (v.is(Tag::Interval)) return v.real();
      return std::nullopt;
    case ParamUnit::HertzList:
    case ParamUnit::ScalarList:
    case ParamUnit::Choice:
      return std::nullopt;
  }
  // Reached only for a unit value outside the enumerators.
  return std::nullopt;
}

// Used to list choices in messages, for example "sine, saw, square".
std::string join(const std::vector<std::string>& xs, std::string_view sep) {
  std::string out;
  for (size_t i = 0; i < xs.size(); ++i) {
    if (i > 0) out += sep;
    out += xs[i];
  }
  return out;
}

}  // namespace

// Fills the "expects ..." part of the T3006 messages.
std::string_view expected_text(ParamUnit unit) {
  switch (unit) {
    case ParamUnit::Scalar:
      return "a number";
    case ParamUnit::Ratio:
      return "a ratio in [0, 1] or a percentage";
    case ParamUnit::Decibel:
      return "a level in dB";
    case ParamUnit::Hertz:
      return "a frequency (Hz, kHz)";
    case ParamUnit::Seconds:
      return "a time (ms, s) or a musical duration";
    case ParamUnit::Semitones:
      return "an interval (st, cents)";
    case ParamUnit::Count:
      return "an integer";
    case ParamUnit::Degrees:
      return "an angle (deg)";
    case ParamUnit::HertzList:
      return "a list of frequencies";
    case ParamUnit::ScalarList:
      return "a list of numbers";
    case ParamUnit::Choice:
      return "one of its named choices";
  }
  // Fallback for a unit value outside the enumerators.
  return "a number";
}

// Only the five units whose values carry a unit get a suffix. Scalar, Ratio, Count, the list units
// and Choice get "".
std::string_view unit_suffix(ParamUnit unit) {
  switch (unit) {
    case ParamUnit::Decibel:
      return "dB";
    case ParamUnit::Hertz:
      return "Hz";
    case ParamUnit::Seconds:
      return "s";
    case ParamUnit::Semitones:
      return "st";
    case ParamUnit::Degrees:
      return "deg";
    default:
      return "";
  }
}

// Refuses a value the unit does not accept, a Count with a fractional part, and any NaN or
// infinite result. Each refusal is reported at span and returns nothing.
std::optional<double> canonical(eval::Evaluator& a, ParamUnit unit, const Value& v, Span span,
                                std::string_view label) {
  if (auto x = accepted(a, unit, v)) {
    // Infinite values have no fractional part to speak of; they are refused
    // below as not finite rather than as fractions.
    if (unit == ParamUnit::Count && std::isfinite(*x) && *x - std::trunc(*x) != 0.0) {
      a.err("T3006", span, fmt::format("{} expects an integer, found {}", label, num_text(*x)));
      return std::nullopt;
    }
    // Catches NaN and both infinities, for any unit.
    if (!std::isfinite(*x)) {
      a.err("T3005", span, fmt::format("{} is not a finite number", label));
      return std::nullopt;
    }
    return *x;
  }
  // At most one suggestion is added, taken from the first of the branches below that matches.
  auto d = Diagnostic::error("T3006", span,
                             fmt::format("{} expects {}, found {} ({})", label, expected_text(unit),
                                         v.type_name(), v.message_display()));
  const std::string_view suffix = unit_suffix(unit);
  // Degrees is left out because a bare number is already accepted as degrees, so a number never
  // reaches here for that unit.
  const bool suffixed = unit == ParamUnit::Decibel || unit == ParamUnit::Hertz ||
                        unit == ParamUnit::Seconds || unit == ParamUnit::Semitones;
  // Only a non-integer exact value gets the tempo hint. An exact with denominator 1 falls through
  // to the later branches.
  if (unit == ParamUnit::Seconds && v.is(Tag::Exact) && v.rational().den != 1) {
    d = tonvel_ir::diag::with_suggestion(std::move(d), std::string(kTempoSyncHelp));
  } else if (v.is(Tag::Str)) {
    d = tonvel_ir::diag::with_suggestion(std::move(d), "this name is not defined as a value");
  } else if (unit == ParamUnit::Hertz && v.is(Tag::Pitch)) {
    d = tonvel_ir::diag::with_suggestion(std::move(d), "convert the pitch with hz(p)");
  } else if (v.is_number() && suffixed) {
    const std::string_view text = source_text(a, span);
    // A literal such as 440 for a Hertz parameter gives "add the unit: 440Hz" and a fix that
    // inserts "Hz" at the empty span at its end.
    if (numeric_literal(text)) {
      d = tonvel_ir::diag::with_suggestion(std::move(d),
                                           fmt::format("add the unit: {}{}", text, suffix));
      d = tonvel_ir::diag::with_fix(std::move(d), fmt::format("append '{}'", suffix),
                                    Span{span.file, span.end, span.end}, std::string(suffix));
    } else {
      d = tonvel_ir::diag::with_suggestion(std::move(d),
                                           fmt::format("add the unit: value{}", suffix));
    }
  }
  a.report(std::move(d));
  return std::nullopt;
}

// Returns true only when it reported. Bounds are inclusive, and a NaN value is never reported. A
// descriptor with min >= max turns the check off. Example: min 20, max 20000, value 25000 Hz
// reports "= 25000.000000Hz is outside [20.000000Hz, 20000.000000Hz]".
bool check_range(eval::Evaluator& a, std::string_view label, ParamUnit unit, Span span,
                 double value, double min, double max) {
  if (!(min < max)) return false;
  if (!(value < min || value > max)) return false;
  const std::string_view s = unit_suffix(unit);
  a.err("T3005", span,
        fmt::format("{} = {}{} is outside [{}{}, {}{}]", label, num_text(value), s,
                    num_text(min), s, num_text(max), s));
  return true;
}

std::optional<ParamValue> convert_param(eval::Evaluator& a, std::string_view context,
                                        const ParamDesc& desc, const Value& v, Span span) {
  // For example "parameter 'cutoff' of model 'synth'".
  const std::string label = fmt::format("parameter '{}' of {}", desc.name, context);
  if (desc.unit == ParamUnit::HertzList || desc.unit == ParamUnit::ScalarList) {
    if (!v.is(Tag::List)) {
      a.err("T3006", span,
            fmt::format("{} expects {}, found {}", label, expected_text(desc.unit),
                        v.type_name()));
      return std::nullopt;
    }
    const ParamUnit elem = desc.unit == ParamUnit::HertzList ? ParamUnit::Hertz : ParamUnit::Scalar;
    tonvel_ir::music::ListValue out;
    // The reservation is capped, so a huge list does not reserve huge storage before it is
    // refused.
    out.reserve(std::min(v.items().size(), kMaxListValues));
    // Conversion stops at the first element that fails conversion or the range check, and the
    // whole list is refused.
    for (const Value& x : v.items()) {
      auto n = canonical(a, elem, x, span, label);
      if (!n) return std::nullopt;
      if (check_range(a, label, elem, span, *n, desc.min, desc.max)) return std::nullopt;
      out.push_back(*n);
    }
    // The size limit is checked only after every element passed, so a 257-element list of valid
    // values is refused here.
    if (out.size() > kMaxListValues) {
      a.err("T3005", span, fmt::format("{} accepts at most {} values", label, kMaxListValues));
      return std::nullopt;
    }
    return ParamValue{std::move(out)};
  }
  // A wrong type is reported as T3006, and an unknown choice name as S2024.
  if (desc.unit == ParamUnit::Choice) {
    const std::string choices = join(desc.choices, ", ");
    if (!v.is(Tag::Str)) {
      a.err_hint("T3006", span,
                 fmt::format("{} expects one of its choices, found {}", label, v.type_name()),
                 fmt::format("choices: {}", choices));
      return std::nullopt;
    }
    for (const auto& c : desc.choices) {
      // Exact, case-sensitive comparison; the stored choice string is returned.
      if (c == v.text()) return ParamValue{c};
    }
    auto d = Diagnostic::error("S2024", span,
                               fmt::format("'{}' is not a choice of {}", v.text(), label));
    std::vector<std::string_view> cands(desc.choices.begin(), desc.choices.end());
    // A close candidate gives both a suggestion and a replacing fix. Otherwise all choices are
    // listed.
    if (auto best = eval::closest(v.text(), cands)) {
      d = tonvel_ir::diag::with_suggestion(std::move(d), fmt::format("did you mean '{}'?", *best));
      d = tonvel_ir::diag::with_fix(std::move(d), fmt::format("replace with '{}'", *best), span,
                                    std::string(*best));
    } else {
      d = tonvel_ir::diag::with_suggestion(std::move(d), fmt::format("choices: {}", choices));
    }
    a.report(std::move(d));
    return std::nullopt;
  }
  // Every remaining unit is a single number.
  auto n = canonical(a, desc.unit, v, span, label);
  if (!n) return std::nullopt;
  if (check_range(a, label, desc.unit, span, *n, desc.min, desc.max)) return std::nullopt;
  return ParamValue{*n};
}

// Plain assignment, so when a name appears among both the numbers and the choices, the choice ends
// up stored.
void apply_preset(ParamMap& params, const PresetDesc& preset) {
  for (const auto& [name, x] : preset.values) params[name] = ParamValue{x};
  for (const auto& [name, c] : preset.choices) params[name] = ParamValue{c};
}

}  // namespace tonvel_semantics::instr
