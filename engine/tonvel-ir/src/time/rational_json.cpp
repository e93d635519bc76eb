#include "tonvel_ir/time/rational_json.hpp"

#include <array>

namespace tonvel_ir::time {

void write_rational(tonvel_base::JsonWriter& w, Rational r) {
  w.begin_object();
  w.key("num");
  w.integer(r.num);
  w.key("den");
  w.integer(r.den);
  w.end_object();
}

namespace {

// A rational as written, before it is checked and reduced.
struct Raw {
  std::int64_t num = 0;
  std::int64_t den = 0;
};

}  // namespace

std::expected<Rational, std::string> read_rational(tonvel_base::JsonValue v) {
  static constexpr std::array<tonvel_base::JsonField<Raw>, 2> kFields{
      tonvel_base::required_field<&Raw::num, tonvel_base::read_i64>("num"),
      tonvel_base::required_field<&Raw::den, tonvel_base::read_i64>("den"),
  };
  auto raw = tonvel_base::read_record(v, "Raw", kFields);
  if (!raw) return std::unexpected(std::move(raw.error()));
  auto r = Rational::make(raw->num, raw->den);
  if (!r) return std::unexpected("rational with a zero denominator or out of range");
  return *r;
}

}  // namespace tonvel_ir::time
