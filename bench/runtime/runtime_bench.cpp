// The audio runtime on a full-length piece: preparation time and render
// speed (in multiples of real time, one thread) of a generated 8-track,
// 10-minute composition of about 20,000 notes with standard instruments and
// effects, at 48 kHz.

#include <benchmark/benchmark.h>
#include <fmt/format.h>

#include <chrono>
#include <iterator>
#include <memory>
#include <string>

#include "tonvel_compiler/compiler.hpp"
#include "tonvel_runtime/plan/prepared_program.hpp"
#include "tonvel_runtime/shared/shared.hpp"

namespace {

using tonvel_runtime::plan::PreparedProgram;

constexpr std::uint32_t kRate = 48000;
// 300 bars of 4/4 at 120 bpm: ten minutes.
constexpr int kBars = 300;

// Six melodic tracks of eighth notes (2,400 each) and two of quarter-note
// triads (3,600 each): 21,600 notes. Effects on every track, two send buses
// and the master limiter.
std::string ten_minute_composition() {
  struct Part {
    const char* name;
    const char* instrument;
    const char* effects;
    const char* bus;
    const char* root;
  };
  const Part melodic[] = {
      {"piano", "GrandPiano", "eq, compressor", "room", "C4"},
      {"bass", "FingerBass", "filter(cutoff: 900Hz), compressor", "", "C2"},
      {"lead", "SynthLead", "delay(time: 150ms, mix: 0.25), chorus", "hall", "C5"},
      {"violin", "Violin", "eq", "hall", "G4"},
      {"flute", "Flute", "eq, delay(time: 300ms, mix: 0.2)", "hall", "E5"},
      {"epiano", "ElectricPiano", "chorus, eq", "room", "E4"},
  };
  std::string s =
      "pattern run(root) {\n"
      "    play root duration 1/8\n"
      "    play root + 2st duration 1/8\n"
      "    play root + 4st duration 1/8\n"
      "    play root + 7st duration 1/8\n"
      "    play root + 9st duration 1/8\n"
      "    play root + 7st duration 1/8\n"
      "    play root + 4st duration 1/8\n"
      "    play root + 2st duration 1/8\n"
      "}\n"
      "pattern pads(root) {\n"
      "    play [root, root + 4st, root + 7st] duration 1/4\n"
      "    play [root + 2st, root + 5st, root + 9st] duration 1/4\n"
      "    play [root, root + 4st, root + 7st] duration 1/4\n"
      "    play [root - 1st, root + 2st, root + 7st] duration 1/4\n"
      "}\n"
      "composition \"Ten minutes\" {\n"
      "    tempo 120bpm\n"
      "    bus room {\n        effects { reverb }\n        gain -6dB\n    }\n"
      "    bus hall {\n        effects { reverb, eq }\n        gain -8dB\n    }\n";
  auto out = std::back_inserter(s);
  for (const Part& p : melodic) {
    fmt::format_to(out, "    instrument {}: {} {{\n        effects {{ {} }}\n", p.name, p.instrument,
                   p.effects);
    if (*p.bus != '\0') fmt::format_to(out, "        send {} -9dB\n", p.bus);
    fmt::format_to(out, "        repeat {} {{\n            run({})\n        }}\n    }}\n", kBars, p.root);
  }
  fmt::format_to(out,
                 "    instrument pad: SynthPad {{\n        effects {{ chorus, eq }}\n"
                 "        send hall -6dB\n        automate gain {{ 0: -12dB, 16: 0dB, 280: -3dB }}\n"
                 "        repeat {} {{\n            pads(C4)\n        }}\n    }}\n"
                 "    instrument strings: ConcertStrings {{\n        effects {{ filter(cutoff: 3000Hz) }}\n"
                 "        automate filter.cutoff {{ 0: 800Hz, 150: 6000Hz exp, 300: 1200Hz }}\n"
                 "        repeat {} {{\n            pads(G3)\n        }}\n    }}\n",
                 kBars, kBars);
  s += "}\n";
  return s;
}

class NoModules : public tonvel_semantics::modules::SourceLoader {
 public:
  std::optional<std::string> load(std::string_view) override { return std::nullopt; }
};

class NoAssets : public tonvel_runtime::plan::AssetProvider {
 public:
  std::expected<tonvel_runtime::plan::AssetPtr, std::string> load(std::string_view name) override {
    return std::unexpected(fmt::format("asset '{}' is missing from the project", name));
  }
};

struct Piece {
  std::shared_ptr<const tonvel_ir::music::Program> program;
  std::shared_ptr<const tonvel_ir::graph::DspGraph> graph;
};

const Piece& piece() {
  static const Piece compiled = [] {
    tonvel_compiler::Compiler compiler;
    NoModules loader;
    auto out = compiler.compile("main.tonvel", ten_minute_composition(), loader, {});
    if (!out.program || !out.graph) {
      for (const auto& d : *out.diagnostics) fmt::print(stderr, "{} {}\n", d.code, d.message);
      std::abort();
    }
    return Piece{out.program, out.graph};
  }();
  return compiled;
}

PreparedProgram prepare_piece() {
  NoAssets assets;
  auto prepared = PreparedProgram::prepare(*piece().program, *piece().graph, kRate, 64, assets, {});
  if (!prepared) {
    fmt::print(stderr, "{}\n", prepared.error());
    std::abort();
  }
  return std::move(*prepared);
}

void BM_PrepareTenMinutes(benchmark::State& state) {
  const Piece& p = piece();
  for (auto _ : state) {
    PreparedProgram prepared = prepare_piece();
    benchmark::DoNotOptimize(prepared.events.data());
  }
  state.counters["notes"] = static_cast<double>(p.program->stats.notes);
  state.counters["tracks"] = static_cast<double>(p.program->tracks.size());
}
BENCHMARK(BM_PrepareTenMinutes)->Unit(benchmark::kMillisecond);

// Renders the whole piece in blocks of 64 frames; "realtime_x" is seconds of
// audio per second of rendering.
void BM_RenderTenMinutes(benchmark::State& state) {
  double audio_seconds = 0.0;
  double render_seconds = 0.0;
  for (auto _ : state) {
    state.PauseTiming();
    PreparedProgram prepared = prepare_piece();
    auto shared = std::make_unique<tonvel_runtime::shared::Shared>(kRate);
    const std::uint64_t frames = prepared.end_samples;
    state.ResumeTiming();
    const auto start = std::chrono::steady_clock::now();
    for (std::uint64_t pos = 0; pos < frames; pos += 64) {
      prepared.render(pos, std::min<std::uint64_t>(64, frames - pos), true, *shared);
    }
    benchmark::DoNotOptimize(prepared.buffers.data());
    render_seconds += std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    audio_seconds += static_cast<double>(frames) / kRate;
  }
  state.counters["audio_s"] = audio_seconds / static_cast<double>(state.iterations());
  state.counters["realtime_x"] = audio_seconds / render_seconds;
}
BENCHMARK(BM_RenderTenMinutes)->Unit(benchmark::kSecond)->Iterations(1);

}  // namespace
