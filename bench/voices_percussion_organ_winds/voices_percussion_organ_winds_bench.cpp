// How many voices of the modal percussion, organ, wind, voice and drum
// engines one core renders in real time at 48 kHz. Each benchmark plays
// `voices` notes and renders 64-frame blocks, as the runtime does; the
// counter "realtime_voices" is voices × audio seconds per second of CPU
// time. Percussive engines are struck again every `restrike` blocks, so the
// measured voices never die away.

#include <benchmark/benchmark.h>

#include <string>
#include <vector>

#include "common/instrument_setup.hpp"

namespace {

using tonvel_bench::kBlock;
using tonvel_ir::music::ParamMap;

// Held notes are never struck again.
constexpr size_t kHeld = 0;
// The notes start from C3.
constexpr float kLowest = 48.0f;

void render_voices(benchmark::State& state, const std::string& model, const ParamMap& params,
                   size_t restrike) {
  const auto voices = static_cast<size_t>(state.range(0));
  auto made = tonvel_bench::prepared_instrument(state, tonvel_bench::engine_spec(model, params), voices);
  if (!made) return;
  auto& inst = *made;
  tonvel_bench::start_notes(inst, voices, kLowest);
  std::vector<float> left(kBlock), right(kBlock);
  size_t blocks = 0;
  for (auto _ : state) {
    if (restrike != kHeld && ++blocks == restrike) {
      blocks = 0;
      inst.reset();
      tonvel_bench::start_notes(inst, voices, kLowest);
    }
    inst.process(left, right);
    benchmark::DoNotOptimize(left.data());
  }
  if (inst.active_voices() != voices) state.SkipWithError("voices ended during the run");
  tonvel_bench::count_realtime_voices(state, voices);
}

// About 53 ms between strikes: shorter than the closed hi-hat's ring.
constexpr size_t kStrikeEvery = 40;

void BM_ModalMarimba(benchmark::State& s) {
  render_voices(s, "modal_percussion", {{"preset", "marimba"}}, kStrikeEvery);
}
void BM_ModalBell(benchmark::State& s) {
  render_voices(s, "modal_percussion", {{"preset", "bell"}}, kStrikeEvery);
}
void BM_ModalVibraphone(benchmark::State& s) {
  render_voices(s, "modal_percussion", {{"preset", "vibraphone"}}, kStrikeEvery);
}
void BM_Organ(benchmark::State& s) { render_voices(s, "organ", {}, kHeld); }
void BM_OrganFull(benchmark::State& s) {
  render_voices(s, "organ", {{"preset", "full"}, {"vibrato.depth", 0.2}}, kHeld);
}
void BM_OrganPrincipal(benchmark::State& s) {
  render_voices(s, "organ", {{"preset", "principal"}}, kHeld);
}
void BM_Flute(benchmark::State& s) { render_voices(s, "flute", {}, kHeld); }
void BM_Clarinet(benchmark::State& s) { render_voices(s, "clarinet", {}, kHeld); }
void BM_Brass(benchmark::State& s) { render_voices(s, "brass", {}, kHeld); }
void BM_BrassGrowl(benchmark::State& s) { render_voices(s, "brass", {{"preset", "growl"}}, kHeld); }
void BM_Voice(benchmark::State& s) { render_voices(s, "voice", {}, kHeld); }
void BM_Kick(benchmark::State& s) { render_voices(s, "kick", {}, kStrikeEvery); }
void BM_Snare(benchmark::State& s) { render_voices(s, "snare", {}, kStrikeEvery); }
void BM_HiHat(benchmark::State& s) { render_voices(s, "hihat", {}, kStrikeEvery); }

BENCHMARK(BM_ModalMarimba)->Arg(1)->Arg(16);
BENCHMARK(BM_ModalBell)->Arg(16);
BENCHMARK(BM_ModalVibraphone)->Arg(16);
BENCHMARK(BM_Organ)->Arg(1)->Arg(16);
BENCHMARK(BM_OrganFull)->Arg(16);
BENCHMARK(BM_OrganPrincipal)->Arg(16);
BENCHMARK(BM_Flute)->Arg(1)->Arg(2)->Arg(16);
BENCHMARK(BM_Clarinet)->Arg(1)->Arg(16);
BENCHMARK(BM_Brass)->Arg(1)->Arg(16);
BENCHMARK(BM_BrassGrowl)->Arg(16);
BENCHMARK(BM_Voice)->Arg(1)->Arg(16);
BENCHMARK(BM_Kick)->Arg(1)->Arg(16);
BENCHMARK(BM_Snare)->Arg(1)->Arg(16);
BENCHMARK(BM_HiHat)->Arg(1)->Arg(16);

}  // namespace
