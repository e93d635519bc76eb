#pragma once
// The JSON form of a Span, shared by every document that points into the
// source (the syntax tree, the program): {"file": n, "start": n, "end": n}.

#include "tonvel_ir/diag/span.hpp"
#include "tonvel_ir/util/json_writer.hpp"

namespace tonvel_ir::diag {

void write_span(util::JsonWriter& w, const Span& s);

}  // namespace tonvel_ir::diag
