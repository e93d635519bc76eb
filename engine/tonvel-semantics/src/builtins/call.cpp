// Running the built-in functions: argument count, argument readers, and the
// computation of each built-in.

#include <fmt/format.h>

#include <algorithm>
#include <cmath>
#include <compare>

#include "tonvel_semantics/builtins.hpp"

namespace tonvel_semantics::builtins {
namespace {

using eval::Analyzer;
using eval::ArgValue;
using tonvel_ir::diag::Span;
using tonvel_ir::time::Rational;
using value::Tag;
using value::Value;
using value::ValueList;

__extension__ using i128 = __int128;
__extension__ using u128 = unsigned __int128;

// The built-ins in table order; the table's index of a name is its Id.
enum class Id : uint8_t {
  Len,
  Str,
  Min,
  Max,
  Abs,
  Floor,
  Ceil,
  Round,
  Sqrt,
  Pow,
  Sin,
  Cos,
  Exp,
  Ln,
  Clamp,
  Lerp,
  Random,
  RandomInt,
  Choose,
  Shuffle,
  NoteValue,
  Dotted,
  Triplet,
  Seconds,
  Beats,
  Hz,
  Midi,
  PitchNumber,
  Db,
  Linear,
  Scale,
  Chord,
  Transpose,
  Invert,
  Degree,
  Octave,
  PitchClass,
  Interval,
  Euclid,
  Reverse,
  Rotate,
  Take,
  Drop,
  Cycle,
  Concat,
  Contains,
  Sum,
};

struct Arity {
  uint32_t min;
  uint32_t max;
};

constexpr uint32_t kAny = UINT32_MAX;

// Argument counts, in table order.
constexpr std::array<Arity, 47> kArity = {{
    {1, 1}, {1, 1}, {1, kAny}, {1, kAny}, {1, 1}, {1, 1}, {1, 1}, {1, 1}, {1, 1}, {2, 2},
    {1, 1}, {1, 1}, {1, 1},    {1, 1},    {3, 3}, {3, 3}, {0, 0}, {2, 2}, {1, 1}, {1, 1},
    {1, 1}, {1, 1}, {1, 1},    {1, 1},    {1, 1}, {1, 1}, {1, 1}, {1, 1}, {1, 1}, {1, 1},
    {2, 2}, {2, 2}, {2, 2},    {2, 2},    {1, 2}, {1, 1}, {1, 1}, {2, 2}, {2, 2}, {1, 1},
    {2, 2}, {2, 2}, {2, 2},    {2, 2},    {2, 2}, {2, 2}, {1, 1},
}};

Value pitch_list(double root, std::span<const uint8_t> steps) {
  ValueList out;
  out.reserve(steps.size());
  for (uint8_t s : steps) out.push_back(Value::pitch(root + s));
  return Value::list(std::move(out));
}

// One call of one built-in: the readers report T3002 at the argument's span.
class Call {
 public:
  Call(Analyzer& a, const Builtin& b, const std::vector<ArgValue>& args, Span span)
      : a_(a), b_(b), args_(args), span_(span) {}

  std::optional<Value> run(Id id);

 private:
  std::nullopt_t bad(size_t i, std::string_view expected) {
    const Value& v = args_[i].value;
    a_.err_hint("T3002", args_[i].span,
                fmt::format("'{}' expects {}, found {} ({})", b_.name, expected, v.type_name(),
                            v.display()),
                fmt::format("signature: {}", b_.signature));
    return std::nullopt;
  }
  std::nullopt_t fail(std::string_view code, Span at, std::string message) {
    a_.err(code, at, std::move(message));
    return std::nullopt;
  }

  std::optional<double> num(size_t i) {
    const Value& v = args_[i].value;
    if (v.is_number()) return v.number_as_double();
    return bad(i, "a Number");
  }
  std::optional<int64_t> integer(size_t i) {
    if (auto n = value::integer_value(args_[i].value)) return n;
    return bad(i, "an integer");
  }
  std::optional<Rational> dur(size_t i) {
    const Value& v = args_[i].value;
    if (v.is(Tag::Duration) || v.is(Tag::Exact)) return v.rational();
    return bad(i, "a Duration");
  }
  const ValueList* list(size_t i) {
    const Value& v = args_[i].value;
    if (v.is(Tag::List)) return &v.items();
    bad(i, "a List");
    return nullptr;
  }
  const std::string* text(size_t i) {
    const Value& v = args_[i].value;
    if (v.is(Tag::Str)) return &v.text();
    bad(i, "a name such as minor or maj7");
    return nullptr;
  }
  std::optional<double> pitch(size_t i) {
    const Value& v = args_[i].value;
    if (v.is(Tag::Pitch)) return v.real();
    return bad(i, "a Pitch");
  }

