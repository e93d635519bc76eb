#pragma once
// The measurement of the instrument lab's rendered test note: a magnitude
// spectrum of a window taken just after the attack, the library's mono
// measurement (pitch, harmonics, levels), the amplitude envelope of the
// whole note and its sample peak. The spectrum reads at most 16384 samples
// and the measurement at most 32768, however long the render; only the
// envelope and the peak read the whole note. Pure functions of the samples;
// any thread may run them.

#include <cstdint>
#include <memory>
#include <optional>
#include <span>
#include <vector>

#include "tonvel_bridge/decoded_audio.hpp"
#include "tonvel_bridge/lab.hpp"
#include "tonvel_bridge/measurement.hpp"

namespace tonvel_ui::core {

// The note is held this long before its release.
inline constexpr double kTestNoteGateSec = 1.0;
// The spectrum's window starts this far into the note, past the attack.
inline constexpr double kTestNoteWindowDelaySec = 0.15;
inline constexpr std::int64_t kTestNoteMeasureFrames = 32768;
inline constexpr std::int64_t kTestNoteEnvelopeHop = 128;

// Where the spectrum and the measurement look in a mono signal.
struct TestNoteWindow {
  // The spectrum window's first sample and its length (a power of two from
  // 1024 to 16384; longer than the signal when that is shorter than 1024).
  std::int64_t start = 0;
  std::int64_t frames = 0;
  // The measured samples: measure_begin up to, not including, measure_end.
  std::int64_t measure_begin = 0;
  std::int64_t measure_end = 0;

  bool operator==(const TestNoteWindow&) const = default;
};

// The windows for a mono signal of `frames` samples at `sample_rate`.
TestNoteWindow test_note_window(std::int64_t frames, double sample_rate);

// The mono signal of a render: the left channel, its first min(left, right)
// samples replaced by the mean of both (in single precision); the rest of a
// longer left channel stays as it is.
std::vector<float> test_note_mono(std::vector<float> left, std::span<const float> right);

// The spectrum window's samples, padded with zeros at the end to its length.
std::vector<float> test_note_window_samples(std::span<const float> mono, const TestNoteWindow& window);

struct TestNoteMeasures {
  // window.frames / 2 + 1 levels in dB; empty when the library gives none.
  std::vector<float> spectrum_db;
  TestNoteWindow window;
  std::optional<tonvel_bridge::Measurement> measurement;
  // None for a silent note (every sample 0).
  std::optional<tonvel_bridge::EnvelopeMeasurement> envelope;
  // The largest sample magnitude; 0 for an empty signal.
  double peak = 0;
};

// Everything measured of a mono signal whose note was released at
// `gate_sec`.
TestNoteMeasures measure_test_note(std::span<const float> mono, double sample_rate, double gate_sec);
// The same of a decoded render (its first two channels mixed).
TestNoteMeasures measure_test_note(const tonvel_bridge::DecodedAudio& audio, double gate_sec);

// How the analysed note was made.
struct TestNoteRender {
  // The MIDI note rendered: the analysis pitch clamped into the engine's range.
  std::int64_t midi = 60;
  double gate = kTestNoteGateSec;
  // The velocity the note was rendered at (the live velocity may move on).
  double velocity = 0.8;
  // Wall-clock seconds of the offline render, and its speed in real time.
  double render_seconds = 0;
  double realtime_factor = 0;
};

// One analysed test note, as the analysis panel shows it.
struct LabAnalysis {
  // Kept open for the waveform.
  std::shared_ptr<const tonvel_bridge::DecodedAudio> audio;
  double sample_rate = 0;
  std::int64_t midi = 60;
  double gate = kTestNoteGateSec;
  double velocity = 0.8;
  std::vector<float> spectrum_db;
  // sample_rate / window_frames.
  double bin_hz = 0;
  // Seconds.
  double window_start = 0;
  std::int64_t window_frames = 0;
  std::optional<tonvel_bridge::Measurement> measurement;
  std::optional<tonvel_bridge::EnvelopeMeasurement> envelope;
  // -200 for a silent note.
  double peak_db = -200;
  double render_seconds = 0;
  double realtime_factor = 0;
};

LabAnalysis lab_analysis(std::shared_ptr<const tonvel_bridge::DecodedAudio> audio, TestNoteMeasures measures,
                         const TestNoteRender& render);

}  // namespace tonvel_ui::core
