/*
 * Converts between a level in dB and a fader position, and builds the fader's picture. taper turns
 * a level into a 0..1 position and level turns a position back into dB. drag_level moves the start
 * position by the drag's share of the travel before converting, while key and assistive steps
 * change dB directly and clamp. display places the cap with taper over the same travel that drags
 * divide by.
 */
#include "tonvel_design/core/fader.hpp"

#include <algorithm>
#include <cmath>

#include "tonvel_base/fault.hpp"
#include "tonvel_design/core/format.hpp"

namespace tonvel_design::core::fader {
namespace {

constexpr double kEdge = kCapHeight / 2;  // cap centre's distance from each end
constexpr double kTrackWidth = 4;
constexpr double kTrackRadius = 2;
constexpr double kUnityMarkWidth = 14;
constexpr double kCapRadius = 3;
constexpr double kCentreLine = 2;
// Without this floor, an upper end at or below 0 would divide by zero in the boost quarter.
constexpr double kSmallestUpper = 0.001;  // keeps the boost quarter finite

double clamped(double db, FaderRange range) {
  return tonvel_base::clamp(db, range.lower, range.upper);
}

}  // namespace

double travel(double height) { return std::max(height - kCapHeight, 1.0); }

double taper(double db, FaderRange range) {
  if (db <= range.lower) return 0;
  if (db >= 0) {
    const double upper = range.upper <= kSmallestUpper ? kSmallestUpper : range.upper;
    return kUnity + (1 - kUnity) * std::min(1.0, db / upper);
  }
  // With lower -60, -30 dB gives 0.75 × 0.5^2.2 ≈ 0.163.
  return kUnity * std::pow(1 - db / range.lower, kCurve);
}

double level(double p, FaderRange range) {
  double db = 0;
  if (p <= 0)
    db = range.lower;
  else if (p > 1)
    db = range.upper;
  else if (p >= kUnity)
    db = range.upper * (p - kUnity) * 4;
  else if (p > 0.0005)
    db = range.lower * (1 - std::pow(p / kUnity, 0.45454545454545453));
  else
    db = range.lower;
  return std::round(db * 10) / 10;
}

double drag_level(double start, double dy, double travel, bool fine, FaderRange range) {
  const double scale = fine ? kFineScale : 1.0;
  // From 0.75, a fine drag of a tenth of the travel reaches 0.73.
  return level(start - scale * (dy / travel), range);
}

double key_level(double db, bool up, bool fine, FaderRange range) {
  const double step = fine ? kFineKeyStep : kKeyStep;
  return clamped(up ? db + step : db - step, range);
}

double adjust_level(double db, bool increment, FaderRange range) {
  return clamped(increment ? db + kAdjustStep : db - kAdjustStep, range);
}

std::string accessible_value(double db, FaderRange range) { return format::db(db, range.lower, 1); }

DisplayList display(double db, FaderRange range, double width, double height, bool focused,
                    Appearance ap) {
  const double t = travel(height);
  const double mid = width / 2;
  DisplayList out;
  out.push_back(FillOp{{{mid - kTrackWidth / 2, kEdge, kTrackWidth, height - 2 * kEdge},
                        ShapeKind::rounded,
                        kTrackRadius},
                       color(ColorToken::well, ap)});
  // The mark sits where the cap's centre lies at position 0.75.
  out.push_back(FillOp{{{mid - kUnityMarkWidth / 2, kEdge + (1 - kUnity) * t, kUnityMarkWidth, 1}},
                       color(ColorToken::gridMajor, ap)});
  // At position 1 the cap touches the top, and at 0 it sits t lower, so its centre runs from kEdge
  // to height − kEdge.
  const double cap_top = t * (1 - taper(db, range));
  const Shape cap{{mid - kCapWidth / 2, cap_top, kCapWidth, kCapHeight}, ShapeKind::rounded,
                  kCapRadius};
  Shape shadow = cap;
  shadow.rect.y += 1;
  // The cap drawn next covers the shadow except its lower edge; the border comes last so it sits
  // over everything.
  out.push_back(FillOp{shadow, hex(0x000000, 0.18), 1.5});
  out.push_back(FillOp{cap, color(ColorToken::panel, ap)});
  out.push_back(FillOp{{{cap.rect.x, cap_top + (kCapHeight - kCentreLine) / 2, kCapWidth, kCentreLine}},
                       color(ColorToken::accent, ap)});
  out.push_back(focused ? StrokeOp{cap, color(ColorToken::accent, ap), 1.5}
                        : StrokeOp{cap, color(ColorToken::hairline, ap), 1});
  return out;
}

}  // namespace tonvel_design::core::fader
