#pragma once
// Where a diagnostic points, as every report shows it: the display name of
// its file and both ends as byte offsets and as 1-based lines and columns
// (columns count characters) in that file's text. The JSON diagnostic
// object, the tool's text report and its caret line all read it.

#include <cstdint>
#include <string_view>

#include "tonvel_driver/source.hpp"
#include "tonvel_ir/diag/diagnostic.hpp"

namespace tonvel_driver {

struct DiagnosticPlace {
  // Name and text of the span's file; both empty when its number is past
  // the sources list (it is then measured against an empty text: 1:1).
  std::string_view file;
  std::string_view text;
  std::uint32_t start = 0;
  // The larger of the span's start and end.
  std::uint32_t end = 0;
  std::uint32_t line = 1;
  std::uint32_t column = 1;
  std::uint32_t end_line = 1;
  std::uint32_t end_column = 1;
};

// Views into `sources`, which must outlive the place.
DiagnosticPlace place_of(const tonvel_ir::diag::Diagnostic& d, const SourceList& sources);

}  // namespace tonvel_driver
