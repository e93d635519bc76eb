#pragma once
// The display state of one strip's meter and how it moves over time: peaks
// fall at 26 dB per second after the signal drops, a peak hold stays for
// 1.5 s and then falls at 20 dB per second. The caller supplies the time
// step from its clock, so tests move time by hand.

namespace tonvel_design::core {

// One reading of a strip's meter from the engine (linear amplitudes).
struct MeterReading {
  float peakLeft = 0;
  float peakRight = 0;
  float rmsLeft = 0;
  float rmsRight = 0;
};

struct MeterLevel {
  // The longest step a fall advances by at once: a tick that comes late
  // (the main thread was blocked) falls as if 0.25 s had passed.
  static constexpr double kMaxStep = 0.25;    // s
  static constexpr double kPeakFall = 26;     // dB per second
  static constexpr double kHoldTime = 1.5;    // s
  static constexpr double kHoldFall = 20;     // dB per second
  static constexpr double kSilence = 1e-5;    // linear, -100 dBFS

  double peakLeft = 0;
  double peakRight = 0;
  double rmsLeft = 0;
  double rmsRight = 0;
  double holdLeft = 0;
  double holdRight = 0;
  double holdAgeLeft = 0;   // s since holdLeft was last raised or matched
  double holdAgeRight = 0;  // s

  bool operator==(const MeterLevel&) const = default;

  // Advances by dt seconds with a new reading. dt is used as given; callers
  // pass meter_step() of their clock's interval.
  void update(const MeterReading& reading, double dt);

  // Whether both displayed peaks are at or below the silence threshold.
  bool silent() const { return peakLeft <= kSilence && peakRight <= kSilence; }
};

// The time step a meter advances by for an interval of its clock.
constexpr double meter_step(double interval) {
  return interval < MeterLevel::kMaxStep ? interval : MeterLevel::kMaxStep;
}

}  // namespace tonvel_design::core
