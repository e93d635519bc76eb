#include "tonvel_ui/core/wavelab/spectrogram_engine.hpp"

#include <algorithm>
#include <array>
#include <cmath>

#include "tonvel_base/number_text.hpp"
#include "tonvel_base/saturate.hpp"
#include "tonvel_ui/core/wavelab/lab_windows.hpp"
#include "tonvel_ui/core/wavelab/log_axis.hpp"

namespace tonvel_ui::core {

using tonvel_base::fixed_number_text;

using tonvel_base::saturating_cast;

namespace {

bool accepted_size(std::int64_t size) {
  const auto& sizes = tonvel_bridge::TonvelAnalysis::kFFTSizes;
  return std::find(sizes.begin(), sizes.end(), size) != sizes.end();
}

std::int32_t raw_of(tonvel_bridge::FFTWindow window) { return static_cast<std::int32_t>(window); }

// The bins a band of the axis covers: the nearest to its lower edge up to
// the last at or below its upper edge, at least one, within the column.
struct BinBand {
  std::int64_t first = 0;
  std::int64_t last = 0;
};
BinBand band_of(double f_low, double f_high, double bin_hz, std::int64_t max_bin) {
  const std::int64_t first =
      std::clamp<std::int64_t>(saturating_cast<std::int64_t>(std::round(f_low / bin_hz)), 0, max_bin);
  const std::int64_t last =
      std::min(std::max(saturating_cast<std::int64_t>(std::floor(f_high / bin_hz)), first), max_bin);
  return {first, last};
}

// What painting a history takes: the bins of each row, from the top, and
// the floor (one at or above 0 dB counts as -1 dB). None for a size or a
// history that paints nothing.
struct ImagePlan {
  std::vector<BinBand> bands;
  float floor = -1;
};

std::optional<ImagePlan> plan_image(const SpectrumHistory& history, std::int64_t size, double sample_rate,
                                    std::int64_t width, std::int64_t height, double lo, double hi, bool log,
                                    double floor_db) {
  if (width <= 0 || height <= 0 || width > SpectrogramImage::kMaxSide || height > SpectrogramImage::kMaxSide ||
      history.empty() || size <= 0)
    return std::nullopt;
  const std::int64_t max_bin = static_cast<std::int64_t>(history.columns().front().size()) - 1;
  if (max_bin < 0) return std::nullopt;
  ImagePlan plan;
  plan.floor = static_cast<float>(floor_db < 0 ? floor_db : -1.0);
  const double bin_hz = sample_rate / static_cast<double>(size);
  plan.bands.resize(static_cast<std::size_t>(height));
  const double a = log ? log_axis_start(lo) : lo;
  const double b = log ? std::log(hi) : hi;
  const auto h = static_cast<double>(height);
  for (std::int64_t r = 0; r < height; ++r) {
    // The row's band: u and v its lower and upper fractions of the axis,
    // counted from the bottom.
    const double u = (h - 1 - static_cast<double>(r)) / h;
    const double v = (h - static_cast<double>(r)) / h;
    double f_low = a + u * (b - a);
    double f_high = a + v * (b - a);
    if (log) {
      f_low = std::exp(f_low);
      f_high = std::exp(f_high);
    }
    plan.bands[static_cast<std::size_t>(r)] = band_of(f_low, f_high, bin_hz, max_bin);
  }
  return plan;
}

// The loudest bin of a band, raised to the floor; a NaN never wins. A wide
// band (the top rows of a logarithmic axis span dozens of bins) is scanned
// as interleaved runs, each keeping its own maximum, which the compiler
// turns into vector instructions.
constexpr std::int64_t kBandRuns = 8;

float band_level(const float* column, const BinBand& band, float floor) {
  float level = floor;
  std::int64_t i = band.first;
  const std::int64_t count = band.last - band.first + 1;
  if (count >= 2 * kBandRuns) {
    std::array<float, kBandRuns> runs;
    runs.fill(floor);
    const std::int64_t whole = band.first + count - count % kBandRuns;
    for (; i < whole; i += kBandRuns)
      for (std::int64_t r = 0; r < kBandRuns; ++r) {
        const float v = column[i + r];
        runs[static_cast<std::size_t>(r)] = v > runs[static_cast<std::size_t>(r)] ? v : runs[static_cast<std::size_t>(r)];
      }
    for (const float v : runs) level = v > level ? v : level;
  }
  for (; i <= band.last; ++i) level = column[i] > level ? column[i] : level;
  return level;
}

// The colour-table index of each row of one column: the loudest bin of the
// row's band, as a fraction of the way from the floor to 0 dB, times 255,
// truncated and kept within the table.
void column_rows(const float* column, const ImagePlan& plan, std::uint8_t* out) {
  const std::size_t rows = plan.bands.size();
  for (std::size_t r = 0; r < rows; ++r) {
    const double x = (1 - static_cast<double>(band_level(column, plan.bands[r], plan.floor)) / plan.floor) * 255;
    out[r] = static_cast<std::uint8_t>(x >= 255 ? 255 : x > 0 ? static_cast<int>(x) : 0);
  }
}

// The pixels of an image of `width` columns whose newest history column
// (of n) is at the right edge: `rows_of(k)` gives the row indices of
// history column k. Columns left of the oldest are opaque black: every
// pixel is (R, G, B, 255), so that the image draws the same on any
// background and in an exported picture.
template <typename RowsOf>
SpectrogramImage paint_image(std::int64_t width, std::int64_t height, std::int64_t n, const ColorTable& table,
                             RowsOf rows_of) {
  auto pixels = std::make_shared<std::vector<std::uint8_t>>(static_cast<std::size_t>(width * height * 4), 0);
  const std::int64_t first = std::max<std::int64_t>(width - n, 0);
  std::vector<const std::uint8_t*> columns(static_cast<std::size_t>(width), nullptr);
  for (std::int64_t c = first; c < width; ++c) columns[static_cast<std::size_t>(c)] = rows_of(n - width + c);
  // Row by row, so that the pixels are written in the order they lie.
  std::uint8_t* px = pixels->data();
  for (std::int64_t r = 0; r < height; ++r) {
    for (std::int64_t c = 0; c < first; ++c, px += 4) px[3] = 255;
    for (std::int64_t c = first; c < width; ++c, px += 4) {
      const std::size_t index = columns[static_cast<std::size_t>(c)][r];
      px[0] = table[4 * index];
      px[1] = table[4 * index + 1];
      px[2] = table[4 * index + 2];
      px[3] = 255;
    }
  }
  return {static_cast<std::int32_t>(width), static_cast<std::int32_t>(height), std::move(pixels)};
}

}  // namespace

SpectrogramEngine::SpectrogramEngine(std::int64_t capacity) : history_(capacity) {}

void SpectrogramEngine::push_spectrum(std::span<const float> samples) {
  std::optional<std::vector<float>> column = tonvel_bridge::TonvelAnalysis::spectrum(samples, window_);
  if (column) history_.push(std::move(*column));
}

void SpectrogramEngine::reset() {
  history_.reset();
  last_stamp_.reset();
}

void SpectrogramEngine::feed(LabSignalPort& signal, std::int64_t size, std::int64_t hop,
                             tonvel_bridge::FFTWindow window) {
  hop = std::max<std::int64_t>(hop, 1);
  const std::string key =
      std::to_string(size) + "-" + std::to_string(hop) + "-" + std::to_string(raw_of(window)) + "-" + signal.title();
  if (key != key_) {
    key_ = key;
    reset();
    size_ = size;
    hop_ = hop;
    window_ = window;
  }
  if (signal.hold()) return;
  std::optional<LabWindow> w = signal.window(size);
  if (!w) return;
  sample_rate_ = w->sample_rate;

  // The first column, a source that jumped back (an offline cursor moved
  // left), or one that moved on further than one window reaches (a long
  // stall, a hold released, a jump forward): the newest frames start the
  // history again, so that each column still stands for one hop.
  const auto start_afresh = [&](const LabWindow& newest) {
    history_.reset();
    last_stamp_ = newest.end();
    push_newest(newest, size);
  };
  if (!last_stamp_ || w->end() < *last_stamp_) return start_afresh(*w);
  // Frames accumulate until a whole hop has arrived.
  if (w->end() - *last_stamp_ < hop) return;

  // Every whole hop since the last column becomes a column; the window has
  // to reach back to the first one's start. A source that moved on between
  // two reads is read again from its new end, with room for as much again.
  std::int64_t room = 0;
  for (int read = 1;; ++read) {
    const std::int64_t reach = w->end() - (*last_stamp_ + hop - size);
    if (reach > kTapReadFrames) return start_afresh(*w);
    if (reach <= static_cast<std::int64_t>(w->left.size())) return push_hops(*w, size, hop);
    if (read == kReadsPerFeed) return start_afresh(*w);
    const std::int64_t end = w->end();
    w = signal.window(std::min(reach + room, kTapReadFrames));
    if (!w) return;
    if (w->end() < end) return start_afresh(*w);
    room = 2 * (w->end() - end);
  }
}

void SpectrogramEngine::push_newest(const LabWindow& window, std::int64_t size) {
  const std::vector<float> mono = window.mono();
  if (static_cast<std::int64_t>(mono.size()) < size) return;
  push_spectrum(std::span<const float>(mono).last(static_cast<std::size_t>(size)));
}

void SpectrogramEngine::push_hops(const LabWindow& window, std::int64_t size, std::int64_t hop) {
  const std::int64_t hops = (window.end() - *last_stamp_) / hop;
  // Columns beyond the capacity would only be overwritten by newer ones.
  const std::int64_t kept = std::min(hops, history_.capacity());
  const std::int64_t window_start = window.end() - static_cast<std::int64_t>(window.left.size());
  const std::vector<float> mono = window.mono();
  for (std::int64_t i = hops - kept + 1; i <= hops; ++i) {
    const std::int64_t start = *last_stamp_ + i * hop - size - window_start;
    push_spectrum(std::span<const float>(mono).subspan(static_cast<std::size_t>(start), static_cast<std::size_t>(size)));
  }
  // The frames past the newest column wait for the next call.
  *last_stamp_ += hops * hop;
}

void SpectrogramEngine::analyse(const SampledAudio& audio, std::int64_t size, std::int64_t hop,
                                tonvel_bridge::FFTWindow window) {
  reset();
  key_ = "file-" + audio.path() + "-" + std::to_string(size) + "-" + std::to_string(raw_of(window));
  size_ = size;
  window_ = window;
  sample_rate_ = audio.sample_rate();
  const std::int64_t frames = audio.frames();
  const std::int64_t spread =
      std::max<std::int64_t>(frames - size, 0) / std::max<std::int64_t>(history_.capacity() - 1, 1);
  hop_ = std::max<std::int64_t>(1, std::max(hop, spread));
  // A size the analysis refuses would give no column at all.
  if (frames < size || !accepted_size(size)) return;
  const bool stereo = audio.channels() > 1;
  for (std::int64_t start = 0; start <= frames - size; start += hop_) {
    std::vector<float> samples = audio.samples(0, start, size);
    if (stereo) {
      const std::vector<float> right = audio.samples(1, start, size);
      const std::size_t common = std::min(samples.size(), right.size());
      for (std::size_t i = 0; i < common; ++i) samples[i] = (samples[i] + right[i]) * 0.5f;
    }
    push_spectrum(samples);
  }
}

std::optional<float> SpectrogramEngine::value(std::int64_t column, double hz) const {
  if (column < 0 || column >= history_.count() || size_ <= 0) return std::nullopt;
  const double bin_hz = sample_rate_ / static_cast<double>(size_);
  const std::int64_t bin = saturating_cast<std::int64_t>(std::round(hz / bin_hz));
  const std::vector<float>& values = history_.ordered(column);
  if (bin < 0 || bin >= static_cast<std::int64_t>(values.size())) return std::nullopt;
  return values[static_cast<std::size_t>(bin)];
}

std::optional<SpectrogramImage> spectrogram_image(const SpectrumHistory& history, std::int64_t size, double sample_rate,
                                                  std::int64_t width, std::int64_t height, double lo, double hi,
                                                  bool log, double floor_db, ColorMap map) {
  const std::optional<ImagePlan> plan = plan_image(history, size, sample_rate, width, height, lo, hi, log, floor_db);
  if (!plan) return std::nullopt;
  std::vector<std::uint8_t> rows(static_cast<std::size_t>(width * height));
  const std::int64_t n = history.count();
  for (std::int64_t c = 0; c < width; ++c) {
    const std::int64_t k = n - width + c;
    if (k >= 0) column_rows(history.ordered(std::min(k, n - 1)).data(), *plan, rows.data() + c * height);
  }
  return paint_image(width, height, n, color_map_table(map),
                     [&](std::int64_t c) { return rows.data() + (c - (n - width)) * height; });
}

std::optional<SpectrogramImage> SpectrogramEngine::image(std::int64_t width, std::int64_t height, double lo,
                                                         double hi, bool log, double floor_db, ColorMap map) const {
  const std::optional<ImagePlan> plan =
      plan_image(history_, size_, sample_rate_, width, height, lo, hi, log, floor_db);
  if (!plan) return std::nullopt;
  ImageRows& kept = image_rows_;
  const double bin_hz = sample_rate_ / static_cast<double>(size_);
  const auto bins = static_cast<std::int64_t>(history_.columns().front().size());
  // Another geometry: nothing kept applies.
  if (kept.height != height || kept.lo != lo || kept.hi != hi || kept.log != log || kept.floor != plan->floor ||
      kept.bin_hz != bin_hz || kept.bins != bins) {
    kept = ImageRows{height, lo, hi, log, plan->floor, bin_hz, bins, {}, {}};
  }
  const std::int64_t n = history_.count();
  kept.generation.resize(static_cast<std::size_t>(n), 0);
  kept.rows.resize(static_cast<std::size_t>(n));
  for (std::int64_t k = std::max<std::int64_t>(n - width, 0); k < n; ++k) {
    const auto slot = static_cast<std::size_t>(history_.slot(k));
    if (kept.generation[slot] == history_.generation(static_cast<std::int64_t>(slot))) continue;
    kept.rows[slot].resize(static_cast<std::size_t>(height));
    column_rows(history_.ordered(k).data(), *plan, kept.rows[slot].data());
    kept.generation[slot] = history_.generation(static_cast<std::int64_t>(slot));
  }
  return paint_image(width, height, n, color_map_table(map), [&](std::int64_t k) {
    return kept.rows[static_cast<std::size_t>(history_.slot(k))].data();
  });
}

std::string SpectrogramEngine::csv() const {
  if (history_.empty() || size_ <= 0) return {};
  const double bin_hz = sample_rate_ / static_cast<double>(size_);
  const double column_sec = static_cast<double>(hop_) / sample_rate_;
  std::string out = "time_s,";
  const std::size_t bins = history_.columns().front().size();
  for (std::size_t k = 0; k < bins; ++k) {
    if (k > 0) out += ',';
    out += fixed_number_text(static_cast<double>(k) * bin_hz, 3);
  }
  out += '\n';
  for (std::int64_t i = 0; i < history_.count(); ++i) {
    out += fixed_number_text(static_cast<double>(i) * column_sec, 6);
    out += ',';
    const std::vector<float>& column = history_.ordered(i);
    for (std::size_t k = 0; k < column.size(); ++k) {
      if (k > 0) out += ',';
      out += fixed_number_text(column[k], 2);
    }
    out += '\n';
  }
  return out;
}

}  // namespace tonvel_ui::core
