#pragma once
// The JSON form of a Span, shared by every document that points into the
// source (the syntax tree, the program): {"file": n, "start": n, "end": n}.

#include "tonvel_base/json_writer.hpp"
#include "tonvel_ir/diag/span.hpp"

namespace tonvel_ir::diag {

void write_span(tonvel_base::JsonWriter& w, const Span& s);

}  // namespace tonvel_ir::diag
