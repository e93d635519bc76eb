#pragma once
// The waveform of decoded audio between two times, one lane per channel
// shown: the view of the instrument lab's analysis panel, the studio's
// master strip and the composer's preview. Accessible as "Waveform" with the
// audio's duration, channels and rate.

#include <memory>
#include <optional>

#include "tonvel_design/core/tokens.hpp"
#include "tonvel_ui/core/waveform_picture.hpp"
#include "tonvel_ui/views/plot_canvas.hpp"

namespace tonvel_ui::views {

class WaveformView : public PlotCanvas {
  Q_OBJECT

 public:
  explicit WaveformView(QWidget* parent = nullptr);

  // `end_sec` none: to the end of the audio. No audio: nothing is drawn.
  void set_audio(std::shared_ptr<const core::WaveformAudio> audio, double start_sec = 0,
                 std::optional<double> end_sec = std::nullopt, bool stereo = true);
  void set_audio(std::shared_ptr<const tonvel_bridge::DecodedAudio> audio, double start_sec = 0,
                 std::optional<double> end_sec = std::nullopt, bool stereo = true);
  // The waveform's colour in each appearance; the wave token unless set.
  void set_color(tonvel_design::core::DynamicColor color);

 private:
  void refresh();

  std::shared_ptr<const core::WaveformAudio> audio_;
  double start_sec_ = 0;
  std::optional<double> end_sec_;
  bool stereo_ = true;
  tonvel_design::core::DynamicColor color_;
};

}  // namespace tonvel_ui::views
