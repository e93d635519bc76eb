#pragma once
// Value: the run-time value of the Tonvel language while a composition is
// evaluated, with the operations every part of the evaluator applies to
// values (type names, display texts, arithmetic between kinds and units,
// equality and ordering).
//
// A value is a tag and a small payload that the tag selects. Numbers and the
// other small kinds are held in place, so copying one copies a few bytes and
// never allocates. Text and list payloads are shared and immutable while
// shared, so copying a value only adds a reference; the one exception is
// joining onto a text or list that nothing else holds, which extends it in
// place (see append_in_place).

#include <compare>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

#include "tonvel_ir/time/rational.hpp"
#include "tonvel_parser/ast.hpp"

namespace tonvel_semantics::value {

using tonvel_ir::time::Rational;

// The fifteen kinds, in their fixed order.
enum class Tag : uint8_t {
  Exact,  // Number held as an exact rational
  Float,  // Number held as a 64-bit float
  Bool,
  Str,
  Pitch,       // MIDI note number, fractional for microtones
  PitchClass,  // letter C=0..B=6 and accidental -2..2
  Interval,    // semitones
  Duration,    // exact whole notes
  Time,        // seconds
  Frequency,   // hertz
  Gain,        // decibels
  Tempo,       // beats per minute
  Angle,       // degrees
  List,
  Nothing,
};

class Value;
using ValueList = std::vector<Value>;
using SharedList = std::shared_ptr<const ValueList>;
using SharedText = std::shared_ptr<const std::string>;

struct PitchClassVal {
  uint8_t letter = 0;
  int8_t accidental = 0;
};

class Value {
 public:
  Value() : tag_(Tag::Nothing), bits_{} {}  // Nothing
  Value(const Value& other) : tag_(other.tag_) { copy_payload(other); }
  Value(Value&& other) noexcept : tag_(other.tag_) { move_payload(other); }
  Value& operator=(const Value& other) {
    if (!shares() && !other.shares()) {
      tag_ = other.tag_;
      copy_bits(other);
      return *this;
    }
    // Through a copy: `other` may live inside this value's own list.
    return *this = Value(other);
  }
  Value& operator=(Value&& other) noexcept {
    // A value held in place moved onto itself is copied onto itself.
    if (!shares() && !other.shares()) [[likely]] {
      tag_ = other.tag_;
      copy_bits(other);
      return *this;
    }
    return move_assign_shared(std::move(other));
  }
  ~Value() { drop_payload(); }

  static Value exact(Rational r) { return Value(Tag::Exact, r); }
  static Value exact_int(int64_t n) { return Value(Tag::Exact, Rational::integer(n)); }
  static Value number(double x) { return Value(Tag::Float, x); }
  static Value boolean(bool b) { return Value(Tag::Bool, b); }
  // A String holding a new shared copy of the text.
  static Value str(std::string_view text);
  static Value pitch(double midi) { return Value(Tag::Pitch, midi); }
  static Value pitch_class(uint8_t letter, int8_t accidental) {
    return Value(Tag::PitchClass, PitchClassVal{letter, accidental});
  }
  static Value interval(double st) { return Value(Tag::Interval, st); }
  static Value duration(Rational r) { return Value(Tag::Duration, r); }
  static Value time(double s) { return Value(Tag::Time, s); }
  static Value frequency(double hz) { return Value(Tag::Frequency, hz); }
  static Value gain(double db) { return Value(Tag::Gain, db); }
  static Value tempo(double bpm) { return Value(Tag::Tempo, bpm); }
  static Value angle(double deg) { return Value(Tag::Angle, deg); }
  // A value of one of the float-payload kinds (Float, Pitch, Interval, Time,
  // Frequency, Gain, Tempo, Angle).
  static Value of_float_kind(Tag tag, double x) { return Value(tag, x); }
  // A List that takes the elements over.
  static Value list(ValueList items);
  static Value list(SharedList items);
  static Value nothing() { return Value(); }

  // Becomes an exact Number; the same as assigning Value::exact(r), without
  // the checks for a shared payload when this already is a Number.
  void set_exact(Rational r) {
    drop_payload();
    tag_ = Tag::Exact;
    rational_ = Rational{apart(r.num), r.den};
  }
  // Becomes Nothing, releasing a shared payload.
  void set_nothing() {
    drop_payload();
    tag_ = Tag::Nothing;
  }

  Tag tag() const { return tag_; }
  bool is(Tag t) const { return tag_ == t; }
  bool is_number() const { return tag_ == Tag::Exact || tag_ == Tag::Float; }
  // Pitch, Interval, Time, Frequency, Gain, Tempo, Angle, and the float Number.
  bool has_float_payload() const { return is_float_kind(tag_); }

