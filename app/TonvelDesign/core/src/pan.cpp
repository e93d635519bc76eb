/*
 * Helpers for a pan value from -1 (left) to +1 (right): the text label, new values from a drag
 * position or from key and adjust steps, and the display list of a capsule filled from its centre
 * to the knob. Every computed value is clamped back into -1 to 1.
 */
#include "tonvel_design/core/pan.hpp"

#include <algorithm>
#include <cmath>

#include "tonvel_base/fault.hpp"
#include "tonvel_base/saturate.hpp"

namespace tonvel_design::core::pan {
namespace {

constexpr double kTextCentre = 0.005;  // below this magnitude the text is "C"
constexpr double kFillOpacity = 0.55;

double clamped(double pan) { return tonvel_base::clamp(pan, -1.0, 1.0); }

}  // namespace

std::string text(double pan) {
  // Written as a negation so NaN shows as "C" too.
  if (!(std::fabs(pan) >= kTextCentre)) return "C";
  // Example: 0.256 rounds to 26, giving "R26"; -0.5 gives "L50".
  const auto percent = tonvel_base::saturating_cast<long long>(std::round(std::fabs(pan) * 100));
  return (pan < 0 ? "L" : "R") + std::to_string(percent);
}

std::optional<double> drag_value(double x, double width) {
  const double centre = width / 2;
  // The knob centre travels reach units each way from the middle; display uses the same (c -
  // kInset) term.
  const double reach = centre - kInset;
  // Too narrow a control has no usable travel, so no value comes out of the drag.
  if (!(reach > 0)) return std::nullopt;
  // x at centre + reach gives 1 and x at centre - reach gives -1; positions beyond that are
  // clamped below.
  const double raw = (x - centre) / reach;
  // Positions within kDetent of the centre snap to exactly 0.
  if (std::fabs(raw) < kDetent) return 0.0;
  // Rounded to hundredths, matching the percent in text, then clamped.
  return clamped(std::round(raw * 100) / 100);
}

double key_value(double pan, bool right) { return clamped(right ? pan + kKeyStep : pan - kKeyStep); }

double adjust_value(double pan, bool increment) {
  return clamped(increment ? pan + kAdjustStep : pan - kAdjustStep);
}

DisplayList display(double pan, double width, double height, bool focused, Appearance ap) {
  const double c = width / 2;
  // k is the knob centre's x: pan -1 puts it kInset from the left edge and pan 1 kInset from the
  // right.
  const double k = c + (c - kInset) * pan;
  const Shape outline{{0, 0, width, height}, ShapeKind::capsule};
  DisplayList out;
  out.push_back(PushClipOp{outline});
  out.push_back(FillOp{outline, color(ColorToken::well, ap)});
  // The fill runs from the centre to the knob on either side; min and fabs keep its width
  // positive.
  out.push_back(FillOp{{{std::min(c, k), 0, std::fabs(k - c), height}},
                       with_opacity(color(ColorToken::accent, ap), kFillOpacity)});
  out.push_back(FillOp{{{c, 0, 1, height}}, color(ColorToken::gridMajor, ap)});
  out.push_back(FillOp{{{k - kKnobWidth / 2, 0, kKnobWidth, height}, ShapeKind::capsule},
                       color(ColorToken::accent, ap)});
  // The clip is removed before the outline is stroked, so the stroke is not cut by the clip.
  out.push_back(PopClipOp{});
  // The outline turns the accent colour while the control has focus.
  out.push_back(StrokeOp{outline, color(focused ? ColorToken::accent : ColorToken::hairline, ap), 1});
  return out;
}

}  // namespace tonvel_design::core::pan
