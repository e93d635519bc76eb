#pragma once
// The JSON form of one diagnostic in the compile result and the formatter's
// answer: keys in ascending byte order, lines and columns (characters, from
// 1) measured in the text of the span's file. Related spans are not written.

#include "tonvel_base/json_writer.hpp"
#include "tonvel_driver/compile.hpp"
#include "tonvel_ir/diag/diagnostic.hpp"

namespace tonvel_driver {

// `sources` names the span's file; a file number past its end is written as
// the file "" and measured against an empty text (line 1, column 1).
void diagnostic_json(tonvel_base::JsonWriter& w, const tonvel_ir::diag::Diagnostic& d,
                     const SourceList& sources);

}  // namespace tonvel_driver
