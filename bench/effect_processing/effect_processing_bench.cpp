// Cost of every registered effect: nanoseconds per stereo frame at 48 kHz,
// processed in blocks of 64 frames (the runtime's block size), with the
// parameters at their descriptor defaults.

#include <benchmark/benchmark.h>

#include <cstdint>
#include <string>
#include <vector>

#include "tonvel_dsp/core/noise.hpp"
#include "tonvel_dsp/effect.hpp"
#include "tonvel_dsp/effects/registry.hpp"

namespace {

constexpr float kRate = 48000.0f;
constexpr uint32_t kBlock = 64;
// Frames of test signal cycled through; long enough that effects with long
// delays see a varied input.
constexpr std::size_t kSignalFrames = 48000;

// Half-scale white noise from the xorshift generator started at `seed`.
std::vector<float> test_signal(uint32_t seed) {
  std::vector<float> out(kSignalFrames);
  tonvel_dsp::core::Noise gen{seed};
  for (float& x : out) x = 0.5f * gen.bipolar();
  return out;
}

// Parameter index and value applied after creation.
struct Setting {
  uint32_t index;
  float value;
};

void run_effect(benchmark::State& state, const std::string& name,
                const std::vector<Setting>& settings) {
  tonvel_dsp::effect::EffectPtr fx = tonvel_dsp::effect::create_effect(name);
  for (const Setting& s : settings) fx->set_param(s.index, s.value);
  fx->prepare(kRate, kBlock);
  fx->reset();
  const std::vector<float> source_l = test_signal(0x1234567u);
  const std::vector<float> source_r = test_signal(0x7654321u);
  std::vector<float> left(kBlock), right(kBlock);
  std::size_t pos = 0;
  for (auto _ : state) {
    // Fresh input each block, so the effect never settles on its own output.
    std::copy_n(source_l.begin() + pos, kBlock, left.begin());
    std::copy_n(source_r.begin() + pos, kBlock, right.begin());
    pos = (pos + kBlock) % (kSignalFrames - kBlock);
    fx->process(left, right);
    benchmark::DoNotOptimize(left.data());
    benchmark::DoNotOptimize(right.data());
    benchmark::ClobberMemory();
  }
  const double frames = static_cast<double>(state.iterations()) * kBlock;
  state.counters["ns_per_frame"] =
      benchmark::Counter(frames, benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
  state.SetItemsProcessed(static_cast<int64_t>(frames));
}

// One benchmark per registry entry, so new effects appear without edits.
// A flat equaliser processes nothing, so it is also measured with all seven
// bands in the chain.
const bool registered = [] {
  for (const auto& d : tonvel_dsp::effect::effect_registry()) {
    benchmark::RegisterBenchmark(("effect/" + d.kind).c_str(),
                                 [name = d.kind](benchmark::State& s) { run_effect(s, name, {}); });
  }
  const std::vector<Setting> all_bands = {{0, 40.0f},  {2, 3.0f},   {4, -4.0f}, {7, 2.0f},
                                          {10, 5.0f}, {13, -2.0f}, {14, 16000.0f}};
  benchmark::RegisterBenchmark("effect/eq_all_bands", [all_bands](benchmark::State& s) {
    run_effect(s, "eq", all_bands);
  });
  // A compressor whose threshold the test signal stays well below: no
  // reduction and no logarithms, the gain's recurrence and exponential
  // alone.
  benchmark::RegisterBenchmark("effect/compressor_quiet", [](benchmark::State& s) {
    run_effect(s, "compressor", {{0, 0.0f}});
  });
  return true;
}();

}  // namespace
