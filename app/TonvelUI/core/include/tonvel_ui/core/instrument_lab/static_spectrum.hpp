#pragma once
// The analysis panel's spectrum of the test note: a dB spectrum drawn on a
// logarithmic frequency axis from 20 Hz to Nyquist with level and frequency
// guides and its strongest partials labelled. The curve has one vertex per
// point of plot width, each column taking the loudest bin it covers, so a
// narrow partial keeps its height however many bins the spectrum holds.

#include <memory>
#include <string>
#include <vector>

#include "tonvel_design/core/display_list.hpp"
#include "tonvel_ui/core/lab_math.hpp"

namespace tonvel_ui::core {

class StaticSpectrum {
 public:
  // The partials labelled: at most this many, above the floor, this many
  // bins apart.
  static constexpr int kPeakCount = 4;
  static constexpr double kPeakFloorDb = -90;
  static constexpr int kPeakSeparationBins = 3;
  // The curve's level range: 0 dB at the top, -120 dB at the bottom.
  static constexpr double kRangeDb = 120;
  static constexpr double kLowHz = 20;

  // `db`: one level per bin from 0 Hz, `bin_hz` apart. The peaks are found
  // here, once, for every drawing and the accessible value.
  StaticSpectrum(std::vector<float> db, double bin_hz, double sample_rate);

  const std::vector<LabMath::Peak>& peaks() const { return peaks_; }

  // The curve's vertices on a canvas of width × height: one per point of
  // plot width, plus one.
  std::vector<tonvel_design::core::PointF> curve(double width, double height) const;

  // The whole picture; nothing with fewer than three bins.
  tonvel_design::core::DisplayList display(double width, double height,
                                           tonvel_design::core::Appearance appearance) const;

  // "strongest partial 440.0 Hz at -6.0 dBFS", or "no partial above the floor".
  std::string accessible_value() const;

  // A peak's label: "440.0 Hz · -6.0 dB".
  static std::string peak_label(const LabMath::Peak& peak);

 private:
  std::vector<float> db_;
  double bin_hz_;
  double sample_rate_;
  std::vector<LabMath::Peak> peaks_;
};

}  // namespace tonvel_ui::core
