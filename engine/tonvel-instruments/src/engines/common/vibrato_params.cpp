/*
 * Builds the registry descriptors of the three shared vibrato parameters with caller-chosen
 * defaults, using the same names, units, ranges and texts as vibrato_rows, which builds ParamRow
 * entries instead.
 */
#include "tonvel_instruments/engines/common/vibrato_params.hpp"

namespace tonvel_instruments::engines::common {

std::vector<tonvel_ir::registry::ParamDesc> vibrato_params(double rate, double depth, double delay) {
  using tonvel_ir::registry::ParamDesc;
  using U = tonvel_ir::registry::ParamUnit;
  // Ranges are rate 0 to 12 Hz, depth 0 to 1 semitone and delay 0 to 2 s; the defaults passed in
  // are not checked against them here.
  return {
      ParamDesc::num("vibrato.rate", U::Hertz, true, "Vibrato rate.", 0, 12, rate),
      ParamDesc::num("vibrato.depth", U::Semitones, true, "Vibrato depth (peak deviation).", 0, 1,
                     depth),
      ParamDesc::num("vibrato.delay", U::Seconds, false,
                     "Time after the note start for the vibrato to reach its full depth.", 0, 2,
                     delay),
  };
}

}  // namespace tonvel_instruments::engines::common
