// The instrument lab's work per change of a draft and per frame.
//
// A refresh of the plucked string: the probe compiled, one second rendered
// offline to a 32-bit float WAV, the file decoded and measured. The budget
// for all of it is 150 ms on one core; the measurement alone is timed
// apart on the same rendered note.
//
// Per frame (budget: well within 16 ms): the static spectrum of 8193 bins
// drawn 1000 points wide, peaks found anew as when the panel is built, and
// the inspector's groups and rows (values, read-outs and slider positions)
// for the engine with the most parameters.

#include <benchmark/benchmark.h>

#include <algorithm>
#include <cmath>
#include <memory>

#include "tonvel_bridge/compiler_session.hpp"
#include "tonvel_bridge/decoded_audio.hpp"
#include "tonvel_testing/temp_dir.hpp"
#include "tonvel_ui/core/instrument_lab/instrument_file.hpp"
#include "tonvel_ui/core/instrument_lab/instrument_source.hpp"
#include "tonvel_ui/core/instrument_lab/lab_scratch.hpp"
#include "tonvel_ui/core/instrument_lab/list_field.hpp"
#include "tonvel_ui/core/instrument_lab/parameter_groups.hpp"
#include "tonvel_ui/core/instrument_lab/static_spectrum.hpp"
#include "tonvel_ui/core/instrument_lab/test_note_analysis.hpp"

namespace {

using namespace tonvel_ui::core;
namespace td = tonvel_design::core;

const InstrumentSource::TestNote kNote{60, 0, 1.0, 0.8};

std::string plucked_probe() {
  const LabEngine* engine = LabRegistry::shared().engine(kDefaultLabModel);
  if (!engine) return {};
  return InstrumentSource::composition(fresh_draft(0, kDefaultLabModel), *engine, {&kNote, 1});
}

void BM_RefreshPluckedString(benchmark::State& state) {
  const std::string probe = plucked_probe();
  if (probe.empty()) {
    state.SkipWithError("the registry has no plucked_string");
    return;
  }
  tonvel_testing::TempDir dir("tonvel-bench-lab");
  tonvel_bridge::CompilerSession session;
  const auto options = test_note_render_options(dir.path());
  for (auto _ : state) {
    const auto compiled = session.compile(std::string(kRefreshModuleName), probe).get();
    if (!compiled || !compiled->ok) {
      state.SkipWithError("the probe did not compile");
      return;
    }
    const auto rendered = session.render(options).get();
    if (!rendered || !rendered->ok) {
      state.SkipWithError("the note did not render");
      return;
    }
    auto audio = tonvel_bridge::DecodedAudio::open(options.path);
    if (!audio) {
      state.SkipWithError("the note could not be read");
      return;
    }
    benchmark::DoNotOptimize(measure_test_note(**audio, kTestNoteGateSec));
  }
}
BENCHMARK(BM_RefreshPluckedString)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_TestNoteAnalysis(benchmark::State& state) {
  tonvel_testing::TempDir dir("tonvel-bench-lab");
  tonvel_bridge::CompilerSession session;
  const auto options = test_note_render_options(dir.path());
  const std::string probe = plucked_probe();
  const auto compiled = session.compile(std::string(kRefreshModuleName), probe).get();
  bool made = compiled && compiled->ok;
  if (made) {
    const auto rendered = session.render(options).get();
    made = rendered && rendered->ok;
  }
  auto audio = tonvel_bridge::DecodedAudio::open(options.path);
  if (!made || !audio) {
    state.SkipWithError("the note could not be made");
    return;
  }
  state.counters["frames"] = static_cast<double>((*audio)->frames());
  for (auto _ : state) benchmark::DoNotOptimize(measure_test_note(**audio, kTestNoteGateSec));
}
BENCHMARK(BM_TestNoteAnalysis)->Unit(benchmark::kMillisecond);

// A note's spectrum: harmonics falling off over a floor of noise.
std::vector<float> harmonic_spectrum() {
  std::vector<float> db(8193);
  std::uint32_t noise = 0x2468ACE1u;
  for (std::size_t k = 0; k < db.size(); ++k) {
    noise = noise * 1664525u + 1013904223u;
    db[k] = -110.0f + static_cast<float>(noise >> 24) / 32.0f;
  }
  for (int n = 1; n * 89 < 8193; ++n) db[static_cast<std::size_t>(n * 89)] = -6.0f * static_cast<float>(std::sqrt(n));
  return db;
}

void BM_StaticSpectrum(benchmark::State& state) {
  const std::vector<float> db = harmonic_spectrum();
  // The plot itself is 1000 points wide.
  const double width = 1000 + 46 + 8;
  for (auto _ : state) {
    const StaticSpectrum spectrum(db, 48000.0 / 16384, 48000);
    benchmark::DoNotOptimize(spectrum.display(width, 300, td::Appearance::dark));
  }
}
BENCHMARK(BM_StaticSpectrum)->Unit(benchmark::kMicrosecond);

void BM_InspectorRows(benchmark::State& state) {
  const auto& engines = LabRegistry::shared().engines;
  const auto largest = std::max_element(engines.begin(), engines.end(), [](const LabEngine& a, const LabEngine& b) {
    return a.params.size() < b.params.size();
  });
  if (largest == engines.end()) {
    state.SkipWithError("the registry is empty");
    return;
  }
  InstrumentDraft draft = fresh_draft(0, largest->model);
  // Every other parameter touched, as after a session of editing.
  for (std::size_t i = 0; i < largest->params.size(); i += 2)
    draft.values[largest->params[i].name] = largest->params[i].default_value;
  state.counters["params"] = static_cast<double>(largest->params.size());
  for (auto _ : state) {
    std::size_t characters = 0;
    for (const ParameterGroup& group : parameter_groups(*largest)) {
      for (const LabParam* param : group.params) {
        const ParamRowModel row = param_row(*param, draft);
        if (row.kind == ParamRowKind::slider) {
          characters += param_display(*param, row.value).size() + param_display(*param, param->min).size() +
                        param_display(*param, param->max).size();
          benchmark::DoNotOptimize(param_position(*param, row.value));
        } else if (row.kind == ParamRowKind::list) {
          characters += list_field_text(row.list).size();
        }
      }
    }
    benchmark::DoNotOptimize(characters);
  }
}
BENCHMARK(BM_InspectorRows)->Unit(benchmark::kMicrosecond);

}  // namespace
