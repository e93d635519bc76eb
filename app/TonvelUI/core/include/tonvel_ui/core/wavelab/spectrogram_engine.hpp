#pragma once
// A short-time Fourier analysis of the wave lab's signal, kept as a history
// of spectrum columns in dBFS: fed live at every redraw with the frames that
// arrived since the last one, or run once over a whole signal. It answers
// the level at a point, paints its history as an image through a colour
// map, and writes it as CSV text.

#include <cstdint>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "tonvel_bridge/analysis.hpp"
#include "tonvel_ui/core/wavelab/color_map.hpp"
#include "tonvel_ui/core/wavelab/lab_window.hpp"
#include "tonvel_ui/core/wavelab/lab_signal_port.hpp"
#include "tonvel_ui/core/wavelab/sampled_audio.hpp"
#include "tonvel_ui/core/wavelab/spectrum_history.hpp"

namespace tonvel_ui::core {

// Pixels of an image of the history: rows top first, four bytes each (red,
// green, blue, 255), drawn without smoothing.
struct SpectrogramImage {
  // The widest or tallest image painted: beyond the largest screen, and a
  // bound on the pixels' memory (256 MB at most).
  static constexpr std::int64_t kMaxSide = 8192;

  std::int32_t width = 0;
  std::int32_t height = 0;
  std::shared_ptr<const std::vector<std::uint8_t>> pixels;
};

// A history of spectra of `size` frames at `sample_rate` painted as an image
// of width × height pixels: the newest column at the right edge and black
// left of the oldest; each row the loudest bin of its band between lo and hi
// Hz, on a logarithmic or linear axis, through the map's table, the floor (a
// floor at or above 0 dB counts as -1 dB) at its first colour. None for an
// empty history or a size out of range.
std::optional<SpectrogramImage> spectrogram_image(const SpectrumHistory& history, std::int64_t size, double sample_rate,
                                                  std::int64_t width, std::int64_t height, double lo, double hi,
                                                  bool log, double floor_db, ColorMap map);

class SpectrogramEngine {
 public:
  // Reads of the signal one call makes at most: a source that moves on
  // between two reads is read again from its new end.
  static constexpr int kReadsPerFeed = 3;

  explicit SpectrogramEngine(std::int64_t capacity);

  // Adds a column for every whole hop of frames that arrived since the
  // last column (a hop below 1 counts as 1); the frames past the newest
  // column count towards the next call, so that each column stands for one
  // hop however the calls fall. A late call computes every hop it missed,
  // as far back as one read of the engine's tap reaches (kTapReadFrames);
  // a gap beyond that, or a source that jumped back, starts the history
  // again from the newest frames. A change of size, hop, window or the
  // signal's title empties the history first, even while the signal is
  // held.
  void feed(LabSignalPort& signal, std::int64_t size, std::int64_t hop, tonvel_bridge::FFTWindow window);

  // Replaces the history by the analysis of the whole signal (the mean of
  // its first two channels); the hop grows so that the columns stay near
  // the capacity, and the ring keeps the newest.
  void analyse(const SampledAudio& audio, std::int64_t size, std::int64_t hop, tonvel_bridge::FFTWindow window);

  // The stored level of the bin nearest `hz` in the column `column`
  // counted from the oldest; none outside the history.
  std::optional<float> value(std::int64_t column, double hz) const;

  // The history as an image, the same as spectrogram_image paints it. Most
  // of its cost is each column's band levels, and a live history changes
  // by a few columns a redraw, so the rows of every stored column are kept
  // while the column and the image's height and axis stay.
  std::optional<SpectrogramImage> image(std::int64_t width, std::int64_t height, double lo, double hi, bool log,
                                        double floor_db, ColorMap map) const;

  // "time_s," and the bins' frequencies, then one line per column, oldest
  // first; numbers with a full stop whatever the locale. Empty for an empty
  // history.
  std::string csv() const;

  // Empties the history and forgets the last stamp.
  void reset();

  const SpectrumHistory& history() const { return history_; }
  std::int64_t size() const { return size_; }
  std::int64_t hop() const { return hop_; }
  double sample_rate() const { return sample_rate_; }
  tonvel_bridge::FFTWindow window() const { return window_; }
  // Where the newest column ends, as LabWindow::end() counts.
  std::optional<std::int64_t> last_stamp() const { return last_stamp_; }
  const std::string& key() const { return key_; }

 private:
  void push_spectrum(std::span<const float> samples);
  // One column of the window's newest `size` frames.
  void push_newest(const LabWindow& window, std::int64_t size);
  // A column for each whole hop between the newest column and the window's
  // end; the window reaches back to the first one's start.
  void push_hops(const LabWindow& window, std::int64_t size, std::int64_t hop);

  // The colour-table index of each row of each stored column, by storage
  // slot, for one image geometry; a slot's rows stand while its generation
  // does.
  struct ImageRows {
    std::int64_t height = 0;
    double lo = 0;
    double hi = 0;
    bool log = false;
    float floor = 0;
    double bin_hz = 0;
    std::int64_t bins = 0;
    std::vector<std::uint64_t> generation;
    std::vector<std::vector<std::uint8_t>> rows;
  };

  SpectrumHistory history_;
  std::int64_t size_ = 0;
  std::int64_t hop_ = 0;
  double sample_rate_ = 48000;
  tonvel_bridge::FFTWindow window_ = tonvel_bridge::FFTWindow::Hann;
  std::optional<std::int64_t> last_stamp_;
  std::string key_;
  mutable ImageRows image_rows_;
};

}  // namespace tonvel_ui::core
