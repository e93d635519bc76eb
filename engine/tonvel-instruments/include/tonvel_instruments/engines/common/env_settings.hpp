#pragma once
// The amplitude-envelope settings of the engines that use the shared
// envelope parameters, read once when the instrument is built.

#include "tonvel_instruments/params/resolved.hpp"

namespace tonvel_instruments::engines::common {

struct EnvSettings {
  float attack = 0.0f;   // seconds
  float decay = 0.0f;    // seconds
  float sustain = 1.0f;  // 0 to 1
  float release = 0.0f;  // seconds
  // The `envelope` choice is "natural" (only where the engine offers it).
  bool natural = false;

  // When natural is not offered, the `envelope` choice is not consulted.
  static EnvSettings read(const params::Resolved& params, bool natural_offered);
};

}  // namespace tonvel_instruments::engines::common
