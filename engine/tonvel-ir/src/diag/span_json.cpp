/*
 * Writes a source span as a JSON object holding its file, start and end as unsigned integers.
 */
#include "tonvel_ir/diag/span_json.hpp"

namespace tonvel_ir::diag {

void write_span(tonvel_base::JsonWriter& w, const Span& s) {
  w.begin_object();
  w.key("file");
  w.unsigned_integer(s.file);
  w.key("start");
  w.unsigned_integer(s.start);
  w.key("end");
  w.unsigned_integer(s.end);
  w.end_object();
}

}  // namespace tonvel_ir::diag
