/*
 * Advances the ballistic state of a stereo meter by one time step dt. The peak falls by kPeakFall
 * decibels per second unless a new reading is higher, RMS takes the reading as it is, and the hold
 * keeps the highest recent reading for kHoldTime before falling at kHoldFall.
 */
#include "tonvel_design/core/meter_level.hpp"

#include <cmath>

namespace tonvel_design::core {
namespace {

// References into MeterLevel's own fields, so advance writes the new state straight back into the
// meter.
struct Channel {
  double& peak;
  double& rms;
  double& hold;
  double& age;
};

void advance(Channel c, double reading_peak, double reading_rms, double decay, double hold_decay,
             double dt) {
  const double fallen = c.peak * decay;
  // The peak follows a rise at once but falls only by the decay factor per step.
  c.peak = fallen >= reading_peak ? fallen : reading_peak;
  c.rms = reading_rms;
  // The hold follows the raw reading, not the decayed peak.
  if (c.hold <= reading_peak) {
    c.hold = reading_peak;
    c.age = 0;
    return;
  }
  // The age grows only while the hold is above the reading. Once it passes kHoldTime, the hold
  // shrinks by the decay factor on every step until a reading catches up.
  c.age += dt;
  if (c.age > MeterLevel::kHoldTime) c.hold *= hold_decay;
}

}  // namespace

void MeterLevel::update(const MeterReading& reading, double dt) {
  // A dB fall per second becomes an amplitude factor for this step. Example: 20 dB/s over dt 0.05
  // s is a 1 dB fall, a factor of 10^(-0.05) ≈ 0.891.
  const double decay = std::pow(10.0, -kPeakFall * dt / 20);
  const double hold_decay = std::pow(10.0, -kHoldFall * dt / 20);
  advance({peakLeft, rmsLeft, holdLeft, holdAgeLeft}, reading.peakLeft, reading.rmsLeft, decay,
          hold_decay, dt);
  advance({peakRight, rmsRight, holdRight, holdAgeRight}, reading.peakRight, reading.rmsRight,
          decay, hold_decay, dt);
}

}  // namespace tonvel_design::core
