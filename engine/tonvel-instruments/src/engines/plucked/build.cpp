// The voice model of this engine comes with a later change; until then the
// engine is described but cannot be played.

#include "tonvel_instruments/engines/plucked.hpp"

namespace tonvel_instruments::engines::plucked {

BuildResult build(const InstrumentSpec& spec, double, uint64_t) {
  return not_built(desc(), spec);
}

}  // namespace tonvel_instruments::engines::plucked
