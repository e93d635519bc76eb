/*
 * Exact arithmetic on fractions kept in reduced form, plus their JSON reading and writing.
 * Reduction is left to the IR's Rational::make. Any step that would overflow 64 bits, or that make
 * refuses, leaves the value unchanged instead of reporting a failure.
 */
#include "tonvel_bridge/ratio.hpp"

#include <array>

#include "tonvel_ir/time/rational.hpp"

namespace tonvel_bridge {

// Nothing when Rational::make refuses the pair; otherwise its reduced numerator and denominator.
std::optional<Ratio> Ratio::reduced(std::int64_t n, std::int64_t d) {
  // The engine's canonical rational does exactly this reduction.
  auto r = tonvel_ir::time::Rational::make(n, d);
  if (!r) return std::nullopt;
  return Ratio{r->num, r->den};
}

Ratio Ratio::adding(Ratio other) const {
  std::int64_t left = 0;
  std::int64_t right = 0;
  std::int64_t den_product = 0;
  std::int64_t sum = 0;
  // For example 1/2 + 1/3: left 3, right 2, den_product 6, sum 5, giving 5/6. On any overflow the
  // left operand is returned as it is.
  if (__builtin_mul_overflow(num, other.den, &left) || __builtin_mul_overflow(other.num, den, &right) ||
      __builtin_mul_overflow(den, other.den, &den_product) || __builtin_add_overflow(left, right, &sum)) {
    return *this;
  }
  return reduced(sum, den_product).value_or(*this);
}

// Multiplies by n/over: 3/4 scaled by (2, 3) gives 6/12, reduced to 1/2.
Ratio Ratio::scaled(std::int64_t n, std::int64_t over) const {
  std::int64_t new_num = 0;
  std::int64_t new_den = 0;
  if (__builtin_mul_overflow(num, n, &new_num) || __builtin_mul_overflow(den, over, &new_den)) return *this;
  return reduced(new_num, new_den).value_or(*this);
}

// Values are taken as read, without reducing them.
std::expected<Ratio, std::string> read_ratio(tonvel_base::JsonValue v) {
  using tonvel_base::read_i64;
  using tonvel_base::required_field;
  static constexpr std::array fields{
      required_field<&Ratio::num, read_i64>("num"),
      required_field<&Ratio::den, read_i64>("den"),
  };
  return tonvel_base::read_record(v, "Ratio", fields);
}

// Writes the same "num" and "den" keys that read_ratio expects.
void write_json(JsonWriter& w, Ratio r) {
  w.begin_object();
  w.key("num");
  w.integer(r.num);
  w.key("den");
  w.integer(r.den);
  w.end_object();
}

std::string ratio_json(Ratio r) { return json_text(r); }

}  // namespace tonvel_bridge
