// What a preparation builds: buffers, seeds, events, clips, lanes, stems,
// the beat grid and the summary.

#include <gtest/gtest.h>

#include <cmath>

#include "support/fixture.hpp"
#include "tonvel_runtime/plan/buffers.hpp"

namespace tonvel_runtime::testing {
namespace {

using tonvel_ir::graph::DspNode;
using tonvel_ir::graph::NodeKind;
using tonvel_ir::graph::Strip;
using tonvel_runtime::plan::AudioAsset;
using tonvel_runtime::plan::EventKind;
using tonvel_runtime::shared::Shared;

// Two tracks into the master, its fader and the output:
//   1 instrument → 2 fader ┐
//   3 instrument → 4 fader ┴→ 0 master sum → 5 master fader → 6 output
DspGraph two_track_graph() {
  DspGraph g;
  auto add = [&](NodeKind kind, std::uint8_t in) {
    g.nodes.push_back(DspNode{static_cast<std::uint32_t>(g.nodes.size()), std::move(kind), in, 2, 0, 0});
  };
  add(NodeKind{NodeKind::Sum{Strip::master()}}, 2);
  add(NodeKind{NodeKind::Instrument{0}}, 0);
  add(NodeKind{NodeKind::Fader{Strip::track(0)}}, 2);
  add(NodeKind{NodeKind::Instrument{1}}, 0);
  add(NodeKind{NodeKind::Fader{Strip::track(1)}}, 2);
  add(NodeKind{NodeKind::Fader{Strip::master()}}, 2);
  add(NodeKind{NodeKind::Output{}}, 2);
  g.edges = {{1, 2}, {2, 0}, {3, 4}, {4, 0}, {0, 5}, {5, 6}};
  g.order = *DspGraph::topological_order(g.nodes, g.edges);
  g.output = 6;
  return g;
}

// The graph's processing order puts each instrument and its fader before the master sum, although
// the sum has node id 0.
TEST(PrepareBuffers, LastInFirstOutReuse) {
  const DspGraph g = two_track_graph();
  ASSERT_EQ(g.order, (std::vector<std::uint32_t>{1, 2, 3, 4, 0, 5, 6}));
  // An empty keep list lets the assignment reuse any buffer.
  const auto a = tonvel_runtime::plan::assign_buffers(g, {});
  // Node 3 reuses node 1's buffer, the sum reuses it again, the master fader
  // takes the buffer track 1's fader freed last, and the output shares it.
  EXPECT_EQ(a.buffer_of, (std::vector<std::uint32_t>{0, 0, 1, 0, 2, 2, 2}));
  // The count is one more than the highest index in buffer_of.
  EXPECT_EQ(a.count, 3u);

  // Kept stems stay alive: their buffers are never reused.
  const auto kept = tonvel_runtime::plan::assign_buffers(g, {false, false, true, false, true});
  EXPECT_EQ(kept.buffer_of, (std::vector<std::uint32_t>{0, 0, 1, 0, 2, 3, 3}));
  EXPECT_EQ(kept.count, 4u);
}

TEST(PrepareBuffers, PreparedGraphUsesTheAssignment) {
  Program prog = program_with({"synth", "synth"});
  TestFactory factory;
  MapAssets assets;
  PreparedProgram p = prepare_or_fail(prog, two_track_graph(), factory, assets);
  // The prepared program allocates exactly the three buffers the assignment above counted.
  EXPECT_EQ(p.info.buffers, 3u);
  EXPECT_EQ(p.buffers.size(), 3u);
  // The output node's buffer 2 is the one the master fader hands on in the unkept assignment.
  EXPECT_EQ(p.output_buffer, 2u);
  ASSERT_EQ(p.nodes.size(), 7u);
  // Nodes in processing order; the sum reads both faders' buffers.
  EXPECT_EQ(p.nodes[4].inputs, (std::vector<std::uint32_t>{1, 2}));
  // The node field is a position in p.nodes, which is in processing order. Position 2 holds node
  // 3, the second instrument, and position 4 holds node 0, the sum.
  EXPECT_EQ(p.instrument_index.size(), 2u);
  EXPECT_EQ(p.instrument_index[1].node, 2u);

  // With stems on, the track faders are kept, so their buffers 1 and 2 become the stem buffers.
  PrepareOptions stems;
  stems.stems = true;
  PreparedProgram s = prepare_or_fail(prog, two_track_graph(), factory, assets, stems);
  ASSERT_EQ(s.stems.size(), 2u);
  // The first StripId field is 0 for both tracks. The master's strip has 2 there.
  EXPECT_EQ(s.stems[0].strip, (tonvel_runtime::plan::StripId{0, 0}));
  EXPECT_EQ(s.stems[0].buffer, 1u);
  EXPECT_EQ(s.stems[1].strip, (tonvel_runtime::plan::StripId{0, 1}));
  EXPECT_EQ(s.stems[1].buffer, 2u);
  // After a block each stem holds its strip's faded signal; the mix their sum.
  auto shared = std::make_unique<Shared>(kRate);
  // The render arguments are: start sample, frame count, whether the transport plays, and the
  // shared state. Stems and output are read back after the call.
  s.render(0, 32, true, *shared);
  // Each centred track's fader gives the instrument level times cos(pi/4). The mix sums the two
  // stems, so it carries twice that.
  const float one = factory.level * static_cast<float>(std::cos(3.141592653589793 / 4));
  EXPECT_EQ(s.stem_chunk(0, 32).first.size(), 32u);
  // first is the left channel and second the right. Both stems are checked on different channels
  // and frames.
  EXPECT_EQ(s.stem_chunk(0, 32).first[31], one);
  EXPECT_EQ(s.stem_chunk(1, 32).second[0], one);
  EXPECT_EQ(s.output(32).first[0], one + one);
}

TEST(PrepareInstruments, SeedTuningAndVoices) {
  Program prog = program_with({"synth", "synth"});
  prog.seed = 1;
  prog.tuning_hz = 432.0;
  TestFactory factory;
  MapAssets assets;
  PrepareOptions options;
  // A voice count of 0 is expected to become one voice on the instrument.
  options.voices = 0;
  PreparedProgram p = prepare_or_fail(prog, graph_of(prog), factory, assets, options);
  // Instrument i receives the program seed XOR (i + 1) times the constant. instrument_seed(7, 2)
  // therefore multiplies by 3.
  EXPECT_EQ(factory.seeds, (std::vector<std::uint64_t>{1 ^ 0x9E3779B97F4A7C15ull,
                                                       1 ^ (2 * 0x9E3779B97F4A7C15ull)}));
  EXPECT_EQ(tonvel_runtime::plan::instrument_seed(7, 2), 7 ^ (3 * 0x9E3779B97F4A7C15ull));
  // The program's tuning reaches every instrument unchanged.
  EXPECT_EQ(factory.tunings, (std::vector<double>{432.0, 432.0}));
  EXPECT_EQ(factory.made[0]->voices_, 1u);
  EXPECT_EQ(p.tuning_hz, 432.0);
}

TEST(PrepareNotes, EventsInSamplesSortedOffsFirst) {
  Program prog = program_with({"synth"});
  // The last two note arguments are times in seconds. At kRate 48000, 1.0 s becomes sample 48000.
  auto a = note(5, 69, 0.0, 1.0);
  // A velocity of 1.5 is expected to arrive clamped to 1.0.
  a.velocity = 1.5f;
  auto b = note(6, 81, 1.0, 1.0);  // ends where it starts: one sample long
  prog.tracks[0].notes = {a, b};
  // With A at 442 Hz, key 69 plays 442 and key 81, an octave up, plays 884.
  prog.tuning_hz = 442.0;
  TestFactory factory;
  MapAssets assets;
  PreparedProgram p = prepare_or_fail(prog, graph_of(prog), factory, assets);
  // The note on key 69 turns off at 48000, and the note on key 81 starts at 48000. Its off is
  // pushed to 48001, so the events are on, off, on, off, with the off at 48000 sorted before the
  // on there.
  ASSERT_EQ(p.events.size(), 4u);
  EXPECT_EQ(p.events[0].kind, EventKind::NoteOn);
  EXPECT_EQ(p.events[0].frequency, 442.0f);
  EXPECT_EQ(p.events[0].velocity, 1.0f);
  EXPECT_EQ(p.events[0].end, 48000u);
  EXPECT_EQ(p.events[1].kind, EventKind::NoteOff);
  EXPECT_EQ(p.events[1].time, 48000u);
  EXPECT_EQ(p.events[2].kind, EventKind::NoteOn);
  EXPECT_EQ(p.events[2].frequency, 884.0f);
  EXPECT_EQ(p.events[3].time, 48001u);
  // end_samples is the time of the last event, the one-sample note's off.
  EXPECT_EQ(p.end_samples, 48001u);
  EXPECT_EQ(p.info.events, 4u);
}

TEST(PrepareNotes, BendsAreRampedEvery256Samples) {
  Program prog = program_with({"synth"});
  auto n = note(1, 60, 1.0, 2.0);
  // Bend times are relative to the note start at 48000. The point at -0.5 s is expected at the
  // start. The point at 1024 samples lands at 49024, with four 256-sample steps of 0.5 from 0.0 to
  // 2.0. The point at 9 s lies past the note's end at 96000 and is clamped there.
  n.bend = {{-0.5, 0.0}, {1024.0 / kRate, 2.0}, {9.0, 1.0}};
  prog.tracks[0].notes = {n};
  TestFactory factory;
  MapAssets assets;
  PreparedProgram p = prepare_or_fail(prog, graph_of(prog), factory, assets);
  std::vector<std::pair<std::uint64_t, float>> bends;
  for (const auto& e : p.events) {
    if (e.kind == EventKind::Bend) bends.push_back({e.time, e.value});
  }
  // The first point sounds at the start, the last is clamped to the end;
  // between the last two, steps go on every 256 samples up to the end.
  ASSERT_GE(bends.size(), 6u);
  EXPECT_EQ(bends[0], (std::pair<std::uint64_t, float>{48000, 0.0f}));
  EXPECT_EQ(bends[1], (std::pair<std::uint64_t, float>{48256, 0.5f}));
  EXPECT_EQ(bends[2], (std::pair<std::uint64_t, float>{48512, 1.0f}));
  EXPECT_EQ(bends[3], (std::pair<std::uint64_t, float>{48768, 1.5f}));
  EXPECT_EQ(bends[4], (std::pair<std::uint64_t, float>{49024, 2.0f}));
  EXPECT_EQ(bends.back().first, 96000u);
  EXPECT_EQ(bends.back().second, 1.0f);
}

TEST(PrepareClips, PlacementFadesAndSharing) {
  Program prog = program_with({"synth"});
  prog.tracks[0].kind = tonvel_ir::music::TrackKind::Audio;
  prog.tracks[0].instrument.reset();
  auto clip = [](double start, double offset, std::optional<double> length, double fade) {
    // The fields are: path, start, offset, optional length, gain in dB, then the same fade for
    // fade in and fade out.
    return tonvel_ir::music::AudioClip{"a.wav", {}, start, offset, length, -6.0, fade, fade, {}};
  };
  // Clip 0 plays the whole asset with 100-sample fades. Clip 1's 10 s offset lies past the 1 s
  // asset. Clip 2 starts at 2 s, reads from 0.5 s for 0.25 s, and has 1 s fades that cannot fit.
  prog.tracks[0].clips = {clip(0.0, 0.0, std::nullopt, 100.0 / kRate),
                          clip(1.0, 10.0, std::nullopt, 0.0),
                          clip(2.0, 0.5, 0.25, 1.0)};
  auto asset = std::make_shared<AudioAsset>();
  // One channel of kRate frames makes a one-second mono asset at the engine rate.
  asset->channels = {std::vector<float>(kRate, 1.0f)};
  asset->sample_rate = kRate;
  MapAssets assets;
  assets.assets["a.wav"] = asset;
  TestFactory factory;
  PreparedProgram p = prepare_or_fail(prog, graph_of(prog), factory, assets);
  const auto& clips = std::get<tonvel_runtime::plan::ClipsExec>(p.nodes[0].exec).clips;
  ASSERT_EQ(clips.size(), 3u);
  EXPECT_EQ(clips[0].asset.get(), asset.get());  // same rate: shared
  EXPECT_EQ(clips[0].length, 48000u);
  EXPECT_EQ(clips[0].fade_in, 100u);
  // -6 dB becomes 10^(-6/20), about 0.501.
  EXPECT_EQ(clips[0].gain, static_cast<float>(std::pow(10.0, -6.0 / 20.0)));
  EXPECT_EQ(clips[1].offset, 48000u);  // beyond the asset
  EXPECT_EQ(clips[1].length, 0u);
  EXPECT_EQ(clips[2].start, 96000u);
  EXPECT_EQ(clips[2].offset, 24000u);
  EXPECT_EQ(clips[2].length, 12000u);
  EXPECT_EQ(clips[2].fade_in, 12000u);  // cut to the clip
  EXPECT_EQ(clips[2].fade_out, 12000u);
  // Three clips of one mono asset of 48000 frames, buffers and beats.
  EXPECT_EQ(p.info.estimated_bytes,
            3u * 48000u * 4u + p.buffers.size() * 512u + p.beat_grid.size() * 16u);

  // The estimate counts 48000 frames of 4 bytes for each of the three clips, even though they
  // share one asset.
  auto shared = std::make_unique<Shared>(kRate);
  p.render(0, 64, true, *shared);
  // The first block is copied because the next render rewrites the output buffers.
  const std::vector<float> l(p.output(64).first.begin(), p.output(64).first.end());
  const std::vector<float> r(p.output(64).second.begin(), p.output(64).second.end());
  EXPECT_EQ(l[0], 0.0f);  // the fade starts silent
  EXPECT_GT(l[1], 0.0f);
  EXPECT_EQ(l, r);  // a one-channel asset plays in both channels
  p.render(64, 64, true, *shared);
  // Frame 50 of the fade has half the gain of the faded-in signal.
  EXPECT_EQ(l[50] * 2.0f, p.output(64).first[50]);
  // Not playing: clips are silent.
  p.render(128, 64, false, *shared);
  // Clips are silenced when the transport is not playing, even at a position with audio.
  EXPECT_EQ(p.output(64).first[0], 0.0f);
}

TEST(PrepareClips, OtherRatesAreConvertedOncePerClip) {
  Program prog = program_with({"synth"});
  prog.tracks[0].kind = tonvel_ir::music::TrackKind::Audio;
  prog.tracks[0].instrument.reset();
  tonvel_ir::music::AudioClip c{"b.wav", {}, 0.0, 0.0, std::nullopt, 0.0, 0.0, 0.0, {}};
  prog.tracks[0].clips = {c, c};
  auto asset = std::make_shared<AudioAsset>();
  // A stereo asset of one second at 44100 Hz needs conversion to kRate.
  asset->channels = {std::vector<float>(44100, 0.5f), std::vector<float>(44100, -0.5f)};
  asset->sample_rate = 44100;
  MapAssets assets;
  assets.assets["b.wav"] = asset;
  TestFactory factory;
  PreparedProgram p = prepare_or_fail(prog, graph_of(prog), factory, assets);
  const auto& clips = std::get<tonvel_runtime::plan::ClipsExec>(p.nodes[0].exec).clips;
  ASSERT_EQ(clips.size(), 2u);
  // Each clip loads the asset itself and converts its own copy to 48000 frames, so the pointers
  // differ.
  EXPECT_EQ(assets.loads, 2);
  EXPECT_EQ(clips[0].asset->sample_rate, kRate);
  EXPECT_EQ(clips[0].asset->channels[0].size(), 48000u);
  EXPECT_NE(clips[0].asset.get(), clips[1].asset.get());
  EXPECT_EQ(asset->sample_rate, 44100u);  // the provider's asset is untouched
}

TEST(PrepareGrid, BeatsToTwoBarsPastTheEnd) {
  Program prog = program_with({"synth"});
  prog.tracks[0].notes = {note(1, 60, 0.0, 2.0)};
  // end and end_sec put the end at 2 s, which is beat 4. Two more 4/4 bars take the grid to beat
  // 12, giving 13 points.
  prog.end = {1, 1};
  prog.end_sec = 2.0;
  const auto grid = tonvel_runtime::plan::beat_grid(prog, kRate);
  ASSERT_EQ(grid.size(), 13u);  // 0 to 3 whole notes in quarters, both ends
  for (std::size_t i = 0; i < grid.size(); ++i) {
    // Beats are 24000 samples apart: 0.5 s per quarter at 48 kHz.
    EXPECT_EQ(grid[i].sample, i * 24000u);
    EXPECT_EQ(grid[i].downbeat, i % 4 == 0) << i;
  }
  // A change to 3/4 at one bar counts bars from there.
  prog.signatures.push_back({{1, 1}, 3, 4});
  const auto waltz = tonvel_runtime::plan::beat_grid(prog, kRate);
  EXPECT_TRUE(waltz[4].downbeat);
  EXPECT_FALSE(waltz[6].downbeat);
  EXPECT_TRUE(waltz[7].downbeat);
  prog.signatures.clear();
  // Without any time signature the grid is empty.
  EXPECT_TRUE(tonvel_runtime::plan::beat_grid(prog, kRate).empty());
}

TEST(PrepareInfo, StripsEffectsAndParameters) {
  Program prog = program_with({"synth"});
  // The added bus has index 0, the name "verb" and -3 dB of gain.
  prog.buses.push_back({0, "verb", -3.0, 0.0, false, {}, {}, {}, {}, {}});
  tonvel_ir::music::EffectSpec reverb;
  reverb.kind = "reverb";
  prog.buses[0].effects.push_back(reverb);
  // Track 0 sends to bus 0 at -6 dB.
  prog.tracks[0].sends.push_back({0, -6.0, false});
  TestFactory factory;
  MapAssets assets;
  PreparedProgram p = prepare_or_fail(prog, graph_of(prog), factory, assets);
  // Strips are listed as tracks, then buses, then the master: three in all here.
  ASSERT_EQ(p.info.strips.size(), 3u);
  EXPECT_EQ(p.info.strips[0].name, "t0");
  EXPECT_EQ(p.info.strips[0].model, "synth");
  EXPECT_FALSE(p.info.strips[0].params.empty());
  EXPECT_EQ(p.info.strips[1].name, "verb");
  ASSERT_EQ(p.info.strips[1].effects.size(), 1u);
  EXPECT_EQ(p.info.strips[1].effects[0].name, "reverb");
  EXPECT_FALSE(p.info.strips[1].effects[0].params.empty());
  EXPECT_EQ(p.info.strips[2].name, "Master");
  // Bus meter slots start at 256, so bus 0 reads 256. The master's strip kind is 2.
  EXPECT_EQ(p.strips[1].meter_slot, 256u);
  EXPECT_EQ(p.strips[2].strip.kind, 2u);
  EXPECT_EQ(p.info.nodes, p.nodes.size());
  EXPECT_EQ(p.info.sample_rate, kRate);
}

}  // namespace
}  // namespace tonvel_runtime::testing
