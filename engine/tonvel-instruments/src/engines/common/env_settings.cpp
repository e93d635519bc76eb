#include "tonvel_instruments/engines/common/env_settings.hpp"

namespace tonvel_instruments::engines::common {

EnvSettings EnvSettings::read(const params::Resolved& params, bool natural_offered) {
  EnvSettings s;
  // "natural" is the first choice wherever it is offered.
  s.natural = natural_offered && params.choice("envelope") == 0;
  s.attack = params.value("envelope.attack");
  s.decay = params.value("envelope.decay");
  s.sustain = params.value("envelope.sustain");
  s.release = params.value("envelope.release");
  return s;
}

}  // namespace tonvel_instruments::engines::common
