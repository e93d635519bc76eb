// The voice model of this engine comes with a later change; until then the
// engine is described but cannot be played.

#include "tonvel_instruments/engines/winds.hpp"

namespace tonvel_instruments::engines::winds {

BuildResult flute_build(const InstrumentSpec& spec, double, uint64_t) {
  return not_built(flute_desc(), spec);
}

BuildResult clarinet_build(const InstrumentSpec& spec, double, uint64_t) {
  return not_built(clarinet_desc(), spec);
}

BuildResult brass_build(const InstrumentSpec& spec, double, uint64_t) {
  return not_built(brass_desc(), spec);
}

}  // namespace tonvel_instruments::engines::winds
