/*
 * Turns a diagnostic's byte span into a file name, source text and start and end line/column
 * pairs, using the source's line index.
 */
#include "tonvel_driver/diagnostic_place.hpp"

#include <algorithm>

namespace tonvel_driver {

DiagnosticPlace place_of(const tonvel_ir::diag::Diagnostic& d, const SourceList& sources) {
  DiagnosticPlace place;
  place.start = d.span.start;
  // A reversed span is closed up: start 10 and end 4 give end 10.
  place.end = std::max(d.span.start, d.span.end);
  // For a file number past the list, only the byte offsets are filled in.
  if (d.span.file >= sources.size()) return place;
  const Source& source = sources[d.span.file];
  place.file = source.name;
  place.text = *source.text;
  std::tie(place.line, place.column) = source.lines->line_col(place.text, place.start);
  std::tie(place.end_line, place.end_column) = source.lines->line_col(place.text, place.end);
  return place;
}

}  // namespace tonvel_driver
