// Rendering the ten-minute, eight-track piece as a user does, whole process
// against whole process: `tonvel render piece.tonvel -o out.wav` against
// FluidSynth rendering the same notes from the piece's MIDI export
// (`tonvel export`) with the General MIDI sound font, both to a 48 kHz WAV.
// The synthesis differs (FluidSynth plays samples, Tonvel synthesises and
// runs effects); this is what a user would pick instead. Each run reports
// wall time, processor time and peak memory from /usr/bin/time; a table at
// the end puts them side by side. FluidSynth is not a dependency of the
// project: without it (Debian: fluidsynth, fluid-soundfont-gm) its
// benchmark is skipped.
//
// tonvel renders on as many threads as processors it may use: pin the
// benchmark with taskset (taskset -c 3 for one core, -c 0-3 for four).

#include <benchmark/benchmark.h>

#include <cstdio>
#include <filesystem>
#include <map>
#include <string>

#include "common/generated_sources.hpp"
#include "common/timed_process.hpp"
#include "tonvel_testing/temp_dir.hpp"

namespace {

namespace fs = std::filesystem;

constexpr double kPieceSeconds = 600.0;
constexpr const char* kSoundFont = "/usr/share/sounds/sf2/FluidR3_GM.sf2";

struct Material {
  tonvel_testing::TempDir dir{"tonvel-bench"};
  fs::path source = dir / "piece.tonvel";
  fs::path midi = dir / "piece.mid";
  bool exported = false;

  Material() {
    tonvel_testing::write_file(source, tonvel_bench::ten_minute_composition());
    exported = tonvel_bench::run_program({TONVEL_PROGRAM, "export", source.string(), "--output", midi.string(),
                                          "--force"})
                   .exit_code == 0;
  }
};

Material& material() {
  static Material m;
  return m;
}

std::map<std::string, tonvel_bench::TimedRun>& runs() {
  static std::map<std::string, tonvel_bench::TimedRun> r;
  return r;
}

void measure(benchmark::State& state, const std::string& name, const std::vector<std::string>& command) {
  Material& m = material();
  tonvel_bench::TimedRun run;
  for (auto _ : state) {
    run = tonvel_bench::run_timed(command, m.dir.path());
    if (run.exit_code != 0) {
      state.SkipWithError((name + " failed").c_str());
      return;
    }
    state.SetIterationTime(run.wall_seconds);
  }
  state.counters["cpu_s"] = run.cpu_seconds;
  state.counters["realtime_x_cpu"] = kPieceSeconds / run.cpu_seconds;
  state.counters["realtime_x_wall"] = kPieceSeconds / run.wall_seconds;
  state.counters["peak_MiB"] = run.peak_mib;
  runs()[name] = run;
}

void BM_TonvelRender(benchmark::State& state) {
  Material& m = material();
  measure(state, "tonvel render",
          {TONVEL_PROGRAM, "render", m.source.string(), "--output", (m.dir / "ours.wav").string(), "--force"});
}

void BM_TonvelRenderStems(benchmark::State& state) {
  Material& m = material();
  measure(state, "tonvel render --stems",
          {TONVEL_PROGRAM, "render", m.source.string(), "--output", (m.dir / "stems.wav").string(), "--stems",
           "--force"});
}

void BM_FluidSynth(benchmark::State& state) {
  Material& m = material();
  if (!m.exported || !fs::exists(kSoundFont)) {
    state.SkipWithError("no MIDI export or no General MIDI sound font (fluid-soundfont-gm)");
    return;
  }
  measure(state, "fluidsynth", {"fluidsynth", "-ni", "-q", "-r", "48000", "-T", "wav", "-F",
                                (m.dir / "theirs.wav").string(), kSoundFont, m.midi.string()});
}

BENCHMARK(BM_TonvelRender)->UseManualTime()->Unit(benchmark::kSecond)->Iterations(1);
BENCHMARK(BM_TonvelRenderStems)->UseManualTime()->Unit(benchmark::kSecond)->Iterations(1);
BENCHMARK(BM_FluidSynth)->UseManualTime()->Unit(benchmark::kSecond)->Iterations(1);

}  // namespace

int main(int argc, char** argv) {
  benchmark::Initialize(&argc, argv);
  if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  std::printf("\n%-24s %10s %10s %14s %10s\n", "", "wall s", "cpu s", "x real time", "peak MiB");
  for (const auto& [name, run] : runs()) {
    std::printf("%-24s %10.2f %10.2f %14.1f %10.1f\n", name.c_str(), run.wall_seconds, run.cpu_seconds,
                kPieceSeconds / run.wall_seconds, run.peak_mib);
  }
  return 0;
}
