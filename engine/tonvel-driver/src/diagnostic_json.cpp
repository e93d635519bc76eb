/*
 * Writes one diagnostic as a JSON object whose keys come in byte order, with its file, lines and
 * columns resolved against the source list by place_of. The "fix" and "suggestion" keys are always
 * written, as null when the diagnostic has none.
 */
#include "tonvel_driver/diagnostic_json.hpp"

#include "tonvel_driver/diagnostic_place.hpp"

namespace tonvel_driver {

void diagnostic_json(tonvel_base::JsonWriter& w, const tonvel_ir::diag::Diagnostic& d, const SourceList& sources) {
  const DiagnosticPlace place = place_of(d, sources);
  w.begin_object();
  w.key("code");
  w.string(d.code);
  w.key("column");
  w.unsigned_integer(place.column);
  w.key("end");
  w.unsigned_integer(place.end);
  w.key("end_column");
  w.unsigned_integer(place.end_column);
  w.key("end_line");
  w.unsigned_integer(place.end_line);
  w.key("file");
  w.string(place.file);
  w.key("fix");
  if (d.fix) {
    w.begin_object();
    w.key("end");
    // The replacement's offsets are written raw from its own span; they are not turned into lines
    // and columns like the diagnostic's place.
    w.unsigned_integer(d.fix->span.end);
    w.key("replacement");
    w.string(d.fix->replacement);
    w.key("start");
    w.unsigned_integer(d.fix->span.start);
    w.key("title");
    w.string(d.fix->title);
    w.end_object();
  } else {
    w.null();
  }
  w.key("line");
  w.unsigned_integer(place.line);
  w.key("message");
  w.string(d.message);
  w.key("severity");
  w.string(tonvel_ir::diag::severity_name(d.severity));
  w.key("start");
  w.unsigned_integer(place.start);
  w.key("suggestion");
  if (d.suggestion) {
    w.string(*d.suggestion);
  } else {
    w.null();
  }
  w.end_object();
}

}  // namespace tonvel_driver
