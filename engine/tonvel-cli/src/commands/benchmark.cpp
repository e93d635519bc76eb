/*
 * Measures the render cost of the real-time engine for either one compiled file or a fixed list of
 * generated pieces, each at two block sizes. For every case, time_program builds the graph,
 * prepares the program without assets, loads it into an engine, warms it up, then times repeated
 * process calls on this thread and reads the engine's own timing statistics into a JSON record.
 * run_cases adds the case's name and compile time to each record, and cmd_benchmark prints all
 * records as JSON or as a table headed by the machine line.
 */
#include "tonvel_cli/commands/benchmark.hpp"

#include <fmt/format.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdint>
#include <memory>
#include <vector>

#include <nlohmann/json.hpp>

#include "json_text.hpp"
#include "machine_line.hpp"
#include "tonvel_cli/compile_file.hpp"
#include "tonvel_cli/flags.hpp"
#include "tonvel_cli/output.hpp"
#include "tonvel_cli/render/no_assets.hpp"
#include "tonvel_cli/report.hpp"
#include "tonvel_driver/compile.hpp"
#include "tonvel_driver/module_source.hpp"
#include "tonvel_runtime/engine/engine.hpp"
#include "tonvel_runtime/plan/factory.hpp"
#include "tonvel_runtime/plan/prepared_program.hpp"

