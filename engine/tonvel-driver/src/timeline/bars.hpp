#pragma once
// The bar list of the timeline document.

#include "tonvel_base/json_writer.hpp"
#include "tonvel_ir/music/program.hpp"

namespace tonvel_driver::timeline {

// A Rational as the sorted timeline writes it: {"den","num"}.
void write_exact(tonvel_base::JsonWriter& w, tonvel_ir::time::Rational r);

// Writes the array of bars from position 0 to the first bar that starts
// after the program's end.
void write_bars(tonvel_base::JsonWriter& w, const tonvel_ir::music::Program& program);

}  // namespace tonvel_driver::timeline
