// Per-sample cost of the signal primitives, in samples per second.

#include <benchmark/benchmark.h>

#include <vector>

#include "tonvel_dsp/core/delay_line.hpp"
#include "tonvel_dsp/env/adsr.hpp"
#include "tonvel_dsp/filter/biquad.hpp"
#include "tonvel_dsp/filter/oversampler2x.hpp"
#include "tonvel_dsp/filter/svf.hpp"
#include "tonvel_dsp/osc/additive_bank.hpp"
#include "tonvel_dsp/osc/oscillator.hpp"
#include "tonvel_dsp/osc/wavetable.hpp"

namespace {

// Each benchmark produces 64 samples per iteration and reports iterations × 64 as items, so items
// per second reads as samples per second.
constexpr int kBlock = 64;

void BM_Oscillator(benchmark::State& state) {
  tonvel_dsp::osc::Oscillator osc;
  // The shape index comes from DenseRange(0, 4), so five shapes are timed, each passed as a raw
  // byte.
  osc.shape = static_cast<uint8_t>(state.range(0));
  osc.set_freq(440.0f);
  float out[kBlock];
  for (auto _ : state) {
    for (float& s : out) s = osc.tick_pm();
    benchmark::DoNotOptimize(out);
  }
  state.SetItemsProcessed(state.iterations() * kBlock);
}
BENCHMARK(BM_Oscillator)->DenseRange(0, 4)->ArgName("shape");

void BM_AdditiveBank(benchmark::State& state) {
  const auto partials = static_cast<size_t>(state.range(0));
  tonvel_dsp::osc::AdditiveBank bank(partials);
  // Partial k runs at 55·k Hz with amplitude 1/k, so 16 partials top out at 880 Hz and 72 partials
  // at 3,960 Hz.
  for (size_t k = 1; k <= partials; ++k) bank.push(55.0f * k, 1.0f / k, 1e9f, 48000.0f);
  float out[kBlock];
  for (auto _ : state) {
    for (float& s : out) s = bank.tick();
    benchmark::DoNotOptimize(out);
  }
  state.SetItemsProcessed(state.iterations() * kBlock);
}
BENCHMARK(BM_AdditiveBank)->Arg(16)->Arg(72)->ArgName("partials");

// The same bank rendered a block at a time (several samples per pass).
void BM_AdditiveBankRender(benchmark::State& state) {
  const auto partials = static_cast<size_t>(state.range(0));
  tonvel_dsp::osc::AdditiveBank bank(partials);
  for (size_t k = 1; k <= partials; ++k) bank.push(55.0f * k, 1.0f / k, 1e9f, 48000.0f);
  float out[kBlock];
  for (auto _ : state) {
    // Fills all 64 samples in one call, to compare with BM_AdditiveBank's per-sample tick loop
    // over the same partials.
    bank.render(out);
    benchmark::DoNotOptimize(out);
  }
  state.SetItemsProcessed(state.iterations() * kBlock);
}
BENCHMARK(BM_AdditiveBankRender)->Arg(16)->Arg(72)->ArgName("partials");

void BM_WavetableRead(benchmark::State& state) {
  std::vector<float> amps(1023);
  for (size_t k = 0; k < amps.size(); ++k) amps[k] = 1.0f / (k + 1);
  const auto wt = tonvel_dsp::osc::Wavetable::from_harmonics(amps);
  // 440/48000 ≈ 0.00917 of a cycle per sample, about 109 samples per cycle; subtracting 1 on wrap
  // keeps phase in [0, 1).
  const float inc = 440.0f / 48000.0f;
  float phase = 0.0f;
  float out[kBlock];
  for (auto _ : state) {
    for (float& s : out) {
      s = wt.read(phase, inc);
      phase += inc;
      if (phase >= 1.0f) phase -= 1.0f;
    }
    benchmark::DoNotOptimize(out);
  }
  state.SetItemsProcessed(state.iterations() * kBlock);
}
BENCHMARK(BM_WavetableRead);

void BM_Adsr(benchmark::State& state) {
  tonvel_dsp::env::Adsr env(48000.0f);
  env.set(0.01f, 0.2f, 0.5f, 0.3f);
  float out[kBlock];
  for (auto _ : state) {
    // Triggers only when the stage is kIdle, so a running envelope carries on across iterations
    // instead of restarting every block.
    if (env.stage == tonvel_dsp::env::Adsr::kIdle) env.trigger();
    for (float& s : out) s = env.next();
    benchmark::DoNotOptimize(out);
  }
  state.SetItemsProcessed(state.iterations() * kBlock);
}
BENCHMARK(BM_Adsr);

void BM_DelayLineLinear(benchmark::State& state) {
  tonvel_dsp::core::DelayLine line(48000);
  float out[kBlock];
  float x = 0.1f;
  for (auto _ : state) {
    for (float& s : out) {
      // Reads 1234.56 samples back, a point between two stored samples, before writing the next
      // input, which alternates between 0.1 and -0.1.
      s = line.read_linear(1234.56f);
      line.write(x);
      x = -x;
    }
    benchmark::DoNotOptimize(out);
  }
  state.SetItemsProcessed(state.iterations() * kBlock);
}
BENCHMARK(BM_DelayLineLinear);

void BM_BiquadRamped(benchmark::State& state) {
  using tonvel_dsp::filter::BiquadCoefs;
  tonvel_dsp::filter::Biquad bq;
  const BiquadCoefs a = BiquadCoefs::design(BiquadCoefs::kPeak, 1000.0, 1.0, 6.0, 48000.0);
  const BiquadCoefs b = BiquadCoefs::design(BiquadCoefs::kPeak, 2000.0, 1.0, -6.0, 48000.0);
  bq.set_now(a);
  std::vector<float> block(kBlock, 0.25f);
  bool flip = false;
  for (auto _ : state) {
    // The first target is b (flip turns true), then a, then b in turn. Each is set only once the
    // previous ramp has reached 0, so a new ramp between the 1 kHz +6 dB and 2 kHz -6 dB peaks
    // starts as soon as the last one ends.
    if (bq.ramp == 0) bq.set_target((flip = !flip) ? b : a);
    // Processes the block in place, so after the first pass the input is the filter's previous
    // output rather than 0.25.
    bq.process(block);
    benchmark::DoNotOptimize(block.data());
  }
  state.SetItemsProcessed(state.iterations() * kBlock);
}
BENCHMARK(BM_BiquadRamped);

void BM_BiquadDesign(benchmark::State& state) {
  using tonvel_dsp::filter::BiquadCoefs;
  double f = 100.0;
  for (auto _ : state) {
    benchmark::DoNotOptimize(BiquadCoefs::design(BiquadCoefs::kHighShelf, f, 0.7, 3.0, 48000.0));
    // The frequency rises 1% per design and returns to 100 Hz after passing 10 kHz, about 463
    // designs per sweep.
    f = f > 10000.0 ? 100.0 : f * 1.01;
  }
}
BENCHMARK(BM_BiquadDesign);

void BM_SvfModulated(benchmark::State& state) {
  tonvel_dsp::filter::Svf svf(48000.0f);
  float out[kBlock];
  float cutoff = 200.0f;
  for (auto _ : state) {
    for (float& s : out) {
      // The filter is set again on every sample, and the cutoff rises 0.1% per sample from 200 Hz
      // to above 8 kHz in about 3,700 samples before wrapping back.
      svf.set(cutoff, 0.5f);
      s = svf.tick(0.3f).low;
      cutoff = cutoff > 8000.0f ? 200.0f : cutoff * 1.001f;
    }
    benchmark::DoNotOptimize(out);
  }
  state.SetItemsProcessed(state.iterations() * kBlock);
}
BENCHMARK(BM_SvfModulated);

void BM_Oversampler2xRoundTrip(benchmark::State& state) {
  auto os = tonvel_dsp::filter::Oversampler2x::with_taps(static_cast<uint32_t>(state.range(0)));
  float out[kBlock];
  float x = 0.5f;
  for (auto _ : state) {
    for (float& s : out) {
      // Each input yields two upsampled samples that are folded back into one output, so both
      // directions are timed per sample with 17 or 31 taps.
      const auto up = os.upsample(x);
      s = os.downsample(up[0], up[1]);
      x = -x;
    }
    benchmark::DoNotOptimize(out);
  }
  state.SetItemsProcessed(state.iterations() * kBlock);
}
BENCHMARK(BM_Oversampler2xRoundTrip)->Arg(17)->Arg(31)->ArgName("taps");

}  // namespace
