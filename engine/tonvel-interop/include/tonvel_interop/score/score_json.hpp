#pragma once
// The score document the studio's score view reads: every field of the
// Score, keys in the model's field order, compact. Rationals are
// {"num","den"}, an absent tuplet and non-finite numbers are null.

#include "tonvel_base/json_writer.hpp"
#include "tonvel_interop/score/score.hpp"

namespace tonvel_interop::score {

// Writes the score as one JSON object; the writer's layout decides the
// spacing (compact for the engine library, pretty for the command line).
void serialize(const Score& score, tonvel_base::JsonWriter& w);

}  // namespace tonvel_interop::score
