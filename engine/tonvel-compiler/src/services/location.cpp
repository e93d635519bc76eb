/*
 * Turns a span into a location that always carries the file id and offsets, adds the path when the
 * file is in the source map, and adds line and column pairs only when that entry has both its text
 * and its line table.
 */
#include "tonvel_compiler/services/location.hpp"

namespace tonvel_compiler {

Location location_of(const SourceMap& sources, tonvel_ir::diag::Span span) {
  Location loc;
  loc.file_id = span.file;
  loc.start = span.start;
  loc.end = span.end;
  if (span.file >= sources.entries.size()) return loc;
  const SourceEntry& entry = sources.entries[span.file];
  loc.path = entry.path;
  if (!entry.text || !entry.lines) return loc;
  std::tie(loc.line, loc.column) = entry.lines->line_col(*entry.text, span.start);
  std::tie(loc.end_line, loc.end_column) = entry.lines->line_col(*entry.text, span.end);
  return loc;
}

}  // namespace tonvel_compiler
