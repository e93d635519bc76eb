#pragma once
// The JSON forms of a Rational. Written as {"num": integer, "den": integer};
// read from that object (other keys ignored) or from an array [num, den],
// then normalised: [2, 4] reads as 1/2, [1, -2] as -1/2. A RationalValue is
// read and written in the same forms, kept as written.

#include <array>
#include <cstdint>
#include <expected>
#include <string>

#include "tonvel_base/json_read.hpp"
#include "tonvel_base/json_writer.hpp"
#include "tonvel_ir/time/rational.hpp"
#include "tonvel_ir/time/rational_value.hpp"

namespace tonvel_ir::time {

// Writes the pair as it is (a Rational converts to one).
void write_rational(tonvel_base::JsonWriter& w, RationalValue r);

// Fails with the readers' standard messages, or with "rational with a zero
// denominator or out of range" when the pair does not normalise.
[[nodiscard]] std::expected<Rational, std::string> read_rational(tonvel_base::JsonValue v);

// The pair as written, not reduced; a zero denominator is kept. `Rules`
// are those of the document it is part of.
template <tonvel_base::RecordRules Rules = tonvel_base::RecordRules{}>
[[nodiscard]] std::expected<RationalValue, std::string> read_rational_value(tonvel_base::JsonValue v) {
  // The record name shows in the readers' messages ("struct Raw with 2
  // elements"), which callers have always seen.
  static constexpr std::array<tonvel_base::JsonField<RationalValue>, 2> kFields{
      tonvel_base::required_field<&RationalValue::num, tonvel_base::integer_reader<std::int64_t, Rules>()>("num"),
      tonvel_base::required_field<&RationalValue::den, tonvel_base::integer_reader<std::int64_t, Rules>()>("den"),
  };
  return tonvel_base::read_record(v, "Raw", kFields, Rules);
}

}  // namespace tonvel_ir::time
