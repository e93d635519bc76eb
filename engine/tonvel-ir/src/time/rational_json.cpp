#include "tonvel_ir/time/rational_json.hpp"

#include <array>

namespace tonvel_ir::time {

void write_rational(util::JsonWriter& w, Rational r) {
  w.begin_object();
  w.key("num");
  w.integer(r.num);
  w.key("den");
  w.integer(r.den);
  w.end_object();
}

std::expected<Rational, std::string> read_rational(util::JsonValue v) {
  static constexpr std::array<util::JsonField, 2> kFields{{{"num", true}, {"den", true}}};
  std::int64_t parts[2] = {0, 0};
  auto read = util::read_record(v, "Raw", kFields,
                                [&](std::size_t field, util::JsonValue value)
                                    -> std::expected<void, std::string> {
                                  auto n = util::read_i64(value);
                                  if (!n) return std::unexpected(std::move(n.error()));
                                  parts[field] = *n;
                                  return {};
                                });
  if (!read) return std::unexpected(std::move(read.error()));
  auto r = Rational::make(parts[0], parts[1]);
  if (!r) return std::unexpected("rational with a zero denominator or out of range");
  return *r;
}

}  // namespace tonvel_ir::time
