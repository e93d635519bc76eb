#pragma once
// Signals made in memory for the wave lab's tests: a whole signal the tools
// cut windows from or analyse, and a signal source that hands out the
// newest frames of an endless tone at a stamp the test moves.

#include <cmath>
#include <cstdint>
#include <numbers>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "tonvel_ui/core/wavelab/lab_signal_port.hpp"
#include "tonvel_ui/core/wavelab/lab_windows.hpp"
#include "tonvel_ui/core/wavelab/sampled_audio.hpp"

namespace tonvel_ui::core::wavelab_fixtures {

// Channels held in memory, read as DecodedAudio reads a file.
class MemoryAudio final : public SampledAudio {
 public:
  MemoryAudio(std::vector<std::vector<float>> channels, double rate, std::string path = "/tmp/memory.wav")
      : channels_(std::move(channels)), rate_(rate), path_(std::move(path)) {}

  std::int64_t frames() const override {
    return channels_.empty() ? 0 : static_cast<std::int64_t>(channels_.front().size());
  }
  std::int64_t channels() const override { return static_cast<std::int64_t>(channels_.size()); }
  double sample_rate() const override { return rate_; }
  std::string path() const override { return path_; }
  std::vector<float> samples(std::int64_t channel, std::int64_t start, std::int64_t count) const override {
    if (channel < 0 || channel >= channels() || start < 0 || start >= frames() || count <= 0) return {};
    const auto& ch = channels_[static_cast<std::size_t>(channel)];
    const auto end = static_cast<std::size_t>(std::min<std::int64_t>(start + count, frames()));
    return {ch.begin() + start, ch.begin() + static_cast<std::ptrdiff_t>(end)};
  }

 private:
  std::vector<std::vector<float>> channels_;
  double rate_;
  std::string path_;
};

// Frame i holds the value i, so a window shows which frames it read.
inline std::vector<float> counting(std::int64_t frames, float scale = 1.0f) {
  std::vector<float> out(static_cast<std::size_t>(frames));
  for (std::size_t i = 0; i < out.size(); ++i) out[i] = static_cast<float>(i) * scale;
  return out;
}

inline std::vector<float> sine(std::int64_t frames, double cycles_per_frame, double amplitude = 0.5,
                               std::int64_t first = 0) {
  std::vector<float> out(static_cast<std::size_t>(frames));
  for (std::size_t i = 0; i < out.size(); ++i)
    out[i] = static_cast<float>(amplitude * std::sin(2 * std::numbers::pi * cycles_per_frame *
                                                     static_cast<double>(first + static_cast<std::int64_t>(i))));
  return out;
}

// A live source: the newest frames of a tone up to the stamp, recording the
// sizes asked for. A sweep rises from the tone's frequency by 1 kHz a
// second, so that no two stretches of it are alike; a source that moves
// on writes `moves_per_read` frames after each read, as the audio thread
// does while a window is being read.
class ToneSignal final : public LabSignalPort {
 public:
  std::string title_text = "Engine: master (live)";
  bool held = false;
  std::uint64_t stamp = 0;
  double rate = 48000;
  // The tone's frequency.
  double hz = 1000;
  bool sweep = false;
  std::uint64_t moves_per_read = 0;
  bool silent_source = false;
  std::vector<std::int64_t> asked;

  std::string title() const override { return title_text; }
  bool hold() const override { return held; }
  std::optional<LabWindow> window(std::int64_t frames) override {
    asked.push_back(frames);
    if (silent_source || frames < 1) return std::nullopt;
    LabWindow w;
    const auto first = static_cast<std::int64_t>(stamp) - frames;
    if (sweep) {
      w.left.resize(static_cast<std::size_t>(frames));
      for (std::size_t i = 0; i < w.left.size(); ++i) {
        const double k = static_cast<double>(first + static_cast<std::int64_t>(i));
        const double cycles = hz / rate * k + 500 / (rate * rate) * k * k;
        w.left[i] = static_cast<float>(0.5 * std::sin(2 * std::numbers::pi * cycles));
      }
    } else {
      w.left = sine(frames, hz / rate, 0.5, first);
    }
    w.right = w.left;
    w.sample_rate = rate;
    w.is_live = true;
    w.stamp = stamp;
    stamp += moves_per_read;
    return w;
  }
};

// An offline source over a whole signal: windows that end at the cursor,
// as the wave lab cuts them from a rendered or imported file.
class OfflineSignal final : public LabSignalPort {
 public:
  explicit OfflineSignal(const SampledAudio& audio) : audio_(audio) {}

  double cursor_sec = 0;

  std::string title() const override { return "File: a.wav"; }
  bool hold() const override { return false; }
  std::optional<LabWindow> window(std::int64_t frames) override {
    return offline_window(audio_, cursor_sec, frames);
  }

 private:
  const SampledAudio& audio_;
};

}  // namespace tonvel_ui::core::wavelab_fixtures
