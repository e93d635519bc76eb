#pragma once
// The picture of a waveform between two times: one lane per channel shown,
// each with its centre line, the peak envelope of every point of width, the
// RMS level over it, and a mark wherever the signal reaches full scale. It
// reads only the audio's min/max/RMS overview, one call per lane for as many
// buckets as the picture is wide, so its cost does not grow with the span.

#include <cstdint>
#include <memory>
#include <optional>
#include <string>

#include "tonvel_bridge/decoded_audio.hpp"
#include "tonvel_design/core/display_list.hpp"

namespace tonvel_ui::core {

// What the picture reads of decoded audio.
class WaveformAudio {
 public:
  virtual ~WaveformAudio() = default;
  virtual std::int64_t frames() const = 0;
  virtual std::int64_t channels() const = 0;
  virtual double sample_rate() const = 0;
  // As DecodedAudio::overview: buckets only while there is audio.
  virtual tonvel_bridge::DecodedAudio::Overview overview(std::int64_t channel, std::int64_t start_frame,
                                                         double frames_per_bucket, std::int64_t buckets) const = 0;

  // Frames over the rate; 0 without a positive rate.
  double duration() const;
};

class DecodedWaveformAudio final : public WaveformAudio {
 public:
  explicit DecodedWaveformAudio(std::shared_ptr<const tonvel_bridge::DecodedAudio> audio) : audio_(std::move(audio)) {}

  std::int64_t frames() const override { return audio_->frames(); }
  std::int64_t channels() const override { return audio_->channels(); }
  double sample_rate() const override { return audio_->sample_rate(); }
  tonvel_bridge::DecodedAudio::Overview overview(std::int64_t channel, std::int64_t start_frame,
                                                 double frames_per_bucket, std::int64_t buckets) const override {
    return audio_->overview(channel, start_frame, frames_per_bucket, buckets);
  }

 private:
  std::shared_ptr<const tonvel_bridge::DecodedAudio> audio_;
};

struct WaveformRequest {
  double start_sec = 0;
  // None: the audio's duration.
  std::optional<double> end_sec;
  tonvel_design::core::Rgba color;
  // Two lanes, left above right, when the audio has two channels or more.
  bool stereo = false;
};

// The picture on a canvas of width × height points. Nothing at all when the
// canvas is narrower than 1 point or the span is empty.
tonvel_design::core::DisplayList waveform_display(const WaveformAudio& audio, const WaveformRequest& request,
                                                  double width, double height,
                                                  tonvel_design::core::Appearance appearance);

// What assistive technologies read: "0:02.000, 2 channels, 44100 hertz".
std::string waveform_accessible_value(const WaveformAudio& audio);

}  // namespace tonvel_ui::core
