// The voice model of this engine comes with a later change; until then the
// engine is described but cannot be played.

#include "tonvel_instruments/engines/drums.hpp"

namespace tonvel_instruments::engines::drums {

BuildResult kick_build(const InstrumentSpec& spec, double, uint64_t) {
  return not_built(kick_desc(), spec);
}

BuildResult snare_build(const InstrumentSpec& spec, double, uint64_t) {
  return not_built(snare_desc(), spec);
}

BuildResult hihat_build(const InstrumentSpec& spec, double, uint64_t) {
  return not_built(hihat_desc(), spec);
}

}  // namespace tonvel_instruments::engines::drums