  // Payload accessors; each is valid only for the kinds named.
  const Rational& rational() const { return rational_; }  // Exact, Duration
  // The same as a copy read word by word (see copy_bits), for the paths
  // that read numbers written just before.
  Rational rational_by_words() const {
    return Rational{apart(rational_.num), rational_.den};
  }
  double real() const { return real_; }                   // the float kinds
  bool as_bool() const { return bool_; }
  const std::string& text() const { return *text_; }
  const ValueList& items() const { return *list_; }
  const SharedList& shared_items() const { return list_; }
  PitchClassVal pc() const { return pc_; }

  // `this + other` done in place when this is a String (List) whose text
  // (elements) nothing else holds and `other` is a String (List): the text
  // or elements of `other` are appended, with amortised growth, and the
  // value equals what the join would have made. False, and nothing changes,
  // otherwise.
  bool append_in_place(const Value& other);

  // A Number as a float (an exact one as numerator ÷ denominator).
  double number_as_double() const { return tag_ == Tag::Exact ? rational().to_double() : real(); }

  // The language type name: "Number", "Pitch", "List<Pitch>", ...
  std::string type_name() const;
  // The text used in messages: "1/3", "0.333333", "C#4+25cents", "[1, a]".
  std::string display() const;
  // The same text, or nothing as soon as it grows past `max_bytes`: the
  // writing stops there, however large the whole text would be.
  std::optional<std::string> display_within(uint64_t max_bytes) const;
  // The display text as a message shows it: whole up to kMessageDisplayBytes,
  // else cut there (on a character boundary) and ended with "…", so a message
  // about a huge value stays small.
  std::string message_display() const;
  static constexpr uint64_t kMessageDisplayBytes = 4096;

 private:
  // The payload as plain bytes, for copying the kinds held in place.
  struct Bits {
    uint64_t word[2];
  };

  static constexpr bool is_float_kind(Tag t) {
    return t == Tag::Float || t == Tag::Pitch || t == Tag::Interval || t == Tag::Time ||
           t == Tag::Frequency || t == Tag::Gain || t == Tag::Tempo || t == Tag::Angle;
  }
  // Texts and lists hold a reference; every other kind is held in place.
  bool shares() const { return tag_ == Tag::Str || tag_ == Tag::List; }

  // The payload constructors: the tag must be of the payload's kind.
  // The payloads smaller than the union start from zero bytes, so that every
  // byte a copy reads is set.
  // Word by word (see copy_bits): `r` is often a result just computed.
  Value(Tag tag, Rational r) : tag_(tag), rational_{apart(r.num), r.den} {}
  Value(Tag tag, double x) : tag_(tag), bits_{} { real_ = x; }
  Value(Tag tag, bool b) : tag_(tag), bits_{} { bool_ = b; }
  Value(Tag tag, PitchClassVal pc) : tag_(tag), bits_{} { pc_ = pc; }
  Value(Tag tag, SharedText text) : tag_(tag), text_(std::move(text)) {}
  Value(Tag tag, SharedList list) : tag_(tag), list_(std::move(list)) {}

  // The payload of a kind held in place, word by word: a 16-byte copy of a
  // payload just written as two 8-byte halves (a fresh Rational) would wait
  // for the stores to retire instead of taking their values over.
  void copy_bits(const Value& other) {
    bits_.word[0] = apart(other.bits_.word[0]);
    bits_.word[1] = other.bits_.word[1];
  }
  // A word loaded into a register of its own: the compiler would otherwise
  // merge the two loads of a payload into one 16-byte load.
  template <typename T>
  static T apart(T word) {
    asm("" : "+r"(word));
    return word;
  }

  // Each of these expects tag_ already set to the payload's kind; the
  // copies and moves start from no payload at all.
  // The shared kinds are handled out of line, so that the compiler does not
  // load their 16 bytes ahead on the path of the kinds held in place.
  void copy_payload(const Value& other) {
    if (shares()) [[unlikely]] {
      copy_shared(other);
    } else {
      copy_bits(other);
    }
  }
  void move_payload(Value& other) {
    if (shares()) [[unlikely]] {
      move_shared(other);
    } else {
      copy_bits(other);
    }
  }
  [[gnu::noinline]] void copy_shared(const Value& other) {
    if (tag_ == Tag::Str) {
      new (&text_) SharedText(other.text_);
    } else {
      new (&list_) SharedList(other.list_);
    }
  }
  [[gnu::noinline]] void move_shared(Value& other) {
    if (tag_ == Tag::Str) {
      new (&text_) SharedText(std::move(other.text_));
    } else {
      new (&list_) SharedList(std::move(other.list_));
    }
  }
  [[gnu::noinline]] Value& move_assign_shared(Value&& other) {
    if (this == &other) return *this;
    // Taken out first: `other` may live inside this value's own list.
    Value taken(std::move(other));
    drop_payload();
    tag_ = taken.tag_;
    move_payload(taken);
    return *this;
  }
  void drop_payload() {
    if (tag_ == Tag::Str) {
      text_.~SharedText();
    } else if (tag_ == Tag::List) {
      list_.~SharedList();
    }
  }

