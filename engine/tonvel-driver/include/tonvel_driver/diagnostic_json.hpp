#pragma once
// The JSON form of one diagnostic, in the C library's compile result and
// formatter answer and in the tool's --json report: keys in ascending byte
// order, the place as DiagnosticPlace measures it. Related spans are not
// written.

#include "tonvel_base/json_writer.hpp"
#include "tonvel_driver/source.hpp"
#include "tonvel_ir/diag/diagnostic.hpp"

namespace tonvel_driver {

// `sources` names the span's file; a file number past its end is written as
// the file "" and measured against an empty text (line 1, column 1).
void diagnostic_json(tonvel_base::JsonWriter& w, const tonvel_ir::diag::Diagnostic& d,
                     const SourceList& sources);

}  // namespace tonvel_driver
