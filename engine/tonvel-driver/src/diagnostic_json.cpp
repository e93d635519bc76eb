#include "tonvel_driver/diagnostic_json.hpp"

#include <algorithm>

#include "tonvel_ir/diag/line_index.hpp"

namespace tonvel_driver {

void diagnostic_json(tonvel_base::JsonWriter& w, const tonvel_ir::diag::Diagnostic& d,
                     const SourceList& sources) {
  const bool known = d.span.file < sources.size();
  std::string_view name = known ? std::string_view(sources[d.span.file].first) : std::string_view();
  std::string_view text = known ? std::string_view(sources[d.span.file].second) : std::string_view();
  const tonvel_ir::diag::LineIndex lines(text);
  const std::uint32_t start = d.span.start;
  const std::uint32_t end = std::max(d.span.start, d.span.end);
  auto [line, column] = lines.line_col(text, start);
  auto [end_line, end_column] = lines.line_col(text, end);

  w.begin_object();
  w.key("code");
  w.string(d.code);
  w.key("column");
  w.unsigned_integer(column);
  w.key("end");
  w.unsigned_integer(end);
  w.key("end_column");
  w.unsigned_integer(end_column);
  w.key("end_line");
  w.unsigned_integer(end_line);
  w.key("file");
  w.string(name);
  w.key("fix");
  if (d.fix) {
    w.begin_object();
    w.key("end");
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
  w.unsigned_integer(line);
  w.key("message");
  w.string(d.message);
  w.key("severity");
  w.string(tonvel_ir::diag::severity_name(d.severity));
  w.key("start");
  w.unsigned_integer(start);
  w.key("suggestion");
  if (d.suggestion) {
    w.string(*d.suggestion);
  } else {
    w.null();
  }
  w.end_object();
}

}  // namespace tonvel_driver
