/*
 * Converts between score positions and seconds over a tempo map made of points, and checks the
 * map's rules. seconds_at adds up span times rate over each segment before the position.
 * position_at_seconds walks the same segments until the elapsed time passes the target, then
 * solves within that segment. Between a ramped point and the next one the seconds-per-whole rate
 * changes linearly; otherwise it stays constant. Both conversions assume what validate enforces:
 * points strictly increasing, starting at 0.
 */
#include "tonvel_ir/time/tempo.hpp"

#include <algorithm>
#include <cmath>

#include "tonvel_base/number_text.hpp"

namespace tonvel_ir::time {

double TempoMap::seconds_at(Rational position) const {
  // A numerator below 1 means a position at or before 0, so no time has elapsed.
  if (position.num < 1 || points.empty()) return 0.0;
  double sum = 0.0;
  for (std::size_t i = 0; i < points.size(); ++i) {
    const TempoPoint& p = points[i];
    // Points are ordered, so the first point at or past the position ends the sum.
    if (p.at >= position) break;
    const TempoPoint* next = i + 1 < points.size() ? &points[i + 1] : nullptr;
    // Each segment ends at the next point or at the position, whichever comes first.
    Rational end = next && next->at < position ? next->at : position;
    double a = p.at.to_double();
    double span = std::max(end.to_double() - a, 0.0);
    double s = p.seconds_per_whole();
    double rate = s;
    if (next && p.ramp) {
      double s_next = next->seconds_per_whole();
      // The mean of the linear rate at the segment's start and at its end.
      rate = (s + (s + span / (next->at.to_double() - a) * (s_next - s))) * 0.5;
    }
    sum += span * rate;
  }
  return sum;
}

double TempoMap::position_at_seconds(double seconds) const {
  if (seconds <= 0 || points.empty()) return 0.0;
  double t0 = 0.0;
  for (std::size_t i = 0; i < points.size(); ++i) {
    const TempoPoint& p = points[i];
    double s = p.seconds_per_whole();
    double a = p.at.to_double();
    // The last point's rate holds for ever, so any remaining time maps linearly past it.
    if (i + 1 == points.size()) return a + (seconds - t0) / s;
    const TempoPoint& next = points[i + 1];
    double len = next.at.to_double() - a;
    if (p.ramp) {
      double s_next = next.seconds_per_whole();
      // A ramped segment lasts its length times the mean of its two end rates.
      double end = t0 + len * (s + s_next) * 0.5;
      if (seconds < end) {
        double u = seconds - t0;
        // Equal end rates make k zero, so the constant-rate answer is used instead of dividing by
        // k.
        if (std::fabs(s_next - s) < 1e-15) return a + u / s;
        // The rate grows linearly, s + k x, so elapsed time is the quadratic
        // s x + k x² / 2; this is its positive root.
        double k = (s_next - s) / len;
        return a + (std::sqrt(std::max(s * s + 2 * k * u, 0.0)) - s) / k;
      }
      t0 = end;
    } else {
      // (s + s) * 0.5 is just s: a constant segment lasts its length times its rate.
      double end = t0 + ((s + s) * 0.5) * len;
      if (seconds < end) return a + (seconds - t0) / s;
      t0 = end;
    }
  }
  return 0.0;
}

// Checks run in a fixed order and the first failure is returned: emptiness, a first point at 0,
// strictly increasing positions, then each point's tempo and beat unit.
std::expected<void, std::string> TempoMap::validate() const {
  if (points.empty()) return std::unexpected("tempo map is empty");
  if (points.front().at.num != 0) {
    return std::unexpected("first tempo point must be at position 0");
  }
  for (std::size_t i = 1; i < points.size(); ++i) {
    if (!(points[i].at > points[i - 1].at)) {
      return std::unexpected("tempo points must be strictly increasing");
    }
  }
  for (const TempoPoint& p : points) {
    if (!std::isfinite(p.bpm) || p.bpm < 1 || p.bpm > 1000) {
      return std::unexpected("tempo " + tonvel_base::message_number_text(p.bpm) +
                             " bpm is outside [1, 1000]");
    }
    if (p.beat_unit.num <= 0) return std::unexpected("beat unit must be positive");
  }
  return {};
}

}  // namespace tonvel_ir::time
