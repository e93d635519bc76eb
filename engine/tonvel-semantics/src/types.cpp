// Checking values against declared types, with the one conversion the
// language allows: an exact Number where a Duration is expected.

#include "tonvel_semantics/types.hpp"

#include <fmt/format.h>

#include "eval/evaluator.hpp"

namespace tonvel_semantics::eval {
namespace {

using value::Tag;

// Goes through number_as_double, so an Exact is compared as its nearest double; both bounds are
// inclusive.
bool in_range(const Value& v, double lo, double hi) {
  double x = v.number_as_double();
  return x >= lo && x <= hi;  // false for NaN
}

// The kind a plain type name accepts as it is.
std::optional<Tag> plain_kind(std::string_view n) {
  if (n == "Bool") return Tag::Bool;
  if (n == "String") return Tag::Str;
  // Note is accepted as a second name for Pitch.
  if (n == "Pitch" || n == "Note") return Tag::Pitch;
  if (n == "Interval") return Tag::Interval;
  if (n == "Time") return Tag::Time;
  if (n == "Frequency") return Tag::Frequency;
  if (n == "Gain") return Tag::Gain;
  if (n == "Tempo") return Tag::Tempo;
  return std::nullopt;
}

// Type names the language knows but that cannot hold a value; check_type reports them as T3010
// rather than as unknown names.
bool is_non_value(std::string_view n) {
  return n == "TimeSignature" || n == "Pattern" || n == "Sequence" || n == "Instrument" ||
         n == "Bus" || n == "AudioBuffer" || n == "Signal" || n == "ControlSignal";
}

}  // namespace

std::unexpected<Stop> Evaluator::type_mismatch(const ast::TypeExpr& ty, const Value& v, Span span) {
  const std::string_view n = ty.name.name;
  // Only Pan and Velocity show their range, since for them a number of the right kind can still
  // fail by lying outside it.
  const char* suffix = n == "Pan" ? " in [-1, 1]" : (n == "Velocity" ? " in [0, 1]" : "");
  return err("T3009", span,
             fmt::format("expected {}{}, found {} ({})", n, suffix, v.type_name(), v.message_display()));
}

// Returns the value to bind, which can differ from v: an Exact becomes a Duration, and a checked
// list is rebuilt from its checked elements. A name that matches no branch ends as S2004, with
// kTypeNames offered as candidates.
Result<Value> Evaluator::check_type(const ast::TypeExpr& ty, const Value& v, Span span) {
  const std::string_view n = ty.name.name;
  if (n == "Any") return v;
  if (n == "Number") {
    if (v.is_number()) return v;
    return type_mismatch(ty, v, span);
  }
  if (auto kind = plain_kind(n)) {
    if (v.is(*kind)) return v;
    return type_mismatch(ty, v, span);
  }
  if (n == "Duration" || n == "Beat" || n == "Bar") {
    if (v.is(Tag::Duration)) return v;
    // The exact number 1/4 where a Beat is expected becomes a Duration of 1/4; a Float is
    // rejected.
    if (v.is(Tag::Exact)) return Value::duration(v.rational());
    return type_mismatch(ty, v, span);
  }
  if (n == "Velocity" || n == "Pan") {
    const double lo = n == "Pan" ? -1.0 : 0.0;
    if (v.is_number() && in_range(v, lo, 1.0)) return v;
    return type_mismatch(ty, v, span);
  }
  if (n == "List" || n == "Chord" || n == "Scale") {
    if (!v.is(Tag::List)) return type_mismatch(ty, v, span);
    const ast::TypeExpr* elem = nullptr;
    // Chord and Scale check each element as Pitch through this local TypeExpr; elem points at it
    // only for the rest of this call.
    ast::TypeExpr pitch{ast::Ident{"Pitch", ty.span}, {}, ty.span};
    if (n != "List") {
      elem = &pitch;
    } else if (!ty.args.empty()) {
      elem = &ty.args.front();
    }
    // A bare List with no element type accepts its items unchanged.
    if (!elem) return v;
    value::ValueList out;
    out.reserve(v.items().size());
    for (const Value& x : v.items()) {
      auto checked = check_type(*elem, x, span);
      // The element's own failure is what is returned; no second mismatch is raised for the list
      // as a whole.
      if (!checked) return kStop;
      out.push_back(std::move(*checked));
    }
    return Value::list(std::move(out));
  }
  if (is_non_value(n)) {
    return err_hint("T3010", ty.span, fmt::format("'{}' is not a value type in Tonvel 0.1", n),
                    "values can be Number, Bool, String, Pitch, Interval, Duration, Time, "
                    "Frequency, Gain, Tempo, Velocity, Pan, List<T>, Chord, Scale");
  }
  return unknown("S2004", "type", n, ty.name.span,
                 std::vector<std::string_view>(kTypeNames.begin(), kTypeNames.end()));
}

}  // namespace tonvel_semantics::eval
