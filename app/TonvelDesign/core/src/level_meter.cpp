/*
 * Builds display lists for a stereo level meter: two bars, left then right, that stand vertically
 * or lie horizontally. Each bar has a rounded track, translucent peak and opaque RMS fills split
 * into low, mid and high colour zones, and a short hold mark. Amplitudes become decibels through
 * linear_to_db and then a fraction of the bar length through meter_scale; an amplitude at or below
 * the scale floor shows nothing. level_meter_display draws the tracks and the levels together, the
 * track and level variants each draw one part, and level_meter_changed_area returns one rectangle
 * covering every pixel that differs between two sets of values.
 */
#include "tonvel_design/core/level_meter.hpp"

#include <algorithm>
#include <array>
#include <cmath>
#include <optional>

#include "tonvel_design/core/format.hpp"
#include "tonvel_design/core/meter_scale.hpp"

namespace tonvel_design::core {
namespace {

// Space in view units between the left and right bars.
constexpr double kBarGap = 2;
constexpr double kTrackRadius = 1.5;
constexpr double kHoldLength = 1.5;
constexpr double kHoldMinFraction = 0.01;  // holds this close to the floor are not drawn

// The geometry of one channel's bar. Positions along it are fractions of length measured from the
// floor end: the bottom for standing bars, the left for lying ones.
struct Bar {
  bool vertical;
  double length;  // L
  double height;  // H of the view, for standing bars
  double offset;  // cross offset o
  double thickness;

