#include "tonvel_design/core/level_meter.hpp"

#include <algorithm>
#include <cmath>

#include "tonvel_design/core/format.hpp"
#include "tonvel_design/core/meter_scale.hpp"

namespace tonvel_design::core {
namespace {

constexpr double kBarGap = 2;
constexpr double kTrackRadius = 1.5;
constexpr double kHoldLength = 1.5;
constexpr double kHoldMinFraction = 0.01;  // holds this close to the floor are not drawn

struct Bar {
  bool vertical;
  double length;  // L
  double height;  // H of the view, for standing bars
  double offset;  // cross offset o
  double thickness;

  RectF segment(double a, double b) const {
    if (vertical) return {offset, height - b * length, thickness, (b - a) * length};
    return {a * length, offset, (b - a) * length, thickness};
  }
};

// The fraction of an amplitude, or a negative number when it shows nothing.
double fraction_of(double amplitude) {
  if (!(amplitude > 0)) return -1;
  const double level = 20.0 * std::log10(amplitude);
  if (!std::isfinite(level) || level <= meter_scale::floor) return -1;
  return level >= meter_scale::top ? 1.0 : meter_scale::position(level);
}

void zones(DisplayList& out, const Bar& bar, double amplitude, Appearance ap, double low_opacity,
           double mid_opacity, double high_opacity) {
  const double f = fraction_of(amplitude);
  if (f < 0) return;
  using meter_scale::kLowMid;
  using meter_scale::kMidHigh;
  auto fill = [&](double a, double b, ColorToken token, double opacity) {
    out.push_back(FillOp{{bar.segment(a, b)}, with_opacity(color(token, ap), opacity)});
  };
  fill(0, std::min(f, kLowMid), ColorToken::meterLow, low_opacity);
  if (f > kLowMid) fill(kLowMid, std::min(f, kMidHigh), ColorToken::meterMid, mid_opacity);
  if (f > kMidHigh) fill(kMidHigh, f, ColorToken::meterHigh, high_opacity);
}

void hold_mark(DisplayList& out, const Bar& bar, double amplitude, Appearance ap) {
  const double f = fraction_of(amplitude);
  if (f <= kHoldMinFraction) return;
  const ColorToken token = f > meter_scale::kMidHigh  ? ColorToken::meterHigh
                           : f > meter_scale::kLowMid ? ColorToken::meterMid
                                                      : ColorToken::meterLow;
  const double end = f * bar.length;
  const double start = std::max(0.0, end - kHoldLength);
  RectF r = bar.vertical ? RectF{bar.offset, bar.height - end, bar.thickness, end - start}
                         : RectF{start, bar.offset, end - start, bar.thickness};
  out.push_back(FillOp{{r}, color(token, ap)});
}

}  // namespace

DisplayList level_meter_display(const LevelMeterValues& v, double width, double height,
                                Appearance ap) {
  DisplayList out;
  const double length = v.vertical ? height : width;
  const double cross = v.vertical ? width : height;
  const double thickness = (cross - kBarGap) / 2;
  // Without thickness nothing is visible; a painter would draw a negative
  // rectangle normalised, so emit nothing at all.
  if (!(thickness > 0)) return out;
  struct Channel {
    double offset, peak, rms, hold;
  };
  const Channel channels[] = {{0, v.peakLeft, v.rmsLeft, v.holdLeft},
                              {thickness + kBarGap, v.peakRight, v.rmsRight, v.holdRight}};
  for (const Channel& ch : channels) {
    const Bar bar{v.vertical, length, height, ch.offset, thickness};
    const RectF track = v.vertical ? RectF{ch.offset, 0, thickness, height}
                                   : RectF{0, ch.offset, width, thickness};
    out.push_back(FillOp{{track, ShapeKind::rounded, kTrackRadius}, color(ColorToken::well, ap)});
    zones(out, bar, ch.peak, ap, 0.55, 0.65, 0.75);
    zones(out, bar, ch.rms, ap, 1, 1, 1);
    hold_mark(out, bar, ch.hold, ap);
  }
  return out;
}

std::string level_meter_accessible_value(double peak_left, double peak_right) {
  return format::db(format::linear_to_db(std::fmax(peak_left, peak_right)), -120, 1);
}

}  // namespace tonvel_design::core
