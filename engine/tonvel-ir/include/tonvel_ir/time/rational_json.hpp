#pragma once
// The JSON forms of a Rational. Written as {"num": integer, "den": integer};
// read from that object (other keys ignored) or from an array [num, den],
// then normalised: [2, 4] reads as 1/2, [1, -2] as -1/2.

#include <expected>
#include <string>

#include "tonvel_base/json_read.hpp"
#include "tonvel_base/json_writer.hpp"
#include "tonvel_ir/time/rational.hpp"

namespace tonvel_ir::time {

void write_rational(tonvel_base::JsonWriter& w, Rational r);

// Fails with the readers' standard messages, or with "rational with a zero
// denominator or out of range" when the pair does not normalise.
std::expected<Rational, std::string> read_rational(tonvel_base::JsonValue v);

}  // namespace tonvel_ir::time