  // A float result: not finite is T3005 at `at`; integral below 9e15 is exact.
  std::optional<Value> finite(double x, Span at) {
    if (!std::isfinite(x)) {
      return fail("T3005", at, fmt::format("'{}' is not defined for this argument", b_.name));
    }
    if (std::fabs(x) < 9e15 && x == std::trunc(x)) {
      return Value::exact_int(static_cast<int64_t>(x));
    }
    return Value::number(x);
  }
  // A float result that always stays a float.
  std::optional<Value> float_only(double x, Span at) {
    if (!std::isfinite(x)) {
      return fail("T3005", at, fmt::format("'{}' is not defined for this argument", b_.name));
    }
    return Value::number(x);
  }

  std::optional<Value> min_max(bool is_min);
  std::optional<Value> random_int();
  std::optional<Value> invert();
  std::optional<Value> degree();
  std::optional<Value> euclid();
  std::optional<Value> sum();
  std::optional<Value> transpose();
  std::optional<Value> named_steps(bool is_scale);

  Analyzer& a_;
  const Builtin& b_;
  const std::vector<ArgValue>& args_;
  Span span_;
};

std::optional<Value> Call::min_max(bool is_min) {
  std::vector<std::pair<const Value*, Span>> cands;
  if (args_.size() == 1) {
    const ValueList* xs = list(0);
    if (!xs) return std::nullopt;
    if (xs->empty()) {
      // An empty list is as if no argument had been given.
      a_.err_hint("S2005", span_, fmt::format("wrong number of arguments for '{}'", b_.name),
                  fmt::format("signature: {}", b_.signature));
      return std::nullopt;
    }
    for (const Value& x : *xs) cands.emplace_back(&x, args_[0].span);
  } else {
    for (const ArgValue& x : args_) cands.emplace_back(&x.value, x.span);
  }
  const Value* best = cands.front().first;
  for (size_t i = 1; i < cands.size(); ++i) {
    const Value& c = *cands[i].first;
    auto o = value::compare(c, *best);
    if (!o) {
      return fail(
          "T3002", cands[i].second,
          fmt::format("'{}' cannot compare {} with {}", b_.name, c.type_name(), best->type_name()));
    }
    if (is_min ? *o < 0 : *o > 0) best = &c;
  }
  return *best;
}

std::optional<Value> Call::random_int() {
  auto lo = integer(0);
  if (!lo) return std::nullopt;
  auto hi = integer(1);
  if (!hi) return std::nullopt;
  if (*hi < *lo) {
    return fail("T3005", span_,
                fmt::format("random_int needs lo <= hi, found {} and {}", *lo, *hi));
  }
  // The count can exceed 63 bits (up to 2^64 for the full range), so it is
  // taken in 128 bits; the full range uses the raw 64-bit draw.
  const i128 count = static_cast<i128>(*hi) - *lo + 1;
  i128 offset;
  if (count == (static_cast<i128>(1) << 64)) {
    offset = a_.rng.next();
  } else {
    offset = a_.rng.below(static_cast<uint64_t>(count));
  }
  return Value::exact_int(static_cast<int64_t>(static_cast<i128>(*lo) + offset));
}

std::optional<Value> Call::invert() {
  const ValueList* xs = list(0);
  if (!xs) return std::nullopt;
  std::vector<double> ps;
  for (const Value& x : *xs) {
    if (!x.is(Tag::Pitch)) return bad(0, "a list of pitches");
    ps.push_back(x.real());
  }
  auto n = integer(1);
  if (!n) return std::nullopt;
  if (ps.empty() || *n > 64 || *n < -64) {
    return fail("T3005", span_, "invert needs a non-empty chord and at most 64 inversions");
  }
  // A total order, so that a NaN pitch cannot break the sort.
  std::stable_sort(ps.begin(), ps.end(),
                   [](double x, double y) { return std::strong_order(x, y) < 0; });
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

std::optional<Value> Call::degree() {
  auto n = integer(0);
  if (!n) return std::nullopt;
  int64_t oct = 4;
  if (args_.size() == 2) {
    auto o = integer(1);
    if (!o) return std::nullopt;
    oct = *o;
  }
  if (a_.key_mode >= 14) {
    a_.err_hint("M4018", span_, "degree() needs the key of the composition",
                "declare it before the tracks: key D minor");
    return std::nullopt;
  }
  if (*n < 1 || *n > 128 || oct < -1 || oct > 9) {
    return fail("T3005", span_, "degree() takes a degree from 1 and an octave from -1 to 9");
  }
  auto steps = mode_steps(a_.key_mode);
  const auto c = static_cast<int64_t>(steps.size());
  const int64_t k = *n - 1;
  const int64_t p = (oct + k / c) * 12 + a_.key_tonic + steps[static_cast<size_t>(k % c)] + 12;
  return Value::pitch(static_cast<double>(p));
}

std::optional<Value> Call::euclid() {
  auto hits = integer(0);
  if (!hits) return std::nullopt;
  auto steps = integer(1);
  if (!steps) return std::nullopt;
  if (*steps < *hits || *hits < 0 || *steps < 1) {
    return fail("T3005", span_,
                fmt::format("euclid needs 0 <= hits <= steps and steps > 0, found {} and {}", *hits,
                            *steps));
  }
  if (!checked_len(a_, static_cast<uint64_t>(*steps), span_)) return std::nullopt;
  ValueList out;
  out.reserve(static_cast<size_t>(*steps));
  for (int64_t i = 0; i < *steps; ++i) {
    out.push_back(Value::boolean(static_cast<i128>(i) * *hits % *steps < *hits));
  }
  return Value::list(std::move(out));
}

std::optional<Value> Call::sum() {
  const ValueList* xs = list(0);
  if (!xs) return std::nullopt;
  if (xs->empty()) return Value::exact_int(0);
  Value acc = xs->front();
  for (size_t i = 1; i < xs->size(); ++i) {
    const Value& x = (*xs)[i];
    value::OpResult r = value::arithmetic(tonvel_parser::ast::BinOp::Add, acc, x);
    if (auto* v = std::get_if<Value>(&r)) {
      if (v->is(Tag::List) && !checked_len(a_, v->items().size(), args_[0].span)) {
        return std::nullopt;
      }
      acc = std::move(*v);
      continue;
    }
    if (std::holds_alternative<value::Overflow>(std::get<value::OpError>(r))) {
      a_.overflow(args_[0].span);
      return std::nullopt;
    }
    return fail("T3002", args_[0].span,
                fmt::format("cannot sum {} and {}", acc.type_name(), x.type_name()));
  }
  return acc;
}

std::optional<Value> Call::transpose() {
  const Value& by = args_[1].value;
  if (!by.is(Tag::Interval)) return bad(1, "an Interval such as 7st");
  const Value& x = args_[0].value;
  if (x.is(Tag::Pitch)) return Value::pitch(x.real() + by.real());
  if (x.is(Tag::List)) {
    ValueList out;
    out.reserve(x.items().size());
    for (const Value& p : x.items()) {
      if (!p.is(Tag::Pitch)) return bad(0, "a Pitch or a list of pitches");
      out.push_back(Value::pitch(p.real() + by.real()));
    }
    return Value::list(std::move(out));
  }
  return bad(0, "a Pitch or a list of pitches");
}

std::optional<Value> Call::named_steps(bool is_scale) {
  auto root = pitch(0);
  if (!root) return std::nullopt;
  const std::string* name = text(1);
  if (!name) return std::nullopt;
  if (is_scale) {
    if (auto m = mode_by_name(*name)) return pitch_list(*root, m->second);
  } else if (auto c = chord_intervals(*name)) {
    return pitch_list(*root, *c);
  }
  auto names = is_scale ? mode_names() : chord_names();
  a_.unknown("S2001", is_scale ? "scale mode" : "chord quality", *name, args_[1].span,
             std::vector<std::string_view>(names.begin(), names.end()));
  return std::nullopt;
}

std::optional<Value> Call::run(Id id) {
  switch (id) {
    case Id::Len: {
      const ValueList* xs = list(0);
      if (!xs) return std::nullopt;
      return Value::exact_int(static_cast<int64_t>(xs->size()));
    }
    case Id::Str:
      return Value::str(args_[0].value.display());
    case Id::Min:
      return min_max(true);
    case Id::Max:
      return min_max(false);
    case Id::Abs: {
      const Value& v = args_[0].value;
      if (v.is(Tag::Exact)) {
        if (v.rational().num >= 0) return v;
        auto r = tonvel_ir::time::checked_sub(Rational::integer(0), v.rational());
        if (r) return Value::exact(*r);
        return Value::number(std::fabs(v.rational().to_double()));
      }
      if (v.is(Tag::Float) || v.is(Tag::Interval) || v.is(Tag::Time)) {
        return Value::of_float_kind(v.tag(), std::fabs(v.real()));
      }
      return bad(0, "a Number");
    }
    case Id::Floor:
    case Id::Ceil:
    case Id::Round:
    case Id::Sqrt: {
      auto x = num(0);
      if (!x) return std::nullopt;
      double r = id == Id::Floor   ? std::floor(*x)
                 : id == Id::Ceil  ? std::ceil(*x)
                 : id == Id::Round ? std::round(*x)
                                   : std::sqrt(*x);
      return finite(r, args_[0].span);
    }
    case Id::Pow: {
      auto x = num(0);
      if (!x) return std::nullopt;
      auto y = num(1);
      if (!y) return std::nullopt;
      return finite(std::pow(*x, *y), span_);
    }
    case Id::Sin:
    case Id::Cos:
    case Id::Exp:
    case Id::Ln: {
      auto x = num(0);
      if (!x) return std::nullopt;
      double r = id == Id::Sin   ? std::sin(*x)
                 : id == Id::Cos ? std::cos(*x)
                 : id == Id::Exp ? std::exp(*x)
                                 : std::log(*x);
      return float_only(r, args_[0].span);
    }
    case Id::Clamp: {
      const Value& x = args_[0].value;
      const Value& lo = args_[1].value;
      const Value& hi = args_[2].value;
      auto c_lo = value::compare(x, lo);
      auto c_hi = value::compare(x, hi);
      if (!c_lo || !c_hi)
        return fail("T3002", span_, "'clamp' needs three values of the same type");
      if (*c_lo < 0) return lo;
      if (*c_hi > 0) return hi;
      return x;
    }
    case Id::Lerp: {
      auto x = num(0);
      if (!x) return std::nullopt;
      auto y = num(1);
      if (!y) return std::nullopt;
      auto t = num(2);
      if (!t) return std::nullopt;
      return Value::number(*x + (*y - *x) * *t);
    }
    case Id::Random:
      return Value::number(static_cast<double>(a_.rng.next() >> 11) * 0x1.0p-53);
    case Id::RandomInt:
      return random_int();
    case Id::Choose: {
      const ValueList* xs = list(0);
      if (!xs) return std::nullopt;
      if (xs->empty()) return fail("T3008", args_[0].span, "cannot choose from an empty list");
      return (*xs)[a_.rng.below(xs->size())];
    }
    case Id::Shuffle: {
      const ValueList* xs = list(0);
      if (!xs) return std::nullopt;
      ValueList out = *xs;
      for (size_t i = out.size(); i-- > 1;) {
        size_t j = a_.rng.below(i + 1);
        std::swap(out[i], out[j]);
      }
      return Value::list(std::move(out));
    }
    case Id::NoteValue: {
      auto d = dur(0);
      if (!d) return std::nullopt;
      return Value::duration(*d);
    }
    case Id::Dotted:
    case Id::Triplet: {
      auto d = dur(0);
      if (!d) return std::nullopt;
      auto f = id == Id::Dotted ? Rational::make(3, 2) : Rational::make(2, 3);
      auto r = tonvel_ir::time::checked_mul(*d, *f);
      if (!r) {
        a_.overflow(span_);
        return std::nullopt;
      }
      return Value::duration(*r);
    }
    case Id::Seconds: {
      auto d = dur(0);
      if (!d) return std::nullopt;
      return Value::time(d->to_double() * 240.0 / a_.tempo);
    }
    case Id::Beats: {
      auto d = dur(0);
      if (!d) return std::nullopt;
      auto r = tonvel_ir::time::checked_mul(*d, Rational::integer(a_.signature_at(a_.position)));
      if (!r) {
        a_.overflow(span_);
        return std::nullopt;
      }
      return Value::exact(*r);
    }
    case Id::Hz: {
      auto p = pitch(0);
      if (!p) return std::nullopt;
      return Value::frequency(value::pitch_hz(*p));
    }
    case Id::Midi: {
      auto x = num(0);
      if (!x) return std::nullopt;
      if (!(*x >= -12.0 && *x <= 140.0)) {
        return fail("T3005", args_[0].span,
                    fmt::format("MIDI note {} is outside [-12, 140]", args_[0].value.display()));
      }
      return Value::pitch(*x);
    }
    case Id::PitchNumber: {
      auto p = pitch(0);
      if (!p) return std::nullopt;
      return finite(*p, span_);
    }
    case Id::Db: {
      auto x = num(0);
      if (!x) return std::nullopt;
      if (!(*x > 0.0)) return fail("T3005", args_[0].span, "db(x) needs a positive ratio");
      return Value::gain(20.0 * std::log10(*x));
    }
    case Id::Linear: {
      const Value& g = args_[0].value;
      if (!g.is(Tag::Gain)) return bad(0, "a Gain");
      return Value::number(std::pow(10.0, g.real() / 20.0));
    }
    case Id::Scale:
      return named_steps(true);
    case Id::Chord:
      return named_steps(false);
    case Id::Transpose:
      return transpose();
    case Id::Invert:
      return invert();
    case Id::Degree:
      return degree();
    case Id::Octave: {
      auto p = pitch(0);
      if (!p) return std::nullopt;
      return Value::exact_int(value::pitch_octave(*p));
    }
    case Id::PitchClass: {
      auto p = pitch(0);
      if (!p) return std::nullopt;
      return Value::exact_int(value::pitch_class_number(*p));
    }
    case Id::Interval: {
      auto from = pitch(0);
      if (!from) return std::nullopt;
      auto to = pitch(1);
      if (!to) return std::nullopt;
      return Value::interval(*to - *from);
    }
    case Id::Euclid:
      return euclid();
    case Id::Reverse: {
      const ValueList* xs = list(0);
      if (!xs) return std::nullopt;
      return Value::list(ValueList(xs->rbegin(), xs->rend()));
    }
    case Id::Rotate: {
      const ValueList* xs = list(0);
      if (!xs) return std::nullopt;
      auto n = integer(1);
      if (!n) return std::nullopt;
      if (xs->empty()) return Value::list(ValueList{});
      const auto len = static_cast<int64_t>(xs->size());
      const auto k = static_cast<size_t>(((*n % len) + len) % len);
      ValueList out(xs->begin() + static_cast<ptrdiff_t>(k), xs->end());
      out.insert(out.end(), xs->begin(), xs->begin() + static_cast<ptrdiff_t>(k));
      return Value::list(std::move(out));
    }
    case Id::Take:
    case Id::Drop: {
      const ValueList* xs = list(0);
      if (!xs) return std::nullopt;
      auto n = integer(1);
      if (!n) return std::nullopt;
      const auto k =
          static_cast<ptrdiff_t>(std::clamp<int64_t>(*n, 0, static_cast<int64_t>(xs->size())));
      if (id == Id::Take) return Value::list(ValueList(xs->begin(), xs->begin() + k));
      return Value::list(ValueList(xs->begin() + k, xs->end()));
    }
    case Id::Cycle: {
      const ValueList* xs = list(0);
      if (!xs) return std::nullopt;
      auto n = integer(1);
      if (!n) return std::nullopt;
      if (xs->empty() || *n < 0) {
        return fail("T3005", span_, "cycle needs a non-empty list and a non-negative length");
      }
      if (!checked_len(a_, static_cast<uint64_t>(*n), span_)) return std::nullopt;
      ValueList out;
      out.reserve(static_cast<size_t>(*n));
      for (int64_t i = 0; i < *n; ++i) out.push_back((*xs)[static_cast<size_t>(i) % xs->size()]);
      return Value::list(std::move(out));
    }
    case Id::Concat: {
      const ValueList* xs = list(0);
      if (!xs) return std::nullopt;
      const ValueList* ys = list(1);
      if (!ys) return std::nullopt;
      if (!checked_len(a_, xs->size() + ys->size(), span_)) return std::nullopt;
      ValueList out = *xs;
      out.insert(out.end(), ys->begin(), ys->end());
      return Value::list(std::move(out));
    }
    case Id::Contains: {
      const ValueList* xs = list(0);
      if (!xs) return std::nullopt;
      const Value& x = args_[1].value;
      return Value::boolean(
          std::any_of(xs->begin(), xs->end(), [&](const Value& e) { return value::equal(e, x); }));
    }
    case Id::Sum:
      return sum();
  }
  return std::nullopt;
}

}  // namespace

bool checked_len(Analyzer& a, uint64_t length, Span span) {
  if (length <= a.limits.max_list_len) return true;
  a.abort("Q6004", span, fmt::format("lists are limited to {} elements", a.limits.max_list_len));
  return false;
}

std::optional<Value> call(Analyzer& a, std::string_view name, const std::vector<ArgValue>& args,
                          Span call_span) {
  const Builtin* b = find(name);
  if (!b) {
    a.err("S2001", call_span, fmt::format("unknown function '{}'", name));
    return std::nullopt;
  }
  const auto index = static_cast<size_t>(b - table().data());
  const Arity arity = kArity[index];
  if (args.size() < arity.min || args.size() > arity.max) {
    a.err_hint("S2005", call_span, fmt::format("wrong number of arguments for '{}'", name),
               fmt::format("signature: {}", b->signature));
    return std::nullopt;
  }
  return Call(a, *b, args, call_span).run(static_cast<Id>(index));
}

}  // namespace tonvel_semantics::builtins
