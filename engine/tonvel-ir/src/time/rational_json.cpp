#include "tonvel_ir/time/rational_json.hpp"

namespace tonvel_ir::time {

void write_rational(util::JsonWriter& w, Rational r) {
  w.begin_object();
  w.key("num");
  w.integer(r.num);
  w.key("den");
  w.integer(r.den);
  w.end_object();
}

}  // namespace tonvel_ir::time
