#pragma once
// The texts of the envelope read-outs: the measured figures, the theoretical
// ones (or why there are none), and how finely the envelope was measured.
// The view lays them out; every absent figure reads "–".

#include <optional>
#include <string>
#include <vector>

#include "tonvel_bridge/lab.hpp"
#include "tonvel_ui/core/envelope_plot.hpp"

namespace tonvel_ui::core {

struct ReadoutText {
  std::string caption;
  std::string value;

  bool operator==(const ReadoutText&) const = default;
};

struct EnvelopeReadoutTexts {
  static constexpr const char* kMeasuredHeading = "Measured";
  static constexpr const char* kTheoryHeading = "Theoretical (parameters)";

  // Peak, time of the peak, attack, decay, sustain level, release.
  std::vector<ReadoutText> measured;
  // Attack / decay and sustain / release; none without a theory.
  std::vector<ReadoutText> theoretical;
  // Under the theoretical rows: how to read the dashed line, or why there is
  // no theory.
  std::string theory_caption;
  std::string footer;

  bool operator==(const EnvelopeReadoutTexts&) const = default;
};

EnvelopeReadoutTexts envelope_readout_texts(const tonvel_bridge::EnvelopeMeasurement& measurement,
                                            const std::optional<ADSRSpec>& theory);

// A time as the read-outs write it: "12.5 ms" below one second, "1.25 s"
// from there on.
std::string readout_time(double seconds);

}  // namespace tonvel_ui::core
