#pragma once
// The JSON form of a Rational: {"num": integer, "den": integer}.

#include "tonvel_ir/time/rational.hpp"
#include "tonvel_ir/util/json_writer.hpp"

namespace tonvel_ir::time {

void write_rational(util::JsonWriter& w, Rational r);

}  // namespace tonvel_ir::time
