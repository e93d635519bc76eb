/*
 * Implements the semantic Value: shared texts and lists, type names, size-bounded display text,
 * ordering and equality, and the binary arithmetic between the language's kinds. Numbers come as
 * Exact rationals or Floats and count as one kind; exact number arithmetic falls back to floats
 * when it leaves the 64-bit range, while durations stay rational and report Overflow instead.
 * arithmetic dispatches on the pair of tags and yields either a value or an error: Unsupported,
 * DivisionByZero, Overflow, or a Message carrying a help text for common mix-ups. Its rvalue
 * overload first tries to extend an unshared string or list in place.
 */
#include "tonvel_semantics/value.hpp"

#include <fmt/format.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <utility>

#include "tonvel_base/number_text.hpp"
#include "tonvel_base/saturate.hpp"
#include "tonvel_base/utf8.hpp"
#include "tonvel_lexer/token.hpp"
#include "tonvel_parser/expr_text.hpp"

namespace tonvel_semantics::value {
namespace {

using tonvel_ir::time::checked_add;
using tonvel_ir::time::checked_div;
using tonvel_ir::time::checked_mul;
using tonvel_ir::time::checked_sub;
using BinOp = tonvel_parser::ast::BinOp;

// Floats in displays are rounded to six decimals. Magnitudes from 1e15 on have
// no digits there any more (and x × 1e6 could overflow), so they stay as they are.
std::string float_display(double x) {
  // Example: 0.30000000000000004 scales to 300000.00000000006, rounds to 300000 and divides back
  // to 0.3; NaN and infinities skip the rounding.
  if (std::isfinite(x) && std::fabs(x) < 1e15) x = std::round(x * 1e6) / 1e6;
  return tonvel_base::message_number_text(x);
}

// Exact and Float both name as Number, so messages do not show which representation a number uses.
std::string_view kind_name(Tag tag) {
  switch (tag) {
    case Tag::Exact:
    case Tag::Float:
      return "Number";
    case Tag::Bool:
      return "Bool";
    case Tag::Str:
      return "String";
    case Tag::Pitch:
      return "Pitch";
    case Tag::PitchClass:
      return "PitchClass";
    case Tag::Interval:
      return "Interval";
    case Tag::Duration:
      return "Duration";
    case Tag::Time:
      return "Time";
    case Tag::Frequency:
      return "Frequency";
    case Tag::Gain:
      return "Gain";
    case Tag::Tempo:
      return "Tempo";
    case Tag::Angle:
      return "Angle";
    case Tag::List:
      return "List";
    case Tag::Nothing:
      return "Nothing";
  }
  return "Nothing";
}

// Both Number representations count as one kind.
bool same_kind(const Value& a, const Value& b) {
  return a.tag() == b.tag() || (a.is_number() && b.is_number());
}

bool is_arith(BinOp op) {
  return op == BinOp::Add || op == BinOp::Sub || op == BinOp::Mul || op == BinOp::Div ||
         op == BinOp::Rem;
}

bool is_plus_minus(BinOp op) { return op == BinOp::Add || op == BinOp::Sub; }

bool is_scalable(Tag t) {  // kinds that a Number multiplies
  return t == Tag::Interval || t == Tag::Time || t == Tag::Frequency || t == Tag::Tempo;
}

// Yields unordered when either side is NaN; known turns that into an empty result.
std::partial_ordering order_doubles(double a, double b) { return a <=> b; }

std::optional<std::partial_ordering> known(std::partial_ordering o) {
  if (o == std::partial_ordering::unordered) return std::nullopt;
  return o;
}

// Floor of a rational (its denominator is positive).
int64_t floor_of(const Rational& r) {
  // Example: -7/2 truncates to q = -3; the remainder is nonzero and num negative, so q becomes -4,
  // the floor of -3.5.
  int64_t q = r.num / r.den;
  if (r.num % r.den != 0 && r.num < 0) --q;
  return q;
}

[[nodiscard]] OpResult float_arith(BinOp op, double x, double y) {
  double r = 0.0;
  switch (op) {
    case BinOp::Add:
      r = x + y;
      break;
    case BinOp::Sub:
      r = x - y;
      break;
    case BinOp::Mul:
      r = x * y;
      break;
    case BinOp::Div:
      if (y == 0.0) return DivisionByZero{};
      r = x / y;
      break;
    case BinOp::Rem:
      if (y == 0.0) return DivisionByZero{};
      r = std::fmod(x, y);
      // Shifts a negative remainder up by |y|: fmod(-7, 3) is -1 and becomes 2, while fmod(7, -3)
      // stays 1.
      if (r < 0) r += std::fabs(y);
      break;
    default:
      return Unsupported{};
  }
  // Any non-finite result, NaN included, is reported as Overflow rather than stored as a number.
  if (!std::isfinite(r)) return Overflow{};
  return Value::number(r);
}

[[nodiscard]] OpResult dur_plus_minus(BinOp op, const Rational& a, const Rational& b) {
  // An empty checked result becomes Overflow; durations are not retried in floats as plain numbers
  // are.
  auto r = op == BinOp::Add ? checked_add(a, b) : checked_sub(a, b);
  if (!r) return Overflow{};
  return Value::duration(*r);
}

// Help texts returned as Message errors when an operator meets a common kind mix-up; each names
// what to write instead.
constexpr std::string_view kGainHelp =
    "gains combine with gains: -6dB + 3dB; use linear(g) or db(x) to convert";
constexpr std::string_view kPitchHelp =
    "to transpose a pitch add an interval: D4 + 2st, A4 + 25cents";
constexpr std::string_view kDurationHelp =
    "durations can be added, subtracted, scaled by a number or divided by a duration";
constexpr std::string_view kSecondsHelp =
    "seconds and musical durations are different types; convert with seconds(d) or beats(d)";
constexpr std::string_view kStrHelp = "convert the other operand with str(x)";

}  // namespace

// Texts and lists are made as modifiable objects behind their const handles,
// so append_in_place may extend one that it holds alone.
Value Value::str(std::string_view text) {
  return Value(Tag::Str, SharedText(std::make_shared<std::string>(text)));
}

Value Value::list(ValueList items) {
  return Value(Tag::List, SharedList(std::make_shared<ValueList>(std::move(items))));
}

bool Value::append_in_place(const Value& other) {
  // A value never appends itself, and only Str onto Str or List onto List qualifies; false tells
  // the caller to build a new value.
  if (tag_ != other.tag_ || &other == this) return false;
  if (tag_ == Tag::Str) {
    SharedText& mine = text_;
    // A use count of 1 means no other handle shares this text, so changing it through the
    // const_cast is not seen by any other Value.
    if (mine.use_count() != 1) return false;
    const_cast<std::string&>(*mine).append(other.text());
    return true;
  }
  if (tag_ == Tag::List) {
    SharedList& mine = list_;
    if (mine.use_count() != 1) return false;
    const ValueList& extra = other.items();
    auto& items = const_cast<ValueList&>(*mine);
    items.insert(items.end(), extra.begin(), extra.end());
    return true;
  }
  return false;
}

// Wraps an existing shared list without copying, so it may share storage with other values, and
// append_in_place then declines to extend it.
Value Value::list(SharedList items) { return Value(Tag::List, std::move(items)); }

// Example: [1, 2.5] is List<Number> because both number forms are one kind, [1, true] is
// List<Any>, and an empty list is just List.
std::string Value::type_name() const {
  if (tag_ != Tag::List) return std::string(kind_name(tag_));
  const ValueList& xs = items();
  if (xs.empty()) return "List";
  for (const Value& x : xs) {
    if (!same_kind(x, xs.front())) return "List<Any>";
  }
  return "List<" + xs.front().type_name() + ">";
}

std::string Value::display() const {
  std::string out;
  // With UINT64_MAX as the limit the result of append_display is not needed.
  append_display(out, UINT64_MAX);
  return out;
}

// Returns nothing when the text would pass max_bytes; whatever was written up to that point is
// dropped.
std::optional<std::string> Value::display_within(uint64_t max_bytes) const {
  std::string out;
  if (!append_display(out, max_bytes)) return std::nullopt;
  return out;
}

std::string Value::message_display() const {
  std::string out;
  if (append_display(out, kMessageDisplayBytes)) return out;
  // Writing stopped past the limit: keep whole characters only.
  size_t end = std::min<size_t>(out.size(), kMessageDisplayBytes);
  // Steps back over UTF-8 continuation bytes so the cut falls on the first byte of a character,
  // which is dropped with everything after it.
  while (end > 0 && end < out.size() && tonvel_base::is_continuation_byte(static_cast<unsigned char>(out[end]))) {
    --end;
  }
  out.resize(end);
  // The ellipsis is added after the cut, so the result can be up to its three bytes longer than
  // kMessageDisplayBytes.
  out += "…";
  return out;
}

// Appends this value's text to out and returns whether out is still within max_bytes; on false,
// out holds a partial text that callers discard or trim.
bool Value::append_display(std::string& out, uint64_t max_bytes) const {
  switch (tag_) {
    case Tag::Exact:
      out += rational().text();
      break;
    case Tag::Float:
      out += float_display(real());
      break;
    case Tag::Bool:
      out += as_bool() ? "true" : "false";
      break;
    case Tag::Str:
      // Checked before the copy: the text itself may be the large part, so
      // only the part that fits (and one byte more, to pass the limit) is
      // written.
      if (const uint64_t room = max_bytes - std::min<uint64_t>(out.size(), max_bytes);
          text().size() > room) {
        out.append(text(), 0, static_cast<size_t>(room) + 1);
        return false;
      }
      out += text();
      break;
    case Tag::Pitch:
      out += pitch_name(real());
      break;
    case Tag::PitchClass:
      out += tonvel_parser::format::pitch_class_text(pc().letter, pc().accidental);
      break;
    case Tag::Interval:
      out += float_display(real()) + "st";
      break;
    case Tag::Duration:
      // Durations show as a rational fraction of a whole note, so a quarter reads as one fourth of
      // a whole note.
      out += rational().text() + " of a whole note";
      break;
    case Tag::Time:
      out += float_display(real()) + "s";
      break;
    case Tag::Frequency:
      out += float_display(real()) + "Hz";
      break;
    case Tag::Gain:
      out += float_display(real()) + "dB";
      break;
    case Tag::Tempo:
      out += float_display(real()) + "bpm";
      break;
    case Tag::Angle:
      out += float_display(real()) + "deg";
      break;
    case Tag::List: {
      out += "[";
      bool first = true;
      for (const Value& x : items()) {
        if (!first) out += ", ";
        first = false;
        // Each element is checked as it is written, so a list that would
        // make a huge text stops early.
        if (out.size() > max_bytes || !x.append_display(out, max_bytes)) return false;
      }
      out += "]";
      break;
    }
    case Tag::Nothing:
      out += "nothing";
      break;
  }
  // Fixed-size parts are written whole and checked only here, so out may pass max_bytes by one
  // such part before false is returned.
  return out.size() <= max_bytes;
}

// Gives the byte length that + on two strings would produce, summed in 64 bits, and 0 for any
// other operation or kinds.
uint64_t text_result_len(BinOp op, const Value& a, const Value& b) {
  if (op != BinOp::Add || !a.is(Tag::Str) || !b.is(Tag::Str)) return 0;
  return static_cast<uint64_t>(a.text().size()) + b.text().size();
}

OpError type_err(std::string_view text) { return Message{std::string(text)}; }

std::string pitch_name(double x) {
  // A pitch that is not a number has no name; show the number instead.
  if (!std::isfinite(x)) return tonvel_base::message_number_text(x);
  static constexpr const char* kNames[12] = {"C",  "C#", "D",  "D#", "E",  "F",
                                             "F#", "G",  "G#", "A",  "A#", "B"};
  // Example: 69.5 rounds to 70, class 10 (A#) and octave 4, and (69.5 - 70) * 100 gives -50, so
  // the name is A#4-50cents.
  const double rounded = std::round(x);
  const int64_t cls = pitch_class_number(x);
  const int64_t oct = pitch_octave(x);
  const int64_t cents =
      tonvel_base::saturating_cast<int64_t>(std::round((x - rounded) * 100.0));
  // cls always lies in 0 through 11, since pitch_class_number reduces modulo 12 into that range.
  std::string out = fmt::format("{}{}", kNames[cls], oct);
  if (cents != 0) out += fmt::format("{:+}cents", cents);
  return out;
}

int64_t pitch_octave(double midi) {
  const int64_t r = tonvel_base::saturating_cast<int64_t>(std::round(midi));
  // Negative numbers are floor-divided: r = -1 gives -(0 / 12) - 1 = -1, and the final -1 makes
  // octave -2; r = 60 gives 5 - 1, so MIDI 60 is C4.
  return (r >= 0 ? r / 12 : -((-(r + 1)) / 12) - 1) - 1;
}

int64_t pitch_class_number(double midi) {
  const int64_t r = tonvel_base::saturating_cast<int64_t>(std::round(midi));
  // Adding 12 before the second modulo keeps negative numbers in range: r = -1 gives (-1 + 12) %
  // 12 = 11, a B.
  return ((r % 12) + 12) % 12;
}

// Equal temperament with MIDI 69 at 440 Hz: 81 gives 440 × 2 = 880 Hz.
double pitch_hz(double midi) { return 440.0 * std::pow(2.0, (midi - 69.0) / 12.0); }

// Returns nothing when the values cannot be ordered: different kinds, NaN on either side, or kinds
// that reach the default branch, such as lists and pitch classes.
std::optional<std::partial_ordering> compare(const Value& a, const Value& b) {
  Tag ta = a.tag(), tb = b.tag();
  if (a.is_number() && b.is_number()) {
    // Two Exacts compare as rationals, so equal fractions never differ through rounding; a mix of
    // Exact and Float goes through doubles.
    if (ta == Tag::Exact && tb == Tag::Exact) return a.rational() <=> b.rational();
    return known(order_doubles(a.number_as_double(), b.number_as_double()));
  }
  bool a_rat = ta == Tag::Exact || ta == Tag::Duration;
  bool b_rat = tb == Tag::Exact || tb == Tag::Duration;
  // An Exact and a Duration compare by their rationals, so 1/4 equals a Duration of 1/4; a Float
  // against a Duration stays unordered.
  if (a_rat && b_rat) return a.rational() <=> b.rational();
  if (ta != tb) return std::nullopt;
  switch (ta) {
    case Tag::Bool:
      return a.as_bool() <=> b.as_bool();
    case Tag::Str: {
      // std::string::compare orders by byte values, with no locale involved.
      int c = a.text().compare(b.text());
      return c < 0 ? std::partial_ordering::less
                   : (c > 0 ? std::partial_ordering::greater : std::partial_ordering::equivalent);
    }
    case Tag::Pitch:
    case Tag::Interval:
    case Tag::Time:
    case Tag::Frequency:
    case Tag::Gain:
    case Tag::Tempo:
    case Tag::Angle:
      return known(order_doubles(a.real(), b.real()));
    default:
      return std::nullopt;
  }
}

bool equal(const Value& a, const Value& b) {
  // Pitch classes compare by the number pitch_class gives for letter and accidental rather than by
  // spelling, and lists compare element by element, which compare alone does not do.
  if (a.is(Tag::PitchClass) && b.is(Tag::PitchClass)) {
    return tonvel_lexer::PitchClassLit::pitch_class(a.pc().letter, a.pc().accidental) ==
           tonvel_lexer::PitchClassLit::pitch_class(b.pc().letter, b.pc().accidental);
  }
  if (a.is(Tag::List) && b.is(Tag::List)) {
    const ValueList& xs = a.items();
    const ValueList& ys = b.items();
    if (xs.size() != ys.size()) return false;
    for (size_t i = 0; i < xs.size(); ++i) {
      if (!equal(xs[i], ys[i])) return false;
    }
    return true;
  }
  auto o = compare(a, b);
  // Anything compare cannot order counts as unequal, so a NaN number is not equal to itself.
  return o && *o == std::partial_ordering::equivalent;
}

// Computes a - b × floor(a / b), so the result takes b's sign: 7 rem -2 is 7 - (-2)(-4) = -1, and
// -7 rem 2 is 1. Any overflowing step gives an empty result.
std::optional<Rational> exact_rem(const Rational& a, const Rational& b) {
  auto q = checked_div(a, b);
  if (!q) return std::nullopt;
  auto prod = checked_mul(b, Rational::integer(floor_of(*q)));
  if (!prod) return std::nullopt;
  return checked_sub(a, *prod);
}

OpResult num_arith(BinOp op, const Value& a, const Value& b) {
  if (!is_arith(op)) return Unsupported{};
  if (a.is(Tag::Exact) && b.is(Tag::Exact)) {
    const Rational& y = b.rational();
    // Zero divisors are caught before exact_arith, so they become DivisionByZero and are never
    // retried in floats.
    if ((op == BinOp::Div || op == BinOp::Rem) && y.num == 0) return DivisionByZero{};
    if (auto r = exact_arith(op, a.rational(), y)) return Value::exact(*r);
    // The exact result left the 64-bit range: redo the operation in floats.
  }
  return float_arith(op, a.number_as_double(), b.number_as_double());
}

OpResult dur_scale(const Value& d, const Value& factor, bool divide) {
  std::optional<Rational> f;
  if (factor.is(Tag::Exact)) {
    f = factor.rational();
  } else {
    f = tonvel_ir::time::approximate(40320, factor.real());
    if (!f) return Overflow{};
  }
  // The zero test is on the rational factor, so a Float that approximates to 0 also counts as
  // division by zero.
  if (divide && f->num == 0) return DivisionByZero{};
  auto r = divide ? checked_div(d.rational(), *f) : checked_mul(d.rational(), *f);
  if (!r) return Overflow{};
  return Value::duration(*r);
}

OpResult arithmetic(BinOp op, Value&& a, const Value& b) {
  // Only + tries the in-place append; when it declines, the const overload builds a new value.
  if (op == BinOp::Add && a.append_in_place(b)) return std::move(a);
  return arithmetic(op, std::as_const(a), b);
}

// Branches are tried in order and the first matching pair of tags wins; pairs none accepts end as
// Unsupported, except + with a String on either side, which gets the str() help.
OpResult arithmetic(BinOp op, const Value& a, const Value& b) {
  if (!is_arith(op)) return Unsupported{};
  const Tag ta = a.tag(), tb = b.tag();
  const bool pm = is_plus_minus(op);

  if (a.is_number() && b.is_number()) return num_arith(op, a, b);

  if (a.is_number()) {
    if (is_scalable(tb) && op == BinOp::Mul) {
      // A number on the left only multiplies: 2 * 3st gives 6st.
      return Value::of_float_kind(tb, a.number_as_double() * b.real());
    }
    if (tb == Tag::Duration) {
      // Only an exact number adds to or subtracts from a duration; a Float falls through every
      // branch and ends as Unsupported.
      if (pm && ta == Tag::Exact) return dur_plus_minus(op, a.rational(), b.rational());
      if (op == BinOp::Mul) return dur_scale(b, a, false);
    }
    if (tb == Tag::Gain) return type_err(kGainHelp);
  }

  if (ta == Tag::Pitch) {
    // A bare number beside a pitch is refused with the transposition hint rather than taken as
    // semitones.
    if (b.is_number() && pm) return type_err(kPitchHelp);
    if (tb == Tag::Interval && pm) {
      return Value::pitch(op == BinOp::Add ? a.real() + b.real() : a.real() - b.real());
    }
    // Pitch minus pitch is the interval between them: A4 - C4 is 69 - 60 = 9 semitones.
    if (tb == Tag::Pitch && op == BinOp::Sub) return Value::interval(a.real() - b.real());
  }
  if (ta == Tag::Interval && tb == Tag::Pitch && op == BinOp::Add) {
    return Value::pitch(a.real() + b.real());
  }

  // Dividing by zero is caught here, before the float division could produce an infinity.
  if ((is_scalable(ta) || ta == Tag::Angle) && b.is_number() &&
      (op == BinOp::Mul || op == BinOp::Div)) {
    double k = b.number_as_double();
    if (op == BinOp::Div && k == 0.0) return DivisionByZero{};
    return Value::of_float_kind(ta, op == BinOp::Mul ? a.real() * k : a.real() / k);
  }
  // Same-kind scalable values add and subtract within their kind, and their ratio is a plain
  // Number: 880Hz / 440Hz is 2.
  if (is_scalable(ta) && tb == ta) {
    if (pm)
      return Value::of_float_kind(ta, op == BinOp::Add ? a.real() + b.real() : a.real() - b.real());
    if (op == BinOp::Div) {
      if (b.real() == 0.0) return DivisionByZero{};
      return Value::number(a.real() / b.real());
    }
  }
  // Angles and gains only add and subtract among themselves; a Gain with a Number on its right
  // gets the gain help for any operator.
  if ((ta == Tag::Angle || ta == Tag::Gain) && tb == ta && pm) {
    return Value::of_float_kind(ta, op == BinOp::Add ? a.real() + b.real() : a.real() - b.real());
  }
  if (ta == Tag::Gain && b.is_number()) return type_err(kGainHelp);

  if (ta == Tag::Duration) {
    if (b.is_number()) {
      if (pm && tb == Tag::Exact) return dur_plus_minus(op, a.rational(), b.rational());
      if (op == BinOp::Mul || op == BinOp::Div) return dur_scale(a, b, op == BinOp::Div);
    }
    if (tb == Tag::Duration) {
      if (pm) return dur_plus_minus(op, a.rational(), b.rational());
      // Duration over duration is an exact Number: 1/2 divided by 1/8 is 4.
      if (op == BinOp::Div) {
        if (b.rational().num == 0) return DivisionByZero{};
        auto q = checked_div(a.rational(), b.rational());
        if (!q) return Overflow{};
        return Value::exact(*q);
      }
      return type_err(kDurationHelp);
    }
    if (tb == Tag::Time) return type_err(kSecondsHelp);
  }
  if (ta == Tag::Time && tb == Tag::Duration) return type_err(kSecondsHelp);

  if (ta == Tag::Str && tb == Tag::Str && op == BinOp::Add) {
    return Value::str(a.text() + b.text());
  }
  if (ta == Tag::List && tb == Tag::List && op == BinOp::Add) {
    ValueList out;
    out.reserve(a.items().size() + b.items().size());
    out.insert(out.end(), a.items().begin(), a.items().end());
    out.insert(out.end(), b.items().begin(), b.items().end());
    return Value::list(std::move(out));
  }
  // Transposes each element of a list, such as a chord, by the interval; one element that is not a
  // Pitch makes the whole operation Unsupported.
  if (ta == Tag::List && tb == Tag::Interval && pm) {
    ValueList out;
    out.reserve(a.items().size());
    for (const Value& x : a.items()) {
      if (!x.is(Tag::Pitch)) return Unsupported{};
      out.push_back(Value::pitch(op == BinOp::Add ? x.real() + b.real() : x.real() - b.real()));
    }
    return Value::list(std::move(out));
  }
  if (op == BinOp::Add && (tb == Tag::Str || ta == Tag::Str)) return type_err(kStrHelp);
  return Unsupported{};
}

std::optional<int64_t> integer_value(const Value& v) {
  if (v.is(Tag::Exact)) {
    if (v.rational().den == 1) return v.rational().num;
    return std::nullopt;
  }
  if (v.is(Tag::Float)) {
    double x = v.real();
    // Only Floats below 9e15 in magnitude are taken, where every integer-valued double converts to
    // int64_t exactly: 3.0 gives 3, 3.5 gives nothing.
    if (std::fabs(x) < 9e15 && x == std::trunc(x)) return static_cast<int64_t>(x);
  }
  return std::nullopt;
}

// Gives the source spelling of an operator for messages, with the word forms for or and and.
std::string_view op_symbol(BinOp op) {
  switch (op) {
    case BinOp::Or:
      return "or";
    case BinOp::And:
      return "and";
    case BinOp::Eq:
      return "==";
    case BinOp::Ne:
      return "!=";
    case BinOp::Lt:
      return "<";
    case BinOp::Le:
      return "<=";
    case BinOp::Gt:
      return ">";
    case BinOp::Ge:
      return ">=";
    case BinOp::Add:
      return "+";
    case BinOp::Sub:
      return "-";
    case BinOp::Mul:
      return "*";
    case BinOp::Div:
      return "/";
    case BinOp::Rem:
      return "%";
  }
  return "?";
}

}  // namespace tonvel_semantics::value
