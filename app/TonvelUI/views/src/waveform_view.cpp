/*
 * Plots a waveform through PlotCanvas. Each setter stores its state and calls refresh. refresh
 * sets the accessible value and installs a new painter that holds copies of the audio pointer,
 * time range, stereo flag and colour. Painting therefore uses the state current at the last
 * refresh, and a null audio draws an empty display.
 */
#include "tonvel_ui/views/waveform_view.hpp"

#include "tonvel_ui/core/design_names.hpp"

namespace tonvel_ui::views {

WaveformView::WaveformView(QWidget* parent)
    : PlotCanvas(QStringLiteral("Waveform"), parent), color_(td::dynamic_color(td::ColorToken::wave)) {
  refresh();
}

void WaveformView::set_audio(std::shared_ptr<const core::WaveformAudio> audio, double start_sec,
                             std::optional<double> end_sec, bool stereo) {
  audio_ = std::move(audio);
  start_sec_ = start_sec;
  end_sec_ = end_sec;
  stereo_ = stereo;
  refresh();
}

void WaveformView::set_audio(std::shared_ptr<const tonvel_bridge::DecodedAudio> audio, double start_sec,
                             std::optional<double> end_sec, bool stereo) {
  std::shared_ptr<const core::WaveformAudio> source;
  // Decoded audio is wrapped as waveform audio; a null input stays null and so clears the plot.
  if (audio) source = std::make_shared<core::DecodedWaveformAudio>(std::move(audio));
  set_audio(std::move(source), start_sec, end_sec, stereo);
}

void WaveformView::set_color(td::DynamicColor color) {
  color_ = color;
  refresh();
}

void WaveformView::refresh() {
  set_value(audio_ ? QString::fromStdString(core::waveform_accessible_value(*audio_)) : QString());
  // Everything is captured by value, and the shared pointer keeps the audio alive for as long as
  // this painter is installed.
  set_painter([audio = audio_, start = start_sec_, end = end_sec_, stereo = stereo_, color = color_](
                  double width, double height, td::Appearance appearance) {
    if (!audio) return td::DisplayList{};
    // The colour is resolved per appearance at paint time, so a light or dark change needs no
    // refresh.
    return core::waveform_display(*audio, {start, end, color.resolve(appearance), stereo}, width, height,
                                  appearance);
  });
}

}  // namespace tonvel_ui::views
