/*
 * Writes a rational as a {num, den} integer object, and reads one back after reducing it,
 * rejecting raw pairs that cannot form a valid Rational.
 */
#include "tonvel_ir/time/rational_json.hpp"

namespace tonvel_ir::time {

void write_rational(tonvel_base::JsonWriter& w, RationalValue r) {
  w.begin_object();
  w.key("num");
  w.integer(r.num);
  w.key("den");
  w.integer(r.den);
  w.end_object();
}

std::expected<Rational, std::string> read_rational(tonvel_base::JsonValue v) {
  auto raw = read_rational_value(v);
  if (!raw) return std::unexpected(std::move(raw.error()));
  // reduced fails both for a zero denominator and for an unrepresentable result; one message
  // covers both.
  auto r = raw->reduced();
  if (!r) return std::unexpected("rational with a zero denominator or out of range");
  return *r;
}

}  // namespace tonvel_ir::time
