#include "tonvel_ui/core/wavelab/wave_edit.hpp"

#include <algorithm>
#include <array>
#include <cmath>
#include <limits>

#include "tonvel_base/number_text.hpp"

namespace tonvel_ui::core {

using tonvel_base::fixed_number_text;


namespace {

// upper − lower without overflow: a range typed far outside the signal
// still gets a count.
std::int64_t stored_count(std::int64_t lower, std::int64_t upper) {
  const __int128 n = static_cast<__int128>(upper) - static_cast<__int128>(lower);
  if (n > std::numeric_limits<std::int64_t>::max()) return std::numeric_limits<std::int64_t>::max();
  if (n < std::numeric_limits<std::int64_t>::min()) return std::numeric_limits<std::int64_t>::min();
  return static_cast<std::int64_t>(n);
}

// A range as the signal of `frames` frames holds it: 0 ≤ lo ≤ hi ≤ frames.
struct FrameSpan {
  std::size_t lo = 0;
  std::size_t hi = 0;
};
FrameSpan clamped_span(const WaveEdit& edit, std::int64_t frames) {
  const std::int64_t lo = std::min(std::max<std::int64_t>(edit.lower, 0), frames);
  const std::int64_t hi = std::min(std::max(edit.upper, lo), frames);
  return {static_cast<std::size_t>(lo), static_cast<std::size_t>(hi)};
}

// A level in dB as the factor it multiplies by: worked out in double, then
// rounded once to single precision, so 0 dB is exactly 1.
float factor_of(double db) { return static_cast<float>(std::pow(10.0, db / 20.0)); }

void scale_span(WaveChannels& channels, FrameSpan span, float g) {
  for (std::vector<float>& ch : channels)
    for (std::size_t j = span.lo; j < span.hi; ++j) ch[j] *= g;
}

// A linear ramp over the span, in single precision: rising (0 at the first
// frame, 1 at the last) or falling, its mirror image.
void ramp_span(WaveChannels& channels, FrameSpan span, bool rising) {
  const std::size_t n = span.hi - span.lo;
  if (n < 2) return;
  const auto last = static_cast<float>(n - 1);
  for (std::vector<float>& ch : channels) {
    for (std::size_t k = 0; k < n; ++k) {
      const auto step = static_cast<float>(rising ? k : n - 1 - k);
      ch[span.lo + k] *= step / last;
    }
  }
}

// The largest magnitude of the first `frames` samples of a channel, from 0
// up: NaN never compares above the running peak, so it never counts. The
// samples are scanned as interleaved runs, each with its own peak, which
// the compiler turns into vector instructions; the largest of the runs'
// peaks is the channel's.
constexpr std::size_t kPeakRuns = 8;

float channel_peak(const std::vector<float>& ch, std::size_t frames) {
  std::array<float, kPeakRuns> runs{};
  const std::size_t whole = frames - frames % kPeakRuns;
  for (std::size_t i = 0; i < whole; i += kPeakRuns)
    for (std::size_t r = 0; r < kPeakRuns; ++r) {
      const float a = std::fabs(ch[i + r]);
      runs[r] = a > runs[r] ? a : runs[r];
    }
  float peak = 0;
  for (const float p : runs) peak = p > peak ? p : peak;
  for (std::size_t j = whole; j < frames; ++j) {
    const float a = std::fabs(ch[j]);
    peak = a > peak ? a : peak;
  }
  return peak;
}

void normalise(WaveChannels& channels, std::size_t frames, double peak_db) {
  float peak = 0;
  for (const std::vector<float>& ch : channels) {
    const float p = channel_peak(ch, frames);
    peak = p > peak ? p : peak;
  }
  if (peak <= 0) return;
  scale_span(channels, {0, frames}, factor_of(peak_db) / peak);
}

void apply_one(const WaveEdit& edit, WaveChannels& channels, std::int64_t frames) {
  const FrameSpan span = clamped_span(edit, frames);
  switch (edit.kind) {
    case WaveEditKind::gain:
      scale_span(channels, span, factor_of(edit.db));
      break;
    case WaveEditKind::fadeIn:
      ramp_span(channels, span, true);
      break;
    case WaveEditKind::fadeOut:
      ramp_span(channels, span, false);
      break;
    case WaveEditKind::reverse:
      for (std::vector<float>& ch : channels)
        std::reverse(ch.begin() + static_cast<std::ptrdiff_t>(span.lo),
                     ch.begin() + static_cast<std::ptrdiff_t>(span.hi));
      break;
    case WaveEditKind::silence:
      for (std::vector<float>& ch : channels)
        std::fill(ch.begin() + static_cast<std::ptrdiff_t>(span.lo), ch.begin() + static_cast<std::ptrdiff_t>(span.hi),
                  0.0f);
      break;
    case WaveEditKind::normalize:
      normalise(channels, static_cast<std::size_t>(frames), edit.db);
      break;
  }
}

}  // namespace

std::string WaveEdit::title() const {
  const std::string frames = " · " + std::to_string(stored_count(lower, upper)) + " frames";
  switch (kind) {
    case WaveEditKind::gain:
      return "Gain " + fixed_number_text(db, 1, true) + " dB" + frames;
    case WaveEditKind::fadeIn:
      return "Fade in" + frames;
    case WaveEditKind::fadeOut:
      return "Fade out" + frames;
    case WaveEditKind::reverse:
      return "Reverse" + frames;
    case WaveEditKind::silence:
      return "Silence" + frames;
    case WaveEditKind::normalize:
      return "Normalise to " + fixed_number_text(db, 1) + " dBFS";
  }
  return {};
}

bool WaveEdit::operator==(const WaveEdit& other) const {
  return kind == other.kind && lower == other.lower && upper == other.upper && db == other.db;
}

WaveChannels WaveEditList::apply(const WaveChannels& channels) const {
  WaveChannels out;
  apply(channels, out);
  return out;
}

void WaveEditList::apply(const WaveChannels& channels, WaveChannels& out) const {
  if (&out != &channels) {
    out.resize(channels.size());
    for (std::size_t c = 0; c < channels.size(); ++c) out[c].assign(channels[c].begin(), channels[c].end());
  }
  if (edits.empty() || channels.empty()) return;
  std::int64_t frames = std::numeric_limits<std::int64_t>::max();
  for (const std::vector<float>& ch : channels) frames = std::min(frames, static_cast<std::int64_t>(ch.size()));
  for (const WaveEdit& edit : edits) apply_one(edit, out, frames);
}

}  // namespace tonvel_ui::core