namespace tonvel_cli {
namespace {

using nlohmann::json;
using Clock = std::chrono::steady_clock;

constexpr std::uint32_t kRate = 48000;
// Each case is timed once per block size, so every case yields two records.
constexpr std::uint32_t kBlocks[] = {128, 256};
constexpr double kDefaultSeconds = 4.0;
constexpr double kMinSeconds = 0.5;
constexpr double kMaxSeconds = 120.0;
// Voices prepared: the program's polyphony within these bounds, plus 8
// for releases that overlap new notes.
constexpr std::uint64_t kMinVoices = 56;
constexpr std::uint64_t kMaxVoices = 4088;
constexpr std::uint64_t kSpareVoices = 8;
constexpr std::uint64_t kMaxEvents = 4000000;
constexpr double kMaxAssetSeconds = 3600.0;

// One generated case: this instrument playing this many simultaneous voices.
struct BuiltIn {
  std::string_view instrument;
  std::uint32_t voices;
};

constexpr BuiltIn kBuiltIns[] = {
    {"SynthLead", 1},  {"SynthLead", 8},  {"SynthLead", 16}, {"SynthLead", 32},  {"SynthLead", 64},
    {"SynthLead", 128}, {"SynthLead", 256}, {"GrandPiano", 1}, {"GrandPiano", 8}, {"GrandPiano", 16},
    {"GrandPiano", 32}, {"GrandPiano", 64},
};

constexpr std::string_view kNoteNames[] = {"C", "C#", "D", "Eb", "E", "F", "F#", "G", "Ab", "A", "Bb", "B"};

double since(Clock::time_point start) { return std::chrono::duration<double>(Clock::now() - start).count(); }

// N voices of whole notes on one instrument, long enough for the run.
std::string builtin_program(const BuiltIn& c, double seconds) {
  // Whole-note repeats, rounded up and at least one: the default 4 s gives ceil(5/2) = 3, and 0.5
  // s gives 1.
  const auto repeats = static_cast<long long>(std::max(1.0, std::ceil((seconds + 1.0) / 2.0)));
  std::string s =
      "import std.music\nimport std.instruments\n\ncomposition \"Benchmark\" {\n    tempo 120bpm\n    signature 4/4\n";
  s += fmt::format("    instrument bench: {} {{\n        gain -24dB\n", c.instrument);
  for (std::uint32_t i = 0; i < c.voices; ++i) {
    // Pitch numbers step by seven within 36..72; the name is the pitch mod 12 and the octave is
    // pitch/12 - 1, so voice 0 plays C2 (36) and voice 1 plays G2 (43).
    const std::uint32_t pitch = (7 * i) % 37 + 36;
    s += fmt::format("        voice {{ repeat {} {{ play {}{} duration 1/1 velocity 0.6 }} }}\n", repeats,
                     kNoteNames[pitch % 12], pitch / 12 - 1);
  }
  s += "    }\n}\n";
  return s;
}

[[nodiscard]] std::expected<json, std::string> time_program(const tonvel_ir::music::Program& program,
                                                            std::uint32_t block, double seconds) {
  namespace rt = tonvel_runtime;
  auto graph = tonvel_driver::build_graph(program, kRate);
  if (!graph) return std::unexpected(std::move(graph.error()));
  NoAssets assets;
  rt::plan::RegistryFactory factory;
  rt::plan::PrepareOptions options;
  // A program reporting at most 3 voices is clamped up to kMinVoices and gets 64 prepared; one
  // reporting 10000 is capped at 4088 and gets 4096.
  options.voices = std::clamp<std::uint64_t>(program.stats.max_polyphony, kMinVoices, kMaxVoices) + kSpareVoices;
  options.max_events = kMaxEvents;
  options.max_asset_seconds = kMaxAssetSeconds;
  auto prepared = rt::plan::PreparedProgram::prepare_with(program, *graph, kRate, block, assets, options, factory);
  if (!prepared) return std::unexpected(std::move(prepared.error()));

  rt::engine::EngineConfig config;
  config.sample_rate = kRate;
  config.swap_fade_seconds = 0.03f;
  config.clip_output = true;
  config.measure_timing = true;
  rt::engine::Engine engine = rt::engine::engine(config);
  // Any result of load that converts to true is treated as the engine refusing the program.
  if (engine.controller.load(std::make_unique<rt::plan::PreparedProgram>(std::move(*prepared)))) {
    return std::unexpected("the engine refused the program");
  }
  engine.controller.play();

  std::vector<float> left(block, 0.0f);
  std::vector<float> right(block, 0.0f);
  // About a quarter second of warm-up in whole blocks: 48000/128/4 = 93 calls at block 128, 46 at
  // block 256. Timing is reset afterwards so that the statistics cover only the timed calls.
  const std::uint32_t warm_up = kRate / block / 4;
  for (std::uint32_t i = 0; i < warm_up; ++i) engine.processor.process(left, right);
  engine.controller.shared().reset_timing();

  // Rounded up to cover the requested audio: 4 s at block 128 is 1500 calls, and the timed audio
  // can exceed seconds by less than one block.
  const auto calls = static_cast<std::uint64_t>(std::ceil(seconds * kRate / block));
  float peak = 0.0f;
  std::uint32_t peak_voices = 0;
  const Clock::time_point start = Clock::now();
  for (std::uint64_t i = 0; i < calls; ++i) {
    engine.processor.process(left, right);
    for (std::uint32_t k = 0; k < block; ++k) peak = std::fmax(peak, std::fmax(std::fabs(left[k]), std::fabs(right[k])));
    peak_voices = std::max(peak_voices, engine.controller.shared().active_voices());
  }
  const double wall = since(start);
  const auto timing = engine.controller.shared().timing();
  // The time one block represents, e.g. 128/48000 s = 2666.7 us. load_percent_p99 is p99 over this
  // time, and realtime_factor is the timed audio over wall seconds, above 1 when faster than real
  // time.
  const double budget_us = static_cast<double>(block) / kRate * 1e6;
  const double audio = static_cast<double>(calls) * block / kRate;
  // A silent output reports -200 dBFS, because log10 of zero is undefined.
  return json{{"sample_rate", kRate},
              {"block", block},
              {"budget_us", budget_us},
              {"callbacks", timing.callbacks},
              {"mean_us", timing.mean_us},
              {"p50_us", timing.p50_us},
              {"p95_us", timing.p95_us},
              {"p99_us", timing.p99_us},
              {"p999_us", timing.p999_us},
              {"max_us", timing.max_us},
              {"missed_deadlines", timing.overruns},
              {"load_percent_p99", timing.p99_us / budget_us * 100.0},
              {"realtime_factor", audio / wall},
              {"peak_voices", peak_voices},
              {"peak_dbfs", peak > 0.0f ? 20.0 * std::log10(static_cast<double>(peak)) : -200.0},
              {"scrubbed_samples", engine.controller.shared().scrubbed_samples()}};
}

// Missing or non-numeric fields read as 0, so every table cell is still filled.
double number_of(const json& record, const char* key) {
  const auto it = record.find(key);
  return it != record.end() && it->is_number() ? it->get<double>() : 0.0;
}

std::string table(const std::string& machine, double seconds, const json& results) {
  std::string text = fmt::format("machine: {}\n", machine);
  text += fmt::format("build: {} — {} s per case, 48 kHz, single thread, offline clock (no audio device)\n", "release",
                      seconds);
  text += fmt::format("{:<22}{:>6}{:>9}{:>9}{:>9}{:>9}{:>9}{:>8}{:>8}{:>8}\n", "case", "block", "budget", "mean", "p50",
                      "p99", "max", "load99", "missed", "voices");
  for (const json& r : results) {
    const std::string name = r.contains("case") && r["case"].is_string() ? r["case"].get<std::string>() : "";
    text += fmt::format("{:<22}{:>6}{:>7.0f}us{:>7.1f}us{:>7.1f}us{:>7.1f}us{:>7.1f}us{:>7.1f}%{:>8}{:>8}\n", name,
                        number_of(r, "block"), number_of(r, "budget_us"), number_of(r, "mean_us"),
                        number_of(r, "p50_us"), number_of(r, "p99_us"), number_of(r, "max_us"),
                        number_of(r, "load_percent_p99"), number_of(r, "missed_deadlines"),
                        number_of(r, "peak_voices"));
  }
  text += "percentiles are upper bounds of 5 us buckets; load99 = p99 / buffer duration\n";
  return text;
}

// Each block size's record of one program, with its name and compile time.
[[nodiscard]] std::expected<void, Failure> run_cases(const tonvel_ir::music::Program& program, double seconds,
                                                     const json& extra, json& results) {
  for (std::uint32_t block : kBlocks) {
    auto record = time_program(program, block, seconds);
    // A failure of graph building, preparation or load ends the whole command as Internal, and
    // nothing is printed.
    if (!record) return std::unexpected(Internal{std::move(record.error())});
    // json update copies extra's keys into the record, overwriting any key of the same name.
    record->update(extra);
    results.push_back(std::move(*record));
  }
  return {};
}

}  // namespace

Outcome cmd_benchmark(const Args& args) {
  auto given = args.number("seconds");
  if (!given) return std::unexpected(Usage{std::move(given.error())});
  // --seconds is clamped rather than refused: 200 becomes 120 and 0.1 becomes 0.5; only a
  // non-number is Usage.
  const double seconds = std::clamp(given->value_or(kDefaultSeconds), kMinSeconds, kMaxSeconds);
  json results = json::array();

  if (!args.positional.empty()) {
    const std::string& path = args.positional.front();
    auto unit = compile_file(path, std::nullopt);
    if (!unit) return std::unexpected(std::move(unit.error()));
    // Diagnostics go to standard error as text, and any error ends the command as Failed before
    // any timing.
    auto errors = report(*unit, false, json());
    if (!errors) return std::unexpected(std::move(errors.error()));
    if (*errors != 0) return std::unexpected(Failed{});
    if (unit->compiled.program() == nullptr) return std::unexpected(Usage{fmt::format("{}: no composition", path)});
    const auto& program = *unit->compiled.program();
    // A file runs for its own length within the requested time, but for at least 0.5 s: a 2 s
    // piece with the default 4 s runs 2 s, and a 0.2 s piece runs 0.5 s. The printed
    // seconds_per_case still shows the requested value.
    const double run = std::min(seconds, std::fmax(program.stats.duration_sec, kMinSeconds));
    const auto& c = unit->compiled.output;
    // Compile time here is the sum of the compiler's own lex, parse and sema timings, whereas
    // generated cases time the compile call by wall clock.
    const json extra{{"case", unit->name}, {"compile_us", c.lex_us + c.parse_us + c.sema_us}};
    if (auto ran = run_cases(program, run, extra, results); !ran) return std::unexpected(std::move(ran.error()));
  } else {
    for (const BuiltIn& c : kBuiltIns) {
      // An interrupt is noticed only between generated cases; a running case, and the single-file
      // path, run to the end.
      if (INTERRUPTED.load(std::memory_order_acquire)) return std::unexpected(Interrupted{});
      const std::string text = builtin_program(c, seconds);
      const std::map<std::string, std::string> no_overlays;
      const std::optional<std::filesystem::path> no_root;
      tonvel_driver::ModuleSource modules("", no_overlays, no_root);
      tonvel_driver::Session session;
      const Clock::time_point start = Clock::now();
      const auto compiled = tonvel_driver::compile(session, "benchmark", text, modules, std::nullopt);
      const double compile_us = since(start) * 1e6;
      for (const auto& d : compiled.diagnostics()) {
        // The source is generated here, so an error in it is Internal rather than the user's
        // Failed.
        if (d.severity == tonvel_ir::diag::Severity::Error) {
          return std::unexpected(Internal{fmt::format("benchmark: {}: {}", d.code, d.message)});
        }
      }
      if (compiled.program() == nullptr) return std::unexpected(Internal{"benchmark: no program"});
      const json extra{{"case", fmt::format("{} x{}", c.instrument, c.voices)},
                       {"voices_requested", c.voices},
                       {"compile_us", compile_us}};
      if (auto ran = run_cases(*compiled.program(), seconds, extra, results); !ran) {
        return std::unexpected(std::move(ran.error()));
      }
    }
  }
  const std::string machine = machine_line();
  if (args.has("json")) {
    return write_stdout(json_text(
        {{"build", "release"}, {"machine", machine}, {"results", results}, {"seconds_per_case", seconds}}));
  }
  return write_stdout_shown(table(machine, seconds, results));
}

}  // namespace tonvel_cli
