// Every way a preparation fails, each with its exact message.

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <limits>
#include <variant>

#include "support/fixture.hpp"

namespace tonvel_runtime::testing {
namespace {

using tonvel_ir::graph::NodeKind;
using tonvel_ir::music::AutomationLane;
using tonvel_ir::music::AutomationPoint;
using tonvel_ir::music::AutomationTarget;
using tonvel_ir::music::EffectSpec;
using tonvel_runtime::plan::AudioAsset;

// A non-finite value for notes, effect parameters and an effect's mix.
constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();

// Defaults for one synth track. Each case edits them through its before and after steps, and the
// loop below hands them to prepare_error.
struct PrepareRig {
  Program program = program_with({"synth"});
  DspGraph graph;
  TestFactory factory;
  MapAssets assets;
  PrepareOptions options;
  std::uint32_t rate = kRate;
  // The largest block preparation is asked to handle; 0 is rejected.
  std::size_t max_block = 64;
};

// The node of the graph whose kind is K, the n-th of them.
template <typename K>
tonvel_ir::graph::DspNode& node_of(DspGraph& g, int n = 0) {
  // The node count n is decremented only on matching nodes, and the check happens before the
  // decrement. So n = 0 returns the first node of kind K and n = 1 the second.
  for (auto& node : g.nodes) {
    if (std::holds_alternative<K>(node.kind.value) && n-- == 0) return node;
  }
  // This throws when the graph has fewer matching nodes than asked for, which ends the test
  // instead of editing a wrong node.
  throw std::runtime_error("no such node");
}

// Only the kind is set; preset, parameters and mix keep their defaults.
EffectSpec effect(std::string kind) {
  EffectSpec e;
  e.kind = std::move(kind);
  return e;
}

// The argument is unnamed and only picks this overload. The lane holds one point at time 0 with
// value 0.
AutomationLane lane(AutomationTarget::Gain) {
  return {AutomationTarget{AutomationTarget::Gain{}}, {AutomationPoint{{}, 0.0, 0.0, {}}}, {}};
}
// The visit stores whichever alternative was passed into the lane's target. The lane holds one
// point at time 0 with value 1.
AutomationLane lane(std::variant<AutomationTarget::EffectParam, AutomationTarget::InstrumentParam> t) {
  AutomationLane l;
  std::visit([&](auto& v) { l.target.value = v; }, t);
  l.points.push_back(AutomationPoint{{}, 0.0, 1.0, {}});
  return l;
}

// Every sample is 0.5. A rate of 0 produces the asset without a sample rate.
AudioAsset asset(std::size_t channels, std::size_t frames, std::uint32_t rate = kRate) {
  AudioAsset a;
  a.channels.assign(channels, std::vector<float>(frames, 0.5f));
  a.sample_rate = rate;
  return a;
}

// Makes track 0 an audio track with one clip of "x.wav".
void audio_track(PrepareRig& s) {
  Program& p = s.program;
  p.tracks[0].kind = tonvel_ir::music::TrackKind::Audio;
  // An audio track carries no instrument; keeping one would trip the instrument checks instead.
  p.tracks[0].instrument.reset();
  // No asset is registered here, so unless the case adds "x.wav" to the assets, preparation fails
  // with the missing asset message.
  p.tracks[0].clips.push_back({"x.wav", {}, 0.0, 0.0, std::nullopt, 0.0, 0.0, 0.0, {}});
}

struct Case {
  std::string name;
  // Edits of the program before its graph is built.
  std::function<void(PrepareRig&)> before;
  // Edits of anything once the graph is built.
  std::function<void(PrepareRig&)> after;
  // The whole message, compared as a string, including its numbers and quoting.
  std::string expected;
};

// A no-op for the before or after step.
void nothing(PrepareRig&) {}

TEST(PrepareErrors, EachFailureWithItsMessage) {
  const Case cases[] = {
      {"rate below range", nothing, [](PrepareRig& s) { s.rate = 7999; },
       "sample rate 7999 Hz is outside [8000, 384000]"},
      {"rate above range", nothing, [](PrepareRig& s) { s.rate = 384001; },
       "sample rate 384001 Hz is outside [8000, 384000]"},
      {"block of 0", nothing, [](PrepareRig& s) { s.max_block = 0; }, "max_block must be at least 1"},
      {"graph at another rate", nothing, [](PrepareRig& s) { s.rate = 44100; },
       "graph was built for 48000 Hz, engine runs at 44100 Hz"},
      {"graph invalid", nothing, [](PrepareRig& s) { s.graph.edges.push_back({0, 999}); },
       "edge references a missing node"},
      {"tempo map invalid", nothing, [](PrepareRig& s) { s.program.tempo_map.points.clear(); },
       "tempo map is empty"},
      {"too many tracks",
       [](PrepareRig& s) { s.program = program_with(std::vector<std::string>(257, "synth")); }, nothing,
       "program has 257 tracks and 0 buses; the engine supports 256 and 64"},
      {"too many buses",
       [](PrepareRig& s) {
         // 65 buses numbered 0 to 64 are one over the limit of 64. The single default track stays,
         // which is why the message reads "1 tracks".
         for (std::uint32_t b = 0; b < 65; ++b) s.program.buses.push_back({b, "b", 0, 0, false, {}, {}, {}, {}, {}});
       },
       nothing, "program has 1 tracks and 65 buses; the engine supports 256 and 64"},
      {"instrument of a missing track", nothing,
       [](PrepareRig& s) { node_of<NodeKind::Instrument>(s.graph).kind.value = NodeKind::Instrument{5}; },
       "graph references missing track 5"},
      {"clips of a missing track", audio_track,
       [](PrepareRig& s) { node_of<NodeKind::AudioClips>(s.graph).kind.value = NodeKind::AudioClips{9}; },
       "graph references missing track 9"},
      {"instrument on an audio track", nothing,
       [](PrepareRig& s) { s.program.tracks[0].kind = tonvel_ir::music::TrackKind::Audio; },
       "track 't0' is not an instrument track"},
      {"instrument track without instrument", nothing,
       [](PrepareRig& s) { s.program.tracks[0].instrument.reset(); }, "track 't0' has no instrument"},
      {"factory refuses the instrument", nothing,
       [](PrepareRig& s) { s.factory.instrument_error = "tuning 100 Hz is outside [200, 1000]"; },
       "track 't0': tuning 100 Hz is outside [200, 1000]"},
      {"effect without descriptor", [](PrepareRig& s) { s.program.tracks[0].effects.push_back(effect("reverb")); },
       [](PrepareRig& s) { s.factory.undescribed.push_back("reverb"); }, "unknown effect 'reverb'"},
      {"effect not made", [](PrepareRig& s) { s.program.tracks[0].effects.push_back(effect("reverb")); },
       [](PrepareRig& s) { s.factory.unimplemented.push_back("reverb"); },
       "effect 'reverb' is not implemented"},
      {"unknown preset",
       [](PrepareRig& s) {
         auto e = effect("reverb");
         // The reverb exists, so the only failure is the unknown preset name.
         e.preset = "nope";
         s.program.tracks[0].effects.push_back(e);
       },
       nothing, "effect 'reverb' has no preset 'nope'"},
      {"unknown parameter",
       [](PrepareRig& s) {
         auto e = effect("eq");
         // Parameters are keyed by name. The cases below put a number, a string or a list of
         // numbers into the value.
         e.params["nope"] = 1.0;
         s.program.tracks[0].effects.push_back(e);
       },
       nothing, "effect 'eq' has no parameter 'nope'"},
      {"number for a choice",
       [](PrepareRig& s) {
         auto e = effect("filter");
         // "mode" takes a choice, so a number is refused.
         e.params["mode"] = 1.0;
         s.program.tracks[0].effects.push_back(e);
       },
       nothing, "effect 'filter': parameter 'mode' expects a choice"},
      {"unknown choice",
       [](PrepareRig& s) {
         auto e = effect("filter");
         e.params["mode"] = std::string("sideways");
         s.program.tracks[0].effects.push_back(e);
       },
       nothing, "effect 'filter': 'sideways' is not a choice of 'mode'"},
      {"choice for a number",
       [](PrepareRig& s) {
         auto e = effect("filter");
         // The string case and the list case below both give the "expects a number" message.
         e.params["cutoff"] = std::string("high");
         s.program.tracks[0].effects.push_back(e);
       },
       nothing, "effect 'filter': parameter 'cutoff' expects a number"},
      {"list for a number",
       [](PrepareRig& s) {
         auto e = effect("filter");
         e.params["cutoff"] = std::vector<double>{1.0};
         s.program.tracks[0].effects.push_back(e);
       },
       nothing, "effect 'filter': parameter 'cutoff' expects a number"},
      {"number not finite",
       [](PrepareRig& s) {
         auto e = effect("filter");
         // A NaN cutoff is refused as not finite, before any range check.
         e.params["cutoff"] = kNaN;
         s.program.tracks[0].effects.push_back(e);
       },
       nothing, "effect 'filter': parameter 'cutoff' is not finite"},
      {"latency not compensated", [](PrepareRig& s) { s.program.tracks[0].effects.push_back(effect("eq")); },
       [](PrepareRig& s) { node_of<NodeKind::Effect>(s.graph).latency = 5; },
       "effect 'eq' reports 0 samples of latency but the graph was compensated for 5"},
      {"mix above 1", nothing,
       [](PrepareRig& s) {
         auto e = effect("eq");
         e.mix = 1.5;
         s.program.tracks[0].effects.push_back(e);
         // The effect is added after the graph was built, so the graph is rebuilt to contain its
         // node. The failure is then the mix range.
         s.graph = graph_of(s.program);
       },
       "effect 'eq' mix 1.5 is outside [0, 1]"},
      {"mix not a number", nothing,
       [](PrepareRig& s) {
         auto e = effect("eq");
         // A NaN is printed as "NaN" and fails the [0, 1] range like 1.5 does.
         e.mix = kNaN;
         s.program.tracks[0].effects.push_back(e);
         s.graph = graph_of(s.program);
       },
       "effect 'eq' mix NaN is outside [0, 1]"},
      {"fader of a missing strip", nothing,
       [](PrepareRig& s) {
         // The program has no buses, so pointing the fader at bus 3 names a strip that does not
         // exist.
         node_of<NodeKind::Fader>(s.graph).kind.value =
             NodeKind::Fader{tonvel_ir::graph::Strip::bus(3)};
       },
       "graph references missing strip Bus(3)"},
      {"mono graph", nothing,
       [](PrepareRig& s) {
         node_of<NodeKind::Instrument>(s.graph).channels_out = 1;
         // Both ends change together, and the expected message is the stereo rule.
         node_of<NodeKind::Fader>(s.graph).channels_in = 1;
       },
       "the engine runs stereo graphs only"},
      {"note not finite", nothing,
       [](PrepareRig& s) { s.program.tracks[0].notes.push_back(note(1, kNaN, 0.0, 1.0)); },
       "track 't0' contains a note with a non-finite value"},
      {"note end not finite", nothing,
       [](PrepareRig& s) {
         // An infinite end gives the same message as the NaN pitch in the case before.
         s.program.tracks[0].notes.push_back(note(1, 60, 0.0, std::numeric_limits<double>::infinity()));
       },
       "track 't0' contains a note with a non-finite value"},
      {"too many events", nothing,
       [](PrepareRig& s) {
         s.program.tracks[0].notes = {note(1, 60, 0.0, 1.0), note(2, 62, 1.0, 2.0)};
         // Two notes already exceed a limit of 3 scheduled events.
         s.options.max_events = 3;
       },
       "program schedules more than 3 events"},
      {"bend ramp of a very long note", nothing,
       [](PrepareRig& s) {
         // Ten million seconds between two bend points: stopped at the limit,
         // not after filling memory.
         auto n = note(1, 60, 0.0, 1e7);
         // A bend across ten million seconds. Preparation must report the event limit as soon as
         // it is passed, not produce every step first.
         n.bend = {{0.0, 0.0}, {1e7, 1.0}};
         s.program.tracks[0].notes.push_back(n);
         s.options.max_events = 1000;
       },
       "program schedules more than 1000 events"},
      {"asset missing", audio_track, nothing, "track 't0': asset 'x.wav' is missing from the project"},
      {"asset with three channels", audio_track,
       [](PrepareRig& s) { s.assets.assets["x.wav"] = std::make_shared<AudioAsset>(asset(3, 10)); },
       "asset 'x.wav' must have one or two channels of equal length"},
      {"asset without channels", audio_track,
       [](PrepareRig& s) { s.assets.assets["x.wav"] = std::make_shared<AudioAsset>(asset(0, 10)); },
       "asset 'x.wav' must have one or two channels of equal length"},
      {"asset channels of unequal length", audio_track,
       [](PrepareRig& s) {
         auto a = asset(2, 10);
         // The second channel is one frame shorter than the first.
         a.channels[1].pop_back();
         s.assets.assets["x.wav"] = std::make_shared<AudioAsset>(a);
       },
       "asset 'x.wav' must have one or two channels of equal length"},
      {"asset too long", audio_track,
       [](PrepareRig& s) {
         s.assets.assets["x.wav"] = std::make_shared<AudioAsset>(asset(1, 48001));
         // The limit is lowered to one second. In the next case's message, the default limit is
         // 3600 s.
         s.options.max_asset_seconds = 1.0;
       },
       "asset 'x.wav' is longer than 1 s or has no sample rate"},
      {"asset without rate", audio_track,
       [](PrepareRig& s) { s.assets.assets["x.wav"] = std::make_shared<AudioAsset>(asset(1, 10, 0)); },
       "asset 'x.wav' is longer than 3600 s or has no sample rate"},
      {"automation of a missing effect", nothing,
       [](PrepareRig& s) {
         // Track 0 has no effects, so index 2 names none.
         s.program.tracks[0].automation.push_back(lane(AutomationTarget::EffectParam{2, "gain"}));
       },
       "automation targets missing effect 2 of Track(0)"},
      {"automation of a missing master effect", nothing,
       [](PrepareRig& s) {
         // The master has no effects either, and the message names the strip as Master.
         s.program.master.automation.push_back(lane(AutomationTarget::EffectParam{0, "mix"}));
       },
       "automation targets missing effect 0 of Master"},
      {"automation of an effect the strip does not list",
       [](PrepareRig& s) {
         s.program = program_with({"synth", "synth"});
         // Two tracks, with both eq effects on track 0, so the graph gets two effect nodes at
         // positions 0 and 1.
         s.program.tracks[0].effects = {effect("eq"), effect("eq")};
       },
       [](PrepareRig& s) {
         // The second effect node moved to track 1 keeps its position 1.
         auto& fx = std::get<NodeKind::Effect>(node_of<NodeKind::Effect>(s.graph, 1).kind.value);
         // The second effect node is moved to track 1 but keeps position 1. Track 1 lists no
         // effects, so automation of its effect 1 finds the node but no matching program effect,
         // and the message takes the general form.
         fx.strip = tonvel_ir::graph::Strip::track(1);
         s.program.tracks[1].automation.push_back(lane(AutomationTarget::EffectParam{1, "low_gain"}));
       },
       "automation targets a missing effect"},
      {"automation of an unknown effect parameter",
       [](PrepareRig& s) { s.program.tracks[0].effects.push_back(effect("eq")); },
       [](PrepareRig& s) {
         // The eq exists on track 0; only the parameter name is unknown.
         s.program.tracks[0].automation.push_back(lane(AutomationTarget::EffectParam{0, "nope"}));
       },
       "effect 'eq' has no parameter 'nope'"},
      {"instrument automation on a bus",
       [](PrepareRig& s) { s.program.buses.push_back({0, "b", 0, 0, false, {}, {}, {}, {}, {}}); },
       [](PrepareRig& s) {
         // The bus exists, so the failure is that instrument automation is not allowed on a bus.
         s.program.buses[0].automation.push_back(lane(AutomationTarget::InstrumentParam{"cutoff"}));
       },
       "instrument automation outside a track"},
      {"instrument automation on the master", nothing,
       [](PrepareRig& s) {
         s.program.master.automation.push_back(lane(AutomationTarget::InstrumentParam{"cutoff"}));
       },
       "instrument automation outside a track"},
      {"instrument automation without instrument", audio_track,
       [](PrepareRig& s) {
         // The asset is registered so the audio track prepares. The failure is then the instrument
         // automation alone.
         s.assets.assets["x.wav"] = std::make_shared<AudioAsset>(asset(1, 10));
         s.program.tracks[0].automation.push_back(lane(AutomationTarget::InstrumentParam{"cutoff"}));
       },
       "instrument automation on a track without instrument"},
      {"engine without descriptor", nothing,
       [](PrepareRig& s) {
         // The factory still makes the engine but gives it no parameter table, so instrument
         // automation on it is refused.
         s.factory.without_desc.push_back("synth");
         s.program.tracks[0].automation.push_back(lane(AutomationTarget::InstrumentParam{"cutoff"}));
       },
       "engine 'synth' publishes no parameter table"},
      {"unknown engine parameter", nothing,
       [](PrepareRig& s) {
         s.program.tracks[0].automation.push_back(lane(AutomationTarget::InstrumentParam{"nope"}));
       },
       "engine 'synth' has no parameter 'nope'"},
      {"automation points out of order", nothing,
       [](PrepareRig& s) {
         auto l = lane(AutomationTarget::Gain{});
         // The times run 1.0 then 0.5, which is descending.
         l.points = {AutomationPoint{{}, 1.0, 0.0, {}}, AutomationPoint{{}, 0.5, 0.0, {}}};
         s.program.tracks[0].automation.push_back(l);
       },
       "automation points must be sorted and finite"},
      {"automation value beyond float", nothing,
       [](PrepareRig& s) {
         auto l = lane(AutomationTarget::Gain{});
         // 1e300 is finite as a double but beyond float range, so it is refused with the same
         // message as unsorted points.
         l.points = {AutomationPoint{{}, 0.0, 1e300, {}}};
         s.program.tracks[0].automation.push_back(l);
       },
       "automation points must be sorted and finite"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    PrepareRig s;
    // The order matters: before-edits, then refresh_stats, then a graph built from the edited
    // program, then after-edits. Edits that must not reach the graph belong in after.
    c.before(s);
    s.program.refresh_stats();
    s.graph = graph_of(s.program);
    c.after(s);
    // prepare_error returns the failure message as text, which must match exactly.
    EXPECT_EQ(prepare_error(s.program, s.graph, s.factory, s.assets, s.options, s.rate, s.max_block),
              c.expected);
  }
}

TEST(PrepareErrors, LimitsThemselvesAreAccepted) {
  // Both rate bounds are inclusive, and a block of 1 is the smallest accepted.
  for (std::uint32_t rate : {8000u, 384000u}) {
    Program p = program_with({"synth"});
    // The graph is built at the same rate so the rate check passes.
    DspGraph g = graph_of(p, rate);
    TestFactory factory;
    MapAssets assets;
    EXPECT_TRUE(PreparedProgram::prepare_with(p, g, rate, 1, assets, {}, factory)) << rate;
  }
  Program p = program_with(std::vector<std::string>(256, "synth"));
  // 256 tracks and 64 buses, each exactly at the limit that the failing cases exceed by one.
  for (std::uint32_t b = 0; b < 64; ++b) p.buses.push_back({b, "b", 0, 0, false, {}, {}, {}, {}, {}});
  DspGraph g = graph_of(p);
  TestFactory factory;
  MapAssets assets;
  EXPECT_TRUE(PreparedProgram::prepare_with(p, g, kRate, 64, assets, {}, factory));
}

}  // namespace
}  // namespace tonvel_runtime::testing
