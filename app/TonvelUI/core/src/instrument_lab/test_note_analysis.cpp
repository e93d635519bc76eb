/*
 * Analyses a rendered test note. The audio is downmixed to mono, and a spectrum window is chosen
 * that fits the signal and starts after a delay. A Blackman-Harris spectrum is taken of that
 * window, the bridge measurement runs over a span from the same start, the absolute sample peak is
 * found, and an envelope is extracted only for a non-silent note. lab_analysis then packs these
 * results with the render settings into a LabAnalysis, converting window geometry into Hz per bin
 * and seconds.
 */
#include "tonvel_ui/core/instrument_lab/test_note_analysis.hpp"

#include <algorithm>
#include <cmath>

#include "tonvel_base/saturate.hpp"
#include "tonvel_bridge/analysis.hpp"

namespace tonvel_ui::core {

namespace {

// The spectrum window: the largest of these the signal fills, else 1024.
constexpr std::int64_t kTestNoteWindowSizes[] = {16384, 8192, 4096, 2048};
// Signals shorter than 1024 frames also get this size; the window's samples are then zero-padded.
constexpr std::int64_t kSmallestTestNoteWindow = 1024;

}  // namespace

TestNoteWindow test_note_window(std::int64_t frames, double sample_rate) {
  // The delay is converted from seconds to frames, saturating rather than overflowing.
  const auto delay = tonvel_base::saturating_cast<std::int64_t>(sample_rate * kTestNoteWindowDelaySec);
  std::int64_t size = kSmallestTestNoteWindow;
  for (std::int64_t candidate : kTestNoteWindowSizes) {
    // Candidates run largest first, so the first that fits wins: 10000 frames gives 8192.
    if (frames >= candidate) {
      size = candidate;
      break;
    }
  }
  TestNoteWindow window;
  window.frames = size;
  // The window starts at the delay, pulled earlier so it ends by the signal's end, and never
  // before 0. For example, 10000 frames with a size of 8192 and a delay of 4800 give min(1808,
  // 4800) = 1808.
  window.start = std::max<std::int64_t>(0, std::min(frames - size, delay));
  window.measure_begin = window.start;
  // The measured span starts with the window and runs up to kTestNoteMeasureFrames, cut at the
  // signal's end. It never ends before it starts, so its length is never negative.
  window.measure_end = std::max(window.start, std::min(window.start + kTestNoteMeasureFrames, frames));
  return window;
}

std::vector<float> test_note_mono(std::vector<float> left, std::span<const float> right) {
  const std::size_t n = std::min(left.size(), right.size());
  // Only the shared length is averaged. Extra left samples stay as they were, and extra right
  // samples are ignored.
  for (std::size_t i = 0; i < n; ++i) left[i] = (left[i] + right[i]) * 0.5f;
  return left;
}

std::vector<float> test_note_window_samples(std::span<const float> mono, const TestNoteWindow& window) {
  // The buffer is zero-filled, so a signal shorter than the window is padded with silence.
  std::vector<float> samples(static_cast<std::size_t>(window.frames), 0.0f);
  // begin is clamped to mono's size, so when start lies past the end the count is zero instead of
  // wrapping around.
  const auto begin =
      static_cast<std::size_t>(std::min<std::int64_t>(window.start, static_cast<std::int64_t>(mono.size())));
  const std::size_t count = std::min(samples.size(), mono.size() - begin);
  std::copy_n(mono.begin() + static_cast<std::ptrdiff_t>(begin), count, samples.begin());
  return samples;
}

TestNoteMeasures measure_test_note(std::span<const float> mono, double sample_rate, double gate_sec) {
  TestNoteMeasures out;
  out.window = test_note_window(static_cast<std::int64_t>(mono.size()), sample_rate);
  const std::vector<float> windowed = test_note_window_samples(mono, out.window);
  // If the spectrum fails, spectrum_db keeps its default value.
  if (auto spectrum = tonvel_bridge::TonvelAnalysis::spectrum(windowed, tonvel_bridge::FFTWindow::BlackmanHarris))
    out.spectrum_db = std::move(*spectrum);
  // The begin and end come from a window computed on mono's own length, so the subspan stays
  // inside mono.
  out.measurement = tonvel_bridge::TonvelAnalysis::measure(
      mono.subspan(static_cast<std::size_t>(out.window.measure_begin),
                   static_cast<std::size_t>(out.window.measure_end - out.window.measure_begin)),
      sample_rate);
  // peak is the largest absolute sample, and stays 0 for silent or empty audio.
  for (float s : mono) out.peak = std::max(out.peak, static_cast<double>(std::fabs(s)));
  // A silent note has no envelope: measured, it would read as a flat one.
  if (out.peak > 0) {
    if (auto envelope = tonvel_bridge::TonvelLab::envelope(mono, sample_rate, gate_sec, kTestNoteEnvelopeHop))
      out.envelope = std::move(*envelope);
  }
  return out;
}

TestNoteMeasures measure_test_note(const tonvel_bridge::DecodedAudio& audio, double gate_sec) {
  // Channel 0 is always read. With more channels, only channel 1 is averaged in; any further
  // channels are ignored.
  std::vector<float> mono = audio.samples(0, 0, audio.frames());
  if (audio.channels() > 1) mono = test_note_mono(std::move(mono), audio.samples(1, 0, audio.frames()));
  return measure_test_note(mono, audio.sample_rate(), gate_sec);
}

LabAnalysis lab_analysis(std::shared_ptr<const tonvel_bridge::DecodedAudio> audio, TestNoteMeasures measures,
                         const TestNoteRender& render) {
  LabAnalysis a;
  // Without audio the sample rate is 0, and bin_hz and window_start keep their defaults.
  a.sample_rate = audio ? audio->sample_rate() : 0;
  a.audio = std::move(audio);
  a.midi = render.midi;
  a.gate = render.gate;
  a.velocity = render.velocity;
  a.spectrum_db = std::move(measures.spectrum_db);
  a.window_frames = measures.window.frames;
  if (a.sample_rate > 0) {
    // For example, 48000 Hz with an 8192-frame window gives about 5.86 Hz per bin.
    a.bin_hz = a.sample_rate / static_cast<double>(measures.window.frames);
    a.window_start = static_cast<double>(measures.window.start) / a.sample_rate;
  }
  a.measurement = std::move(measures.measurement);
  a.envelope = std::move(measures.envelope);
  // The peak amplitude is converted to dBFS, so 0.5 gives about -6.02. Silence gets -200 instead
  // of negative infinity.
  a.peak_db = measures.peak > 0 ? 20.0 * std::log10(measures.peak) : -200.0;
  a.render_seconds = render.render_seconds;
  a.realtime_factor = render.realtime_factor;
  return a;
}

}  // namespace tonvel_ui::core
