#pragma once
// The score document the studio's score view reads: every field of the
// Score, keys in the model's field order, compact. Rationals are
// {"num","den"}, an absent tuplet and non-finite numbers are null.

#include "tonvel_interop/score/score.hpp"
#include "tonvel_ir/util/json_writer.hpp"

namespace tonvel_interop::score {

// Writes the score as one JSON object; the writer's layout decides the
// spacing (compact for the engine library, pretty for the command line).
void serialize(const Score& score, tonvel_ir::util::JsonWriter& w);

}  // namespace tonvel_interop::score