  // Appends the display text; false once `out` passes max_bytes.
  bool append_display(std::string& out, uint64_t max_bytes) const;

  Tag tag_;
  union {
    Rational rational_;  // Exact, Duration
    double real_;        // the float kinds
    bool bool_;
    PitchClassVal pc_;
    SharedText text_;  // Str
    SharedList list_;  // List
    Bits bits_;        // any kind held in place, as bytes
  };
};

// The failure of an operation; the evaluator turns it into a diagnostic.
struct Unsupported {};
struct DivisionByZero {};
struct Overflow {};
// The operator does not apply; the text tells the writer what to do instead.
struct Message {
  std::string text;
};
using OpError = std::variant<Unsupported, DivisionByZero, Overflow, Message>;

// A value or the reason there is none.
using OpResult = std::variant<Value, OpError>;

// The Message case holding a copy of the text.
OpError type_err(std::string_view text);

// The name of a MIDI pitch: "C4", "A4+25cents", "C#4-50cents", "B-2".
std::string pitch_name(double midi);

// The octave of a pitch, ⌊r / 12⌋ − 1 with r the pitch rounded halves away
// from zero (C4 = 60 is in octave 4, 59 in octave 3).
int64_t pitch_octave(double midi);
// The pitch class 0-11 of a pitch (0 = C), rounded as for pitch_octave.
int64_t pitch_class_number(double midi);
// The frequency of a pitch in twelve-tone equal temperament, A4 = 440 Hz.
double pitch_hz(double midi);

// Equality of the language's == (C# equals Db, lists elementwise, exact 1
// equals float 1.0, Nothing never equals anything).
bool equal(const Value& a, const Value& b);

// The order of <, <=, >, >=; nothing when the two cannot be ordered.
std::optional<std::partial_ordering> compare(const Value& a, const Value& b);

// + - * / % between any two values.
[[nodiscard]] OpResult arithmetic(tonvel_parser::ast::BinOp op, const Value& a, const Value& b);
// The same with the left operand given up by its holder: a + between two
// texts or two lists reuses an unshared left text or list (growing it in
// place), so joining onto a variable in a loop is linear. `a` is left as it
// was when the result is an error.
[[nodiscard]] OpResult arithmetic(tonvel_parser::ast::BinOp op, Value&& a, const Value& b);

// The length of the text that `op` makes of two values (+ between two
// Strings joins them), 0 when it makes none; checked before the text is made.
uint64_t text_result_len(tonvel_parser::ast::BinOp op, const Value& a, const Value& b);

// + - * / % between two Numbers: exact while the result fits, else floats.
[[nodiscard]] OpResult num_arith(tonvel_parser::ast::BinOp op, const Value& a, const Value& b);

// a % b between exact Numbers, a − b × ⌊a ÷ b⌋; nothing when b is 0 or a
// step leaves the exact range.
std::optional<Rational> exact_rem(const Rational& a, const Rational& b);

// The exact result of + - * / % between two exact Numbers; nothing when the
// operator is none of those, the divisor is 0 or the result leaves the exact
// range (num_arith then says which, or computes it in floats). Inline: it is
// the evaluator's hot path, and whole numbers take the 64-bit arithmetic.
inline std::optional<Rational> exact_arith(tonvel_parser::ast::BinOp op, const Rational& x,
                                           const Rational& y) {
  using BinOp = tonvel_parser::ast::BinOp;
  switch (op) {
    case BinOp::Add:
      return tonvel_ir::time::checked_add(x, y);
    case BinOp::Sub:
      return tonvel_ir::time::checked_sub(x, y);
    case BinOp::Mul:
      return tonvel_ir::time::checked_mul(x, y);
    case BinOp::Div:
      return tonvel_ir::time::checked_div(x, y);
    case BinOp::Rem:
      return exact_rem(x, y);
    default:
      return std::nullopt;
  }
}

// A Duration multiplied (or divided, with `divide`) by a Number factor.
[[nodiscard]] OpResult dur_scale(const Value& d, const Value& factor, bool divide);

// The integer of an integer-valued Number: exact with denominator 1, or a
// float without fraction whose magnitude is below 9e15. Ranges, indices,
// repeat counts and the built-ins' integer arguments use this test.
std::optional<int64_t> integer_value(const Value& v);

// The text of an operator in messages: "+", "-", "*", "/", "%", "==", ...
std::string_view op_symbol(tonvel_parser::ast::BinOp op);

}  // namespace tonvel_semantics::value