  RectF segment(double a, double b) const {
    // Standing bars grow upward, so y is measured down from the view's height. Example: length
    // 100, height 100, a 0.2 and b 0.5 give y 50 and height 30.
    if (vertical) return {offset, height - b * length, thickness, (b - a) * length};
    return {a * length, offset, (b - a) * length, thickness};
  }
};

// The fraction of an amplitude, or a negative number when it shows nothing.
double fraction_of(double amplitude) {
  const double level = format::linear_to_db(amplitude);
  // -1 marks "nothing to draw"; NaN and negative infinity land here too.
  if (!std::isfinite(level) || level <= meter_scale::floor) return -1;
  // Levels above the top of the scale are capped at the full bar.
  return level >= meter_scale::top ? 1.0 : meter_scale::position(level);
}

// Draws up to three fills from the floor to fraction f, each zone in its own colour and opacity,
// with each later zone starting where the previous one ends.
void zones(DisplayList& out, const Bar& bar, double amplitude, Appearance ap, double low_opacity,
           double mid_opacity, double high_opacity) {
  const double f = fraction_of(amplitude);
  if (f < 0) return;
  using meter_scale::kLowMid;
  using meter_scale::kMidHigh;
  auto fill = [&](double a, double b, ColorToken token, double opacity) {
    out.push_back(FillOp{{bar.segment(a, b)}, with_opacity(color(token, ap), opacity)});
  };
  // The low zone is always drawn once anything shows; it ends at f or at the low/mid boundary,
  // whichever is lower.
  fill(0, std::min(f, kLowMid), ColorToken::meterLow, low_opacity);
  if (f > kLowMid) fill(kLowMid, std::min(f, kMidHigh), ColorToken::meterMid, mid_opacity);
  if (f > kMidHigh) fill(kMidHigh, f, ColorToken::meterHigh, high_opacity);
}

// The mark is a slice kHoldLength long that ends at the hold's fraction. It is clipped at the bar
// start and takes the colour of the zone its end falls in.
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

// The geometry both channels share, or nothing when the bars have no
// thickness: a painter would draw a negative rectangle normalised, so such a
// meter shows nothing at all.
struct Channels {
  double length, thickness;
  double offsets[2];
};

std::optional<Channels> channels_of(bool vertical, double width, double height) {
  const double cross = vertical ? width : height;
  // The cross size is split into two bars with kBarGap between them. Example: cross 12 gives
  // thickness 5, with offsets 0 and 7.
  const double thickness = (cross - kBarGap) / 2;
  // Written as !(x > 0) so a NaN size is rejected as well.
  if (!(thickness > 0)) return std::nullopt;
  // The length is the view size along the bar: height for standing bars, width for lying ones.
  return Channels{vertical ? height : width, thickness, {0, thickness + kBarGap}};
}

void track(DisplayList& out, bool vertical, double width, double height, double offset, double thickness,
           Appearance ap) {
  const RectF r = vertical ? RectF{offset, 0, thickness, height} : RectF{0, offset, width, thickness};
  out.push_back(FillOp{{r, ShapeKind::rounded, kTrackRadius}, color(ColorToken::well, ap)});
}

void levels(DisplayList& out, const Bar& bar, double peak, double rms, double hold, Appearance ap) {
  // Peak is drawn first and translucent, then RMS opaque on top of it, so the RMS part covers the
  // lower part of the peak. Swapping the order would hide RMS under peak.
  zones(out, bar, peak, ap, 0.55, 0.65, 0.75);
  zones(out, bar, rms, ap, 1, 1, 1);
  hold_mark(out, bar, hold, ap);
}

struct ChannelLevels {
  double peak, rms, hold;
};

// Index 0 is left and 1 is right; channel and level_meter_changed_area both rely on this order and
// on ch.offsets matching it.
std::array<ChannelLevels, 2> channel_levels(const LevelMeterValues& v) {
  return {{{v.peakLeft, v.rmsLeft, v.holdLeft}, {v.peakRight, v.rmsRight, v.holdRight}}};
}

// The levels of one channel (0 left, 1 right).
void channel(DisplayList& out, const LevelMeterValues& v, const Channels& ch, std::size_t i, double height,
             Appearance ap) {
  const ChannelLevels lv = channel_levels(v)[i];
  levels(out, Bar{v.vertical, ch.length, height, ch.offsets[i], ch.thickness}, lv.peak, lv.rms, lv.hold, ap);
}

// The span along the bar, as [from, to] in view units from the floor, whose
// pixels differ between two levels of one quantity: between the two ends
// of a filled bar, or around both hold marks.
struct Span {
  // from 0 and to -1 start the span empty.
  double from = 0, to = -1;
  // Written as a negation so a NaN end also counts as empty.
  bool empty() const { return !(to >= from); }
  void add(double a, double b) {
    if (empty()) {
      from = a;
      to = b;
    } else {
      from = std::min(from, a);
      to = std::max(to, b);
    }
  }
};

void add_bar_change(Span& span, double before, double after, double length) {
  // A level that shows nothing counts as 0, so a bar appearing or vanishing changes the whole
  // filled length. Example: before -1, after 0.5, length 200 give a span from 0 to 100.
  const double a = std::max(0.0, fraction_of(before)) * length;
  const double b = std::max(0.0, fraction_of(after)) * length;
  if (a != b) span.add(std::min(a, b), std::max(a, b));
}

void add_hold_change(Span& span, double before, double after, double length) {
  const double a = fraction_of(before);
  const double b = fraction_of(after);
  // When the hold moves, both the old mark, which must be erased, and the new mark, which must be
  // drawn, are added.
  if (a == b) return;
  for (double f : {a, b})
    if (f > kHoldMinFraction) span.add(std::max(0.0, f * length - kHoldLength), f * length);
}

}  // namespace

DisplayList level_meter_display(const LevelMeterValues& v, double width, double height,
                                Appearance ap) {
  DisplayList out;
  const auto ch = channels_of(v.vertical, width, height);
  // Without bar thickness the list is empty.
  if (!ch) return out;
  for (std::size_t i = 0; i < 2; ++i) {
    // Each track is pushed before its channel's levels so the fills paint over it.
    track(out, v.vertical, width, height, ch->offsets[i], ch->thickness, ap);
    channel(out, v, *ch, i, height, ap);
  }
  return out;
}

DisplayList level_meter_track_display(bool vertical, double width, double height, Appearance ap) {
  DisplayList out;
  const auto ch = channels_of(vertical, width, height);
  if (!ch) return out;
  for (double offset : ch->offsets) track(out, vertical, width, height, offset, ch->thickness, ap);
  return out;
}

DisplayList level_meter_level_display(const LevelMeterValues& v, double width, double height,
                                      Appearance ap) {
  DisplayList out;
  const auto ch = channels_of(v.vertical, width, height);
  if (!ch) return out;
  for (std::size_t i = 0; i < 2; ++i) channel(out, v, *ch, i, height, ap);
  return out;
}

RectF level_meter_changed_area(const LevelMeterValues& before, const LevelMeterValues& after, double width,
                               double height) {
  // A change of orientation moves everything, so the whole view is returned.
  if (before.vertical != after.vertical) return {0, 0, width, height};
  const auto ch = channels_of(after.vertical, width, height);
  // When channels_of finds no thickness, no bars are drawn and nothing changes.
  if (!ch) return {};
  const auto a = channel_levels(before);
  const auto b = channel_levels(after);
  // The cross range starts empty. The first changed channel sets its start and each changed
  // channel extends its end. Because the offsets rise from left to right, a change in both
  // channels also covers the gap between them.
  double cross_from = 0, cross_to = -1;
  Span along;
  for (std::size_t i = 0; i < 2; ++i) {
    Span span;
    add_bar_change(span, a[i].peak, b[i].peak, ch->length);
    add_bar_change(span, a[i].rms, b[i].rms, ch->length);
    add_hold_change(span, a[i].hold, b[i].hold, ch->length);
    if (span.empty()) continue;
    along.add(span.from, span.to);
    if (cross_to < cross_from) cross_from = ch->offsets[i];
    cross_to = ch->offsets[i] + ch->thickness;
  }
  if (along.empty()) return {};
  // Along-bar positions are flipped for standing bars. Example: along 20 to 50 in a view 100 high
  // gives y 50 and height 30.
  if (after.vertical) return {cross_from, height - along.to, cross_to - cross_from, along.to - along.from};
  return {along.from, cross_from, along.to - along.from, cross_to - cross_from};
}

std::string level_meter_accessible_value(double peak_left, double peak_right) {
  // Reports the louder channel's peak with a floor of -120 and one decimal. fmax returns the other
  // argument when one is NaN.
  return format::db(format::linear_to_db(std::fmax(peak_left, peak_right)), -120, 1);
}

}  // namespace tonvel_design::core
