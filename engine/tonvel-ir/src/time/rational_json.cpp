#include "tonvel_ir/time/rational_json.hpp"

#include <array>

namespace tonvel_ir::time {

void write_rational(tonvel_base::JsonWriter& w, RationalValue r) {
  w.begin_object();
  w.key("num");
  w.integer(r.num);
  w.key("den");
  w.integer(r.den);
  w.end_object();
}

std::expected<RationalValue, std::string> read_rational_value(tonvel_base::JsonValue v) {
  // The record name shows in the readers' messages ("struct Raw with 2
  // elements"), which callers have always seen.
  static constexpr std::array<tonvel_base::JsonField<RationalValue>, 2> kFields{
      tonvel_base::required_field<&RationalValue::num, tonvel_base::read_i64>("num"),
      tonvel_base::required_field<&RationalValue::den, tonvel_base::read_i64>("den"),
  };
  return tonvel_base::read_record(v, "Raw", kFields);
}

std::expected<Rational, std::string> read_rational(tonvel_base::JsonValue v) {
  auto raw = read_rational_value(v);
  if (!raw) return std::unexpected(std::move(raw.error()));
  auto r = raw->reduced();
  if (!r) return std::unexpected("rational with a zero denominator or out of range");
  return *r;
}

}  // namespace tonvel_ir::time
