#include "tonvel_ui/core/studio/musical_grid.hpp"

#include <cmath>
#include <cstdint>

#include "tonvel_base/saturate.hpp"

namespace tonvel_ui::core {

using tonvel_bridge::Ratio;
using tonvel_bridge::TimelineBar;

MusicalGrid::MusicalGrid(std::span<const TimelineBar> bars) {
  for (const TimelineBar& bar : bars) {
    if (bar.beat_sec.empty()) {
      refused_ = true;
      return;
    }
  }
  bars_ = bars;
}

std::optional<std::size_t> MusicalGrid::bar_index(double seconds) const {
  if (bars_.empty()) return std::nullopt;
  // The number of bars starting at or before the time. Unlike the status
  // bar's bar-and-beat readout, no tolerance is added: a time a hair before
  // a bar line belongs to the bar before it.
  std::size_t lo = 0;
  std::size_t hi = bars_.size();
  while (lo < hi) {
    const std::size_t mid = lo + (hi - lo) / 2;
    if (seconds >= bars_[mid].at_sec)
      lo = mid + 1;
    else
      hi = mid;
  }
  return lo == 0 ? 0 : lo - 1;
}

std::pair<double, double> MusicalGrid::beat_bounds(std::size_t bar, std::size_t beat) const {
  const std::vector<double>& beats = bars_[bar].beat_sec;
  const double start = beats[beat];
  double end = 0;
  if (beat + 1 < beats.size())
    end = beats[beat + 1];
  else if (bar + 1 < bars_.size())
    end = bars_[bar + 1].at_sec;
  else if (beats.size() >= 2)
    end = start + (beats[beat] - beats[beat - 1]);
  else
    end = start + kFallbackBeat;
  if (!(end > start + kMinBeatSpan)) end = start + kMinBeatSpan;
  return {start, end};
}

Ratio MusicalGrid::position(double seconds) const {
  const std::optional<std::size_t> found = bar_index(std::fmax(seconds, 0.0));
  if (!found) return Ratio::zero();
  const std::size_t i = *found;
  const TimelineBar& bar = bars_[i];
  // The last beat that starts at or before the time; the first beat when
  // none does (the time lies before it, or is not a number).
  std::size_t j = 0;
  for (std::size_t b = 1; b < bar.beat_sec.size(); ++b)
    if (seconds >= bar.beat_sec[b]) j = b;
  const auto [start, end] = beat_bounds(i, j);
  // The unclamped time: before the first bar the fraction is negative and
  // counts as 0.
  const double frac = (seconds - start) / (end - start);
  const std::int64_t ticks =
      frac > 0 ? tonvel_base::saturating_cast<std::int64_t>(
                     std::round(std::fmin(frac, kMaxBeatFraction) * static_cast<double>(kTicksPerBeat)))
               : 0;
  const auto whole = static_cast<std::int64_t>(j) * kTicksPerBeat + ticks;
  return bar.position.adding(bar.beat.scaled(whole, kTicksPerBeat));
}

std::optional<GridLine> MusicalGrid::nearest_line(double seconds, SnapMode mode) const {
  if (mode == SnapMode::off) return std::nullopt;
  const std::optional<std::size_t> found = bar_index(std::fmax(seconds, 0.0));
  if (!found) return std::nullopt;
  const std::int64_t per_beat = snap_mode_row(mode).subdivisions;

  std::optional<GridLine> best;
  double best_distance = 0;
  // Only a strictly nearer line replaces the best, so ties keep the line
  // visited first: a bar's start before its first beat, earlier beats
  // before later ones, bar i before bar i + 1.
  const auto offer = [&](double at, Ratio position) {
    const double distance = std::fabs(at - seconds);
    if (!best || distance < best_distance) {
      best = GridLine{at, position};
      best_distance = distance;
    }
  };
  for (std::size_t b = *found; b < bars_.size() && b <= *found + 1; ++b) {
    const TimelineBar& bar = bars_[b];
    offer(bar.at_sec, bar.position);
    if (mode == SnapMode::bar) continue;
    for (std::size_t j = 0; j < bar.beat_sec.size(); ++j) {
      const auto [start, end] = beat_bounds(b, j);
      const double length = end - start;
      for (std::int64_t k = 0; k < per_beat; ++k) {
        const double at = bar.beat_sec[j] + length * static_cast<double>(k) / static_cast<double>(per_beat);
        const std::int64_t steps = per_beat * static_cast<std::int64_t>(j) + k;
        offer(at, bar.position.adding(bar.beat.scaled(steps, per_beat)));
      }
    }
  }
  return best;
}

std::optional<Ratio> MusicalGrid::length(Ratio start, double seconds, SnapMode mode) const {
  Ratio end;
  if (mode == SnapMode::off) {
    end = position(seconds);
  } else {
    const std::optional<GridLine> line = nearest_line(seconds, mode);
    if (!line) return std::nullopt;
    end = line->position;
  }
  // Negating the most negative numerator cannot be held; such a start has
  // no length.
  const Ratio negated = start.scaled(-1, 1);
  if (negated == start && start.num != 0) return std::nullopt;
  const Ratio d = end.adding(negated);
  if (d.num < 1) return std::nullopt;
  return d;
}

}  // namespace tonvel_ui::core
