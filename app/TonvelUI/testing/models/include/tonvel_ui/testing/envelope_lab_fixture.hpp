#pragma once
// A compiled composition for the envelope lab's view and window tests, over
// the fake compiler session: one synth track "piano" whose first note
// (C4, 0…1 s) is a clean ADSR-shaped tone in its stem, a track "lead", the
// preview render that writes the mix and both stems, and the program export
// that sets the piano's ADSR.

#include <QTest>
#include <cmath>
#include <numbers>
#include <string>
#include <vector>

#include "tonvel_bridge/lab.hpp"
#include "tonvel_bridge/render_export.hpp"
#include "tonvel_ui/models/compile_cycle.hpp"
#include "tonvel_ui/models/document_model.hpp"
#include "tonvel_ui/models/preview_export.hpp"
#include "tonvel_ui/testing/manual_executor.hpp"
#include "tonvel_ui/testing/model_test_support.hpp"
#include "tonvel_ui/testing/preview_fixture.hpp"

namespace tonvel_ui::models::testing {

// The piano plays "synth", whose ADSR the program sets.
inline tonvel_bridge::Timeline envelope_timeline() {
  tonvel_bridge::Timeline t = two_tracks(3);
  for (auto& track : t.tracks) track.model = "synth";
  return t;
}

inline std::string envelope_program() {
  return R"({"tracks":[{"name":"piano","instrument":{"model":"synth","params":{"envelope":"adsr",)"
         R"("envelope.attack":0.02,"envelope.decay":0.2,"envelope.sustain":0.6,"envelope.release":0.3}}}]})";
}

// Three seconds at 48 kHz: a 440 Hz tone shaped by the program's ADSR,
// released at 1 s, on both sides (the right at half the level).
inline bool write_envelope_stem(const std::string& path) {
  std::vector<float> left(48000 * 3);
  std::vector<float> right(left.size());
  for (std::size_t i = 0; i < left.size(); ++i) {
    const double t = static_cast<double>(i) / 48000.0;
    double level = t < 0.02 ? t / 0.02 : t < 0.22 ? 1 - 0.4 * (t - 0.02) / 0.2 : 0.6;
    if (t >= 1) level = std::max(0.0, 0.6 * (1 - (t - 1) / 0.3));
    left[i] = static_cast<float>(0.8 * level * std::sin(2 * std::numbers::pi * 440 * t));
    right[i] = 0.5f * left[i];
  }
  return static_cast<bool>(tonvel_bridge::TonvelLab::write_audio(path, left, right, 48000, 32, true, false, false));
}

// Answers the pending compile (or a new one) with the timeline, answers
// the preview render with the stems and decodes them; whether the preview
// was installed.
inline bool install_envelope_preview(DocumentModel& model, FakeCompiler& compiler, ManualScheduler& clock,
                                     ManualExecutor& executor) {
  if (compiler.compiles.empty()) model.compile_cycle().compile(false, [](bool) {});
  if (!compiler.answer_compile(compiled(envelope_timeline())) || !model.compile_cycle().timeline()) return false;
  return answer_preview_render(model, compiler, clock, executor, write_envelope_stem, 48000 * 3);
}

// Runs the lab's analysis and answers its program export.
inline bool answer_envelope_run(FakeCompiler& compiler, ManualExecutor& executor) {
  return QTest::qWaitFor([&] {
    executor.run_all();
    return compiler.answer_json(envelope_program());
  });
}

}  // namespace tonvel_ui::models::testing
