// The built-ins of pitches.

#include "builtins/pitches.hpp"

#include <fmt/format.h>

#include <algorithm>
#include <compare>
#include <span>
#include <vector>

#include "builtins/scales.hpp"

namespace tonvel_semantics::builtins::pitches {
namespace {

using value::Tag;

// Each step is added in semitones to the root, so root 60 with steps 0, 4, 7 gives 60, 64, 67.
Value pitch_list(double root, std::span<const uint8_t> steps) {
  ValueList out;
  out.reserve(steps.size());
  for (uint8_t s : steps) out.push_back(Value::pitch(root + s));
  return Value::list(std::move(out));
}

// scale() and chord(): a root and the name of a row of the mode or chord table.
std::optional<Value> named_steps(Call& c, bool is_scale) {
  auto root = c.pitch(0);
  if (!root) return std::nullopt;
  const std::string* name = c.text(1);
  if (!name) return std::nullopt;
  // Modes and chord rows are separate lookups, so "major" in scale() is the mode and in chord() is
  // the chord row.
  if (is_scale) {
    if (auto m = mode_by_name(*name)) return pitch_list(*root, m->second);
  } else if (auto steps = chord_intervals(*name)) {
    return pitch_list(*root, *steps);
  }
  auto names = is_scale ? mode_names() : chord_names();
  // An unknown name is reported as S2001 at the name argument, with every mode or chord name
  // offered.
  c.evaluator().unknown("S2001", is_scale ? "scale mode" : "chord quality", *name, c.arg_span(1),
                        std::vector<std::string_view>(names.begin(), names.end()));
  return std::nullopt;
}

}  // namespace

std::optional<Value> hz(Call& c) {
  auto p = c.pitch(0);
  if (!p) return std::nullopt;
  return Value::frequency(value::pitch_hz(*p));
}

std::optional<Value> midi(Call& c) {
  auto x = c.num(0);
  if (!x) return std::nullopt;
  // The range is inclusive, and the negated test also rejects NaN. Fractional numbers pass through
  // as microtonal pitches.
  if (!(*x >= -12.0 && *x <= 140.0)) {
    return c.fail("T3005", c.arg_span(0),
                  fmt::format("MIDI note {} is outside [-12, 140]", c.arg(0).message_display()));
  }
  return Value::pitch(*x);
}

std::optional<Value> pitch_number(Call& c) {
  auto p = c.pitch(0);
  if (!p) return std::nullopt;
  // An integral pitch number comes back exact; a non-finite one is T3005 at the call.
  return c.finite(*p, c.span());
}

std::optional<Value> scale(Call& c) { return named_steps(c, true); }
std::optional<Value> chord(Call& c) { return named_steps(c, false); }

std::optional<Value> transpose(Call& c) {
  const Value& by = c.arg(1);
  // The interval is checked first, so a wrong interval is reported even when the first argument is
  // wrong too.
  if (!by.is(Tag::Interval)) return c.bad(1, "an Interval such as 7st");
  const Value& x = c.arg(0);
  if (x.is(Tag::Pitch)) return Value::pitch(x.real() + by.real());
  if (x.is(Tag::List)) {
    ValueList out;
    out.reserve(x.items().size());
    for (const Value& p : x.items()) {
      // The first non-pitch element aborts the whole call. An empty list gives an empty list.
      if (!p.is(Tag::Pitch)) return c.bad(0, "a Pitch or a list of pitches");
      out.push_back(Value::pitch(p.real() + by.real()));
    }
    return Value::list(std::move(out));
  }
  return c.bad(0, "a Pitch or a list of pitches");
}

std::optional<Value> invert(Call& c) {
  const ValueList* xs = c.list(0);
  if (!xs) return std::nullopt;
  std::vector<double> ps;
  for (const Value& x : *xs) {
    if (!x.is(Tag::Pitch)) return c.bad(0, "a list of pitches");
    ps.push_back(x.real());
  }
  auto n = c.integer(1);
  if (!n) return std::nullopt;
  // The bound of 64 limits the work of the loops below. An empty chord is rejected because those
  // loops take its front and back.
  if (ps.empty() || *n > 64 || *n < -64) {
    return c.fail("T3005", c.span(), "invert needs a non-empty chord and at most 64 inversions");
  }
  // A total order, so that a NaN pitch cannot break the sort.
  std::stable_sort(ps.begin(), ps.end(),
                   [](double x, double y) { return std::strong_order(x, y) < 0; });
  // Only one loop runs. A positive n lifts the lowest note an octave n times; a negative n lowers
  // the highest. [60, 64, 67] gives [64, 67, 72] with n = 1 and [55, 60, 64] with n = -1.
  for (int64_t i = 0; i < *n; ++i) {
    double low = ps.front();
    ps.erase(ps.begin());
    ps.push_back(low + 12.0);
  }
  for (int64_t i = 0; i > *n; --i) {
    double high = ps.back();
    ps.pop_back();
    ps.insert(ps.begin(), high - 12.0);
  }
  ValueList out;
  for (double p : ps) out.push_back(Value::pitch(p));
  return Value::list(std::move(out));
}

std::optional<Value> degree(Call& c) {
  auto n = c.integer(0);
  if (!n) return std::nullopt;
  int64_t oct = 4;
  if (c.count() == 2) {
    auto o = c.integer(1);
    if (!o) return std::nullopt;
    oct = *o;
  }
  const auto& key = c.evaluator().music().key;
  if (!key) {
    c.evaluator().err_hint("M4018", c.span(), "degree() needs the key of the composition",
                           "declare it before the tracks: key D minor");
    return std::nullopt;
  }
  // The key is checked before the ranges, so a missing key is reported as M4018 whatever the
  // arguments are.
  if (*n < 1 || *n > 128 || oct < -1 || oct > 9) {
    return c.fail("T3005", c.span(), "degree() takes a degree from 1 and an octave from -1 to 9");
  }
  auto steps = mode_steps(key->mode);
  const auto count = static_cast<int64_t>(steps.size());
  const int64_t k = *n - 1;
  // Degrees past the mode's length roll into higher octaves, and the + 12 puts octave -1 at 0.
  // With tonic 0 and a first step of 0, degree 1 in octave 4 is 60, and degree 8 of a seven-step
  // mode is 72.
  const int64_t p =
      (oct + k / count) * 12 + key->tonic + steps[static_cast<size_t>(k % count)] + 12;
  return Value::pitch(static_cast<double>(p));
}

std::optional<Value> octave(Call& c) {
  auto p = c.pitch(0);
  if (!p) return std::nullopt;
  return Value::exact_int(value::pitch_octave(*p));
}

std::optional<Value> pitch_class(Call& c) {
  auto p = c.pitch(0);
  if (!p) return std::nullopt;
  return Value::exact_int(value::pitch_class_number(*p));
}

std::optional<Value> interval(Call& c) {
  auto from = c.pitch(0);
  if (!from) return std::nullopt;
  auto to = c.pitch(1);
  if (!to) return std::nullopt;
  // The result is negative when to lies below from: from 67 to 60 gives -7.
  return Value::interval(*to - *from);
}

}  // namespace tonvel_semantics::builtins::pitches
