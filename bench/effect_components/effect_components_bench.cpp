// Costs that the per-effect benchmark does not show: building the
// convolution reverb's responses (its reset after prepare), one partitioned
// convolver on its own, and the shared Lfo per shape. The steady-state
// processing of every effect is in the effect_processing benchmark.

#include <benchmark/benchmark.h>

#include <cstdint>
#include <vector>

#include "tonvel_dsp/core/lfo.hpp"
#include "tonvel_dsp/effects/convolution/convolution.hpp"
#include "tonvel_dsp/effects/convolution/convolver.hpp"
#include "tonvel_dsp/effects/convolution/impulse_response.hpp"

namespace {

using tonvel_dsp::core::Lfo;
using tonvel_dsp::core::LfoShape;
namespace conv = tonvel_dsp::effects::convolution;

// prepare + reset of the convolution reverb per space: synthesis of both
// responses and their partition spectra.
void BM_ConvolutionBuild(benchmark::State& state) {
  const auto space = static_cast<uint32_t>(state.range(0));
  for (auto _ : state) {
    conv::Convolution fx;
    fx.set_choice(0, space);
    fx.prepare(48000.0f, 64);
    fx.reset();
    benchmark::DoNotOptimize(fx.response_length());
  }
}
BENCHMARK(BM_ConvolutionBuild)->DenseRange(0, 4)->Unit(benchmark::kMillisecond);

// One channel of convolution with a response of the given length at
// N = 256, per sample.
void BM_ConvolverTick(benchmark::State& state) {
  const auto length = static_cast<uint32_t>(state.range(0));
  conv::Convolver c(256);
  c.load(conv::synth_ir(2, 0x5EED0020u, length, 2.0f, 0.5f, 48000.0f));
  float x = 0.25f;
  for (auto _ : state) {
    x = c.tick(x) * 0.5f + 0.25f;
    benchmark::DoNotOptimize(x);
  }
  state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_ConvolverTick)->Arg(4096)->Arg(65536)->Arg(751 * 256);

void BM_LfoNext(benchmark::State& state) {
  Lfo lfo;
  lfo.set_shape(static_cast<LfoShape>(state.range(0)));
  lfo.set_rate(3.0f);
  for (auto _ : state) benchmark::DoNotOptimize(lfo.next());
  state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_LfoNext)->DenseRange(0, 5);

}  // namespace
