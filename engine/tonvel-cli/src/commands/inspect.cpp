/*
 * Compiles one file, writes its diagnostics as text, builds its DSP graph at the master sample
 * rate, then prints a description of the composition. Without --json this is a header, optional
 * key and tempo lines, a table of tracks and a totals line. With --json it is one object of
 * tracks, buses, master, tempo, signatures, graph size and compile timings. inspect_object and
 * inspect_text read the same Program and graph. ensure_graph must run before either of them,
 * because both read the graph's node count and latency.
 */
#include "tonvel_cli/commands/inspect.hpp"

#include <fmt/format.h>

#include <algorithm>
#include <nlohmann/json.hpp>

#include "artefact_text.hpp"
#include "input.hpp"
#include "json_text.hpp"
#include "text.hpp"
#include "tonvel_base/number_text.hpp"
#include "tonvel_cli/compile_file.hpp"
#include "tonvel_cli/output.hpp"
#include "tonvel_cli/report.hpp"
#include "tonvel_driver/timeline/timeline_json.hpp"

namespace tonvel_cli {
namespace {

using nlohmann::json;
using tonvel_ir::graph::DspGraph;
using tonvel_ir::music::EffectSpec;
using tonvel_ir::music::Program;
using tonvel_ir::music::Track;
using tonvel_base::message_number_text;

// Effect kinds in chain order; an empty chain gives [].
json effect_kinds(const std::vector<EffectSpec>& effects) {
  json kinds = json::array();
  for (const EffectSpec& effect : effects) kinds.push_back(effect.kind);
  return kinds;
}

// The lowest and highest pitch of the track's notes; nothing without notes.
std::optional<std::pair<double, double>> pitch_range(const Track& track) {
  // Only the pitch values of the extremes are read, so which of several equal notes minmax_element
  // picks does not matter.
  if (track.notes.empty()) return std::nullopt;
  auto [low, high] = std::minmax_element(track.notes.begin(), track.notes.end(),
                                         [](const auto& a, const auto& b) { return a.pitch < b.pitch; });
  return std::pair{low->pitch, high->pitch};
}

json track_object(const Track& track) {
  // Fields that may be absent start as null so every track object has the same keys; a track
  // without an instrument keeps instrument and model null.
  json object{
      {"automation_lanes", track.automation.size()},
      {"clips", track.clips.size()},
      {"effects", effect_kinds(track.effects)},
      {"gain_db", track.gain_db},
      {"id", track.id},
      {"instrument", nullptr},
      {"model", nullptr},
      {"mute", track.mute},
      {"name", track.name},
      {"notes", track.notes.size()},
      {"pan", track.pan},
      {"solo", track.solo},
      {"highest_pitch", nullptr},
      {"lowest_pitch", nullptr},
  };
  if (track.instrument) {
    object["instrument"] = track.instrument->name;
    object["model"] = track.instrument->model;
  }
  if (auto range = pitch_range(track)) {
    object["lowest_pitch"] = range->first;
    object["highest_pitch"] = range->second;
  }
  return object;
}

// Requires a program, since program() is dereferenced without a check; cmd_inspect makes sure one
// exists first.
json inspect_object(const Unit& unit, const DspGraph& graph) {
  const Program& program = *unit.compiled.program();
  const tonvel_compiler::CompileOutput& output = unit.compiled.output;
  json buses = json::array();
  for (const auto& bus : program.buses) {
    buses.push_back({{"effects", effect_kinds(bus.effects)}, {"id", bus.id}, {"name", bus.name}});
  }
  json signatures = json::array();
  for (const auto& signature : program.signatures) {
    signatures.push_back({{"at", signature.at.text()},
                          {"signature", fmt::format("{}/{}", signature.numerator, signature.denominator)}});
  }
  json tempo = json::array();
  for (const auto& point : program.tempo_map.points) {
    tempo.push_back({{"at", point.at.text()}, {"bpm", point.bpm}, {"ramp", point.ramp}});
  }
  json tracks = json::array();
  for (const Track& track : program.tracks) tracks.push_back(track_object(track));
  json master{{"effects", effect_kinds(program.master.effects)},
              {"gain_db", program.master.gain_db},
              {"peak_limit_db", nullptr},
              {"sample_rate", program.master.sample_rate}};
  // peak_limit_db stays null when the master has no limit.
  if (program.master.peak_limit_db) master["peak_limit_db"] = *program.master.peak_limit_db;
  json key = nullptr;
  // key stays null when key_name gives nothing.
  if (std::optional<std::string> name = tonvel_driver::timeline::key_name(program)) key = *name;

  // nlohmann::json keeps object keys sorted, so the output is alphabetical whatever order they are
  // listed in here.
  return json{
      {"automation_points", program.stats.automation_points},
      {"buses", std::move(buses)},
      {"compile_us",
       {{"lex", output.lex_us}, {"parse", output.parse_us}, {"semantics", output.sema_us}}},
      {"duration_sec", program.stats.duration_sec},
      {"file", unit.name},
      {"graph",
       {{"edges", graph.edges.size()},
        {"latency_frames", graph.total_latency},
        {"nodes", graph.nodes.size()},
        {"sample_rate", graph.sample_rate}}},
      {"key", std::move(key)},
      {"language_version", program.language_version},
      {"master", std::move(master)},
      {"max_polyphony", program.stats.max_polyphony},
      {"notes", program.stats.notes},
      {"seed", program.seed},
      {"signatures", std::move(signatures)},
      {"tempo", std::move(tempo)},
      {"title", program.title},
      {"tracks", std::move(tracks)},
      {"tuning_hz", program.tuning_hz},
  };
}

// Widths 4, 18, 20 and 18, then the note count right-aligned in 7, keep the header and the rows in
// the same columns.
std::string table_row(std::string_view id, std::string_view name, std::string_view instrument,
                      std::string_view model, std::string_view notes) {
  return pad_right(id, 4) + pad_right(name, 18) + pad_right(instrument, 20) + pad_right(model, 18) +
         pad_left(notes, 7);
}

std::string inspect_text(const Program& program, const DspGraph& graph) {
  std::string out = fmt::format("\"{}\" — {:.3f} s, {} Hz, seed {}\n", program.title, program.stats.duration_sec,
                                program.master.sample_rate, program.seed);
  // The key line is printed only when the program has a key.
  if (program.key) {
    fmt::format_to(std::back_inserter(out), "key {}, A4 = {} Hz\n",
                   tonvel_driver::timeline::key_name(program).value_or(""), message_number_text(program.tuning_hz));
  }
  for (const auto& point : program.tempo_map.points) {
    fmt::format_to(std::back_inserter(out), "tempo {} bpm at {}{}\n", message_number_text(point.bpm),
                   point.at.text(), point.ramp ? " (ramp)" : "");
  }
  out += table_row("id", "track", "instrument", "model", "notes") + pad_left("gain", 9) + "  effects\n";
  for (const Track& track : program.tracks) {
    std::string effects;
    for (const EffectSpec& effect : track.effects) {
      if (!effects.empty()) effects += ", ";
      effects += effect.kind;
    }
    // A track without an instrument shows "-" and "audio" in the instrument and model columns.
    out += table_row(fmt::format("{}", track.id), track.name,
                     track.instrument ? std::string_view(track.instrument->name) : std::string_view("-"),
                     track.instrument ? std::string_view(track.instrument->model) : std::string_view("audio"),
                     fmt::format("{}", track.notes.size()));
    // Gain is right-aligned in 7 characters, and with "dB" that makes 9, matching the 9-wide
    // "gain" header so the effects column lines up.
    out += pad_left(fmt::format("{:.1f}", track.gain_db), 7) + "dB  " + effects + "\n";
  }
  // Totals: notes, peak polyphony, then the graph's node count and its total latency in frames.
  fmt::format_to(std::back_inserter(out), "{}, {} at most, graph of {}, latency {}\n",
                 counted(program.stats.notes, "note"), counted(program.stats.max_polyphony, "voice"),
                 counted(graph.nodes.size(), "node"), counted(graph.total_latency, "frame"));
  return out;
}

}  // namespace

Outcome cmd_inspect(const Args& args) {
  auto path = one_input(args, "inspect");
  if (!path) return std::unexpected(std::move(path.error()));
  auto unit = compile_file(*path, args.value("composition"));
  if (!unit) return std::unexpected(std::move(unit.error()));
  // Diagnostics go to standard error as text, also with --json.
  auto errors = report(*unit, false, json());
  if (!errors) return std::unexpected(std::move(errors.error()));
  if (*errors != 0) return std::unexpected(Failed{});
  // Checked only after errors: a module can compile cleanly without a composition, and here that
  // is a usage error.
  if (unit->compiled.program() == nullptr) {
    return std::unexpected(Usage{fmt::format("{}: the file has no composition to inspect", unit->name)});
  }
  const Program& program = *unit->compiled.program();
  // The graph is built on demand at the master sample rate; a build failure is reported as
  // Internal, not as a user error.
  auto built = tonvel_driver::ensure_graph(unit->compiled, program.master.sample_rate);
  if (!built) return std::unexpected(Internal{std::move(built.error())});
  const DspGraph& graph = *unit->compiled.output.graph;
  if (args.has("json")) {
    // The JSON is serialized through artefact_text, and its failure is returned as the command's
    // result.
    auto text = artefact_text([&] { return json_text(inspect_object(*unit, graph)); });
    if (!text) return std::unexpected(std::move(text.error()));
    return write_stdout(*text);
  }
  return write_stdout_shown(inspect_text(program, graph));
}

}  // namespace tonvel_cli
