// Block rendering: pan law, fader smoothing, meters, effects with their dry
// path and mix ramps, scrubbing, event dispatch and relocation.

#include <gtest/gtest.h>

#include <bit>
#include <cmath>
#include <limits>
#include <numbers>

#include "support/fixture.hpp"

namespace tonvel_runtime::testing {
namespace {

using tonvel_ir::music::EffectSpec;
using tonvel_runtime::shared::Shared;

// Every rig's instrument produces this constant level. The tap test reads it before the fader.
constexpr float kRenderLevel = 0.25f;

// The rig holds the program, the graph built from it, the factory, the assets, the prepared result
// and the shared state together, so a test can prepare once and render repeatedly.
struct RenderRig {
  explicit RenderRig(Program p, std::function<void(DspGraph&)> edit_graph = {}) : program(std::move(p)) {
    program.refresh_stats();
    graph = graph_of(program);
    // The hook changes the graph after graph_of builds it and before prepare reads it, for example
    // to set an effect's latency.
    if (edit_graph) edit_graph(graph);
    factory.level = kRenderLevel;
  }
  // The result is kept in the rig so that left() reads the program the test renders.
  PreparedProgram& prepare(const PrepareOptions& options = {}) {
    prepared = prepare_or_fail(program, graph, factory, assets, options);
    return prepared;
  }
  // left() copies the left channel, so the values outlive the next render.
  std::vector<float> left(std::uint64_t frames) {
    auto [l, r] = prepared.output(frames);
    return {l.begin(), l.end()};
  }
  Program program;
  DspGraph graph;
  TestFactory factory;
  MapAssets assets;
  PreparedProgram prepared;
  std::unique_ptr<Shared> shared = std::make_unique<Shared>(kRate);
};

// At pan 0 each side gets cos(pi/4), about 0.7071, so the summed power of the two sides stays 1.
float centre_gain() { return static_cast<float>(std::cos(std::numbers::pi / 4)); }

TEST(RenderMix, CentredTrackUsesTheConstantPowerPanLaw) {
  RenderRig rig(program_with({"synth"}));
  PreparedProgram& p = rig.prepare();
  p.render(0, 64, true, *rig.shared);
  auto [l, r] = p.output(64);
  EXPECT_NEAR(centre_gain(), 0.7071f, 1e-4f);
  for (std::size_t k = 0; k < 64; ++k) {
    ASSERT_EQ(l[k], kRenderLevel * centre_gain()) << k;
    ASSERT_EQ(r[k], kRenderLevel * centre_gain()) << k;
  }
}

TEST(RenderMix, PanExtremesAndClamp) {
  struct Case {
    double pan;
    float left;
    float right;
  };
  // A pan of -1 puts everything left and +1 everything right. A pan of 3 is expected to clamp to
  // +1. The tolerance covers a side whose cosine gain is nearly, but not exactly, zero in floating
  // point.
  for (const Case& c : {Case{-1.0, 1.0f, 0.0f}, Case{1.0, 0.0f, 1.0f}, Case{3.0, 0.0f, 1.0f}}) {
    Program prog = program_with({"synth"});
    prog.tracks[0].pan = c.pan;
    RenderRig rig(prog);
    PreparedProgram& p = rig.prepare();
    p.render(0, 8, true, *rig.shared);
    auto [l, r] = p.output(8);
    EXPECT_NEAR(l[7], kRenderLevel * c.left, 1e-7f) << c.pan;
    EXPECT_NEAR(r[7], kRenderLevel * c.right, 1e-7f) << c.pan;
  }
}

TEST(RenderFader, LiveGainGlidesWithAFiveMillisecondConstant) {
  RenderRig rig(program_with({"synth"}));
  PreparedProgram& p = rig.prepare();
  p.render(0, 64, true, *rig.shared);
  auto& strip = p.strips[0];
  // After one block the fader has already settled on the centre gain.
  const float start = strip.gain_left;
  EXPECT_EQ(start, centre_gain());
  strip.live_gain_db = -6.0f;
  p.render(64, 64, true, *rig.shared);
  // The target is 0.501 × 0.7071, about 0.3544. At 48 kHz a 5 ms constant is 240 samples, so one
  // 64-frame block covers 1 - e^(-64/240), about 0.234, of the gap. The gain goes from 0.7071 to
  // about 0.6246.
  const double target = std::pow(10.0, -6.0 / 20.0) * std::cos(std::numbers::pi / 4);
  const double c = 1.0 - std::exp(-64.0 / (0.005 * kRate));
  const float expected = static_cast<float>(start + (target - start) * c);
  EXPECT_EQ(strip.gain_left, expected);
  EXPECT_EQ(strip.gain_right, expected);
  // The ramp reaches the end gain at the block's last frame.
  EXPECT_EQ(rig.left(64)[63], kRenderLevel * expected);
  // After many blocks the gain settles exactly on the target.
  for (std::uint64_t pos = 128; pos < 48000; pos += 64) p.render(pos, 64, true, *rig.shared);
  // Within a float step of the target: the snap threshold is finer than that.
  EXPECT_NEAR(strip.gain_left, target, 1e-7);
}

TEST(RenderFader, MuteFadesOutOverAboutFiveMilliseconds) {
  RenderRig rig(program_with({"synth"}));
  PreparedProgram& p = rig.prepare();
  p.render(0, 64, true, *rig.shared);
  p.strips[0].mute_override = true;
  std::uint64_t pos = 64;
  // Fifteen 16-frame blocks make 240 frames, exactly one 5 ms time constant at 48 kHz.
  for (; pos < 64 + 240; pos += 16) p.render(pos, 16, true, *rig.shared);
  // One time constant: e^-1 of the way left.
  EXPECT_NEAR(p.strips[0].gain_left / centre_gain(), std::exp(-1.0), 1e-5);
  // About 200 time constants later the gain has reached 0 exactly, not merely a tiny value.
  for (; pos < 48000; pos += 64) p.render(pos, 64, true, *rig.shared);
  EXPECT_EQ(p.strips[0].gain_left, 0.0f);
  EXPECT_EQ(rig.left(64)[63], 0.0f);
}

TEST(RenderFader, SoloSilencesTheOtherTracks) {
  Program prog = program_with({"synth", "synth"});
  prog.tracks[1].solo = true;
  RenderRig rig(prog);
  PreparedProgram& p = rig.prepare();
  EXPECT_TRUE(p.any_solo);
  p.render(0, 64, true, *rig.shared);
  // The unsoloed track is already at 0 after the first block: it does not glide down from its
  // centre gain.
  EXPECT_EQ(p.strips[0].gain_left, 0.0f);
  EXPECT_EQ(p.strips[1].gain_left, centre_gain());
  EXPECT_EQ(rig.left(64)[0], kRenderLevel * centre_gain());
}

TEST(RenderFader, MeterSmoothsOverThreeHundredMilliseconds) {
  RenderRig rig(program_with({"synth"}));
  PreparedProgram& p = rig.prepare();
  p.render(0, 64, true, *rig.shared);
  // x is the steady centred sample and y the per-block decay of a 300 ms constant: e^(-64/14400).
  // Starting from zero, the first mean square is x² (1 - y), about 1.39e-4.
  const double x = static_cast<double>(kRenderLevel * centre_gain());
  const double y = std::exp(-64.0 / (0.3 * kRate));
  const float first = static_cast<float>(x * x * (1.0 - y));
  EXPECT_EQ(p.strips[0].mean_square_left, first);
  // The peak is the largest sample itself. The RMS is the square root of the smoothed mean square.
  const auto reading = rig.shared->meter(0, 0);
  EXPECT_EQ(reading.peak_left, kRenderLevel * centre_gain());
  EXPECT_EQ(reading.rms_left, std::sqrt(first));
  EXPECT_EQ(reading.clips, 0u);
  p.render(64, 64, true, *rig.shared);
  EXPECT_EQ(p.strips[0].mean_square_left,
            static_cast<float>(static_cast<double>(first) * y + x * x * (1.0 - y)));
  // The master's meter belongs to the engine; buses have slots from 256.
  EXPECT_FALSE(p.strips.back().meter_slot);
}

TEST(RenderFader, FramesAtFullScaleAreCountedAsClips) {
  Program prog = program_with({"synth"});
  // The sample is about 1.77, so all 40 frames of the block count as clips.
  prog.tracks[0].gain_db = 20.0;  // 0.25 × 10 × 0.707 > 1
  RenderRig rig(prog);
  PreparedProgram& p = rig.prepare();
  p.render(0, 40, true, *rig.shared);
  EXPECT_EQ(rig.shared->meter(0, 0).clips, 40u);
}

TEST(RenderFader, MetersOffChangeNoSampleAndLeaveTheMetersAlone) {
  // Two identical programs, one unmetered, through a gain glide and odd
  // block lengths: the same samples, and the unmetered one touches no meter.
  RenderRig metered(program_with({"synth", "synth"}));
  RenderRig unmetered(program_with({"synth", "synth"}));
  PreparedProgram& a = metered.prepare();
  PreparedProgram& b = unmetered.prepare();
  b.meters = false;
  std::uint64_t pos = 0;
  // Blocks of 64, 7, 33, 64, 1 and 64 frames cover 233 frames. Some have lengths that are not
  // multiples of a vector width.
  for (std::uint64_t frames : {64u, 7u, 33u, 64u, 1u, 64u}) {
    // Both programs start the same -9 dB glide at the same frame, so the gain path is compared
    // during a ramp.
    if (pos == 64) a.strips[1].live_gain_db = b.strips[1].live_gain_db = -9.0f;
    a.render(pos, frames, true, *metered.shared);
    b.render(pos, frames, true, *unmetered.shared);
    const auto [al, ar] = a.output(frames);
    const auto [bl, br] = b.output(frames);
    for (std::size_t k = 0; k < frames; ++k) {
      // Bit patterns are compared, so even a sign-of-zero difference would fail.
      ASSERT_EQ(std::bit_cast<std::uint32_t>(al[k]), std::bit_cast<std::uint32_t>(bl[k])) << pos + k;
      ASSERT_EQ(std::bit_cast<std::uint32_t>(ar[k]), std::bit_cast<std::uint32_t>(br[k])) << pos + k;
    }
    pos += frames;
  }
  EXPECT_EQ(a.strips[1].gain_left, b.strips[1].gain_left);
  EXPECT_GT(metered.shared->meter(0, 1).peak_left, 0.0f);
  EXPECT_EQ(unmetered.shared->meter(0, 1).peak_left, 0.0f);
  // With meters off, the strip's mean square is never updated from zero.
  EXPECT_EQ(b.strips[1].mean_square_left, 0.0f);
}

TEST(RenderEffect, DryPathIsDelayedByTheEffectLatency) {
  Program prog = program_with({"synth"});
  EffectSpec late;
  late.kind = "late32";
  late.mix = 0.5;
  prog.tracks[0].effects.push_back(late);
  // Every effect node gets the latency kLateFrames, and the prepared plan is expected to delay the
  // dry path by as much.
  RenderRig rig(prog, [](DspGraph& g) {
    for (auto& n : g.nodes) {
      if (std::holds_alternative<tonvel_ir::graph::NodeKind::Effect>(n.kind.value)) {
        n.latency = kLateFrames;
      }
    }
  });
  rig.factory.impulse = true;
  PreparedProgram& p = rig.prepare();
  p.render(0, 64, true, *rig.shared);
  auto out = rig.left(64);
  for (std::size_t k = 0; k < 64; ++k) {
    // Dry and wet halves meet at frame 32 as one whole impulse.
    EXPECT_EQ(out[k], k == kLateFrames ? kRenderLevel * centre_gain() : 0.0f) << k;
  }
  EXPECT_EQ(p.info.strips[0].effects[0].latency, kLateFrames);
}

TEST(RenderEffect, MixRampsOverOneBlockAndBypassStopsTheEffect) {
  Program prog = program_with({"synth"});
  EffectSpec invert;
  invert.kind = "invert";
  prog.tracks[0].effects.push_back(invert);
  RenderRig rig(prog);
  PreparedProgram& p = rig.prepare();
  // x is the track's steady output through the centred fader.
  const float x = kRenderLevel * centre_gain();
  p.render(0, 64, true, *rig.shared);
  // The inverting effect at the default mix gives -x.
  EXPECT_EQ(rig.left(64)[10], -x);  // fully wet

  p.set_effect_bypass(0, 0, 0, true);
  p.render(64, 64, true, *rig.shared);
  auto ramp = rig.left(64);
  for (std::size_t k = 0; k < 64; ++k) {
    // The mix falls linearly from 1 to 0, reaching 0 on the block's last frame. The output is x(1
    // - m) - x·m = x(1 - 2m). At frame 31, where m is 0.5, it is 0.
    const float m = 1.0f + static_cast<float>(k + 1) * (0.0f - 1.0f) / 64.0f;
    ASSERT_NEAR(ramp[k], x * (1.0f - 2.0f * m), 1e-6f) << k;
  }
  EXPECT_EQ(ramp[63], x);
  p.render(128, 64, true, *rig.shared);
  EXPECT_EQ(rig.left(64)[0], x);  // the effect no longer runs

  // Mix changes ramp too; values outside [0, 1] are clamped, NaN ignored.
  p.set_effect_bypass(0, 0, 0, false);
  // The NaN is ignored, so the target stays 0.5 and the last frame is x(1 - 1) = 0.
  p.set_effect_mix(0, 0, 0, 0.5f);
  p.set_effect_mix(0, 0, 0, std::numeric_limits<float>::quiet_NaN());
  p.render(192, 64, true, *rig.shared);
  EXPECT_NEAR(rig.left(64)[63], 0.0f, 1e-7f);
  // A mix of 7 is clamped to 1, which gives -x.
  p.set_effect_mix(0, 0, 0, 7.0f);
  p.render(256, 64, true, *rig.shared);
  EXPECT_EQ(rig.left(64)[63], -x);
  // An effect the strip does not have: nothing happens.
  p.set_effect_mix(0, 0, 3, 0.0f);
  p.set_effect_mix(1, 0, 0, 0.0f);
  p.render(320, 64, true, *rig.shared);
  EXPECT_EQ(rig.left(64)[0], -x);
}

TEST(RenderScrub, NonFiniteInstrumentBlockIsSilencedCountedAndReset) {
  RenderRig rig(program_with({"synth"}));
  PreparedProgram& p = rig.prepare();
  // With nan_in at 1, the instrument's first block is clean and its second is not.
  rig.factory.made[0]->nan_in = 1;
  p.render(0, 64, true, *rig.shared);
  EXPECT_EQ(rig.shared->scrubbed_samples(), 0u);
  p.render(64, 48, true, *rig.shared);
  // The count is in frames, 48, not per channel. The limiter test below counts both channels.
  EXPECT_EQ(rig.shared->scrubbed_samples(), 48u);
  for (float v : rig.left(48)) ASSERT_EQ(v, 0.0f);
  EXPECT_EQ(rig.factory.log->back(), "reset");
}

TEST(RenderScrub, EveryInstructionSetFindsAnyBadSampleAndPassesHugeOnes) {
  // A block of 47 frames: whole vectors of every width and a tail. Huge
  // finite samples are no reason to scrub.
  const float nan = std::numeric_limits<float>::quiet_NaN();
  const float inf = std::numeric_limits<float>::infinity();
  constexpr std::uint64_t kFrames = 47;
  using tonvel_dsp::core::SimdLevel;
  // Instruction sets the machine lacks are skipped, so only supported levels run.
  for (SimdLevel level : {SimdLevel::Baseline, SimdLevel::Avx2, SimdLevel::Avx512}) {
    if (!tonvel_dsp::core::simd_level_supported(level)) continue;
    for (float bad : {nan, inf, -inf, std::numeric_limits<float>::max(), -3e38f}) {
      // These frames are the first, one inside the vector part and the last, in the tail.
      for (std::size_t frame : {std::size_t{0}, std::size_t{15}, std::size_t{46}}) {
        for (bool right : {false, true}) {
          SCOPED_TRACE(::testing::Message() << "level " << static_cast<int>(level) << ", value " << bad
                                            << ", frame " << frame << ", right " << right);
          RenderRig rig(program_with({"synth"}));
          PreparedProgram& p = rig.prepare();
          // The level is forced after preparation, so scrubbing runs with that instruction set.
          p.simd_level = level;
          LogInstrument& instrument = *rig.factory.made[0];
          instrument.nan_in = 0;
          instrument.bad_value = bad;
          instrument.bad_frame = frame;
          instrument.bad_on_right = right;
          p.render(0, kFrames, true, *rig.shared);
          const bool finite = std::isfinite(bad);
          EXPECT_EQ(rig.shared->scrubbed_samples(), finite ? 0u : kFrames);
          // The instrument is reset exactly when its block held a non-finite sample.
          EXPECT_EQ(rig.factory.log->empty() || rig.factory.log->back() != "reset", finite);
        }
      }
    }
  }
}

TEST(RenderScrub, LimiterZeroesEachNonFiniteSample) {
  // A finite instrument signal that the fader's gain overflows to infinity:
  // only the limiter sees it, and counts each sample of each channel.
  Program prog = program_with({"synth"});
  // At 3e38, a 20 dB fader gain overflows to infinity after the instrument's own finite check.
  prog.master.peak_limit_db = -1.0;
  prog.tracks[0].gain_db = 20.0;
  RenderRig rig(prog);
  rig.factory.level = 3e38f;
  PreparedProgram& p = rig.prepare();
  p.render(0, 64, true, *rig.shared);
  // 64 frames times 2 channels gives 128 zeroed samples.
  EXPECT_EQ(rig.shared->scrubbed_samples(), 128u);
  auto [l, r] = p.output(64);
  for (std::size_t k = 0; k < 64; ++k) {
    ASSERT_TRUE(std::isfinite(l[k]) && std::isfinite(r[k])) << k;
  }
}

TEST(RenderEvents, DispatchedAtBlockStartsOnlyWhilePlaying) {
  Program prog = program_with({"synth"});
  prog.tracks[0].notes = {note(1, 60, 0.0, 1.0), note(2, 62, 1.0, 2.0)};
  RenderRig rig(prog);
  PreparedProgram& p = rig.prepare();
  auto& log = *rig.factory.log;
  // A render that is not playing dispatches nothing, even at the first note's start.
  p.render(0, 64, false, *rig.shared);
  EXPECT_TRUE(log.empty());
  p.render(0, 64, true, *rig.shared);
  EXPECT_EQ(log, (CallLog{"on 1 60"}));
  // After locating to 48000 (1 s), the next block releases note 1 and then starts note 2.
  p.locate(48000);
  p.render(48000, 64, true, *rig.shared);
  // The note ending where the next starts is released first.
  EXPECT_EQ(log, (CallLog{"on 1 60", "off 1", "on 2 62"}));
}

TEST(RenderEvents, ChasingRestartsHeldNotesOnly) {
  Program prog = program_with({"synth"});
  // Note 1 is held across 1 s. Note 2 starts exactly at 1 s. Note 3 ended at 0.5 s.
  prog.tracks[0].notes = {note(1, 60, 0.0, 2.0), note(2, 62, 1.0, 3.0), note(3, 64, 0.0, 0.5)};
  RenderRig rig(prog);
  PreparedProgram& p = rig.prepare();
  auto& log = *rig.factory.log;
  // Chasing at 48000 restarts only note 1. Note 2 waits for the block, and note 3 is not
  // restarted.
  p.locate_chasing(48000);
  EXPECT_EQ(log, (CallLog{"on 1 60"}));
  p.render(48000, 64, true, *rig.shared);
  EXPECT_EQ(log, (CallLog{"on 1 60", "on 2 62"}));
  // Events at the position are still to come; breakpoints at it are passed.
  p.locate(0);
  // Locating back to 0 rewinds the cursor to the first event.
  EXPECT_EQ(p.event_cursor, 0u);
}

TEST(RenderTap, TheTapNodeFeedsTheTapRing) {
  RenderRig rig(program_with({"synth"}));
  PreparedProgram& p = rig.prepare();
  p.render(0, 64, true, *rig.shared);
  EXPECT_EQ(rig.shared->tap.frames_written(), 0u);  // no tap node yet
  // tap_node takes a position in p.nodes: here the instrument's.
  p.tap_node = p.instrument_index[0].node;
  p.render(64, 40, true, *rig.shared);
  EXPECT_EQ(rig.shared->tap.frames_written(), 40u);
  std::vector<float> l(8), r(8);
  rig.shared->tap.read_latest(l, r);
  // The tap carries the raw 0.25, not 0.25 × 0.7071.
  EXPECT_EQ(l[7], kRenderLevel);  // the instrument before its fader
  EXPECT_EQ(rig.shared->scope.frames_written(), 0u);  // the engine's to write
}

TEST(RenderEvents, PanicResetsEveryStatefulNode) {
  Program prog = program_with({"synth"});
  RenderRig rig(prog);
  PreparedProgram& p = rig.prepare();
  // panic leads to one reset: the single instrument's.
  p.panic();
  EXPECT_EQ(*rig.factory.log, (CallLog{"reset"}));
}

TEST(RenderAutomation, LanesDriveGainInstrumentAndEffectParameters) {
  Program prog = program_with({"synth"});
  EffectSpec eq;
  eq.kind = "eq";
  prog.tracks[0].effects.push_back(eq);
  using tonvel_ir::music::AutomationLane;
  using tonvel_ir::music::AutomationPoint;
  using tonvel_ir::music::AutomationTarget;
  using tonvel_ir::music::Curve;
  // The gain lane ramps linearly from -20 dB at 0 s to 0 dB at 1 s.
  AutomationLane gain{AutomationTarget{AutomationTarget::Gain{}},
                      {AutomationPoint{{}, 0.0, -20.0, Curve::Linear},
                       AutomationPoint{{}, 1.0, 0.0, Curve::Linear}},
                      {}};
  // A single step point sets the cutoff to 800 at 0.5 s.
  AutomationLane cutoff{AutomationTarget{AutomationTarget::InstrumentParam{"filter.cutoff"}},
                        {AutomationPoint{{}, 0.5, 800.0, Curve::Step}},
                        {}};
  AutomationLane mix{AutomationTarget{AutomationTarget::EffectParam{0, "mix"}},
                     {AutomationPoint{{}, 0.0, 0.25, Curve::Step}},
                     {}};
  prog.tracks[0].automation = {gain, cutoff, mix};
  RenderRig rig(prog);
  PreparedProgram& p = rig.prepare();
  ASSERT_EQ(p.lanes.size(), 3u);
  // Breakpoints are the lane point times in samples: 0, 0.5 s and 1 s.
  EXPECT_EQ(p.breakpoints, (std::vector<std::uint64_t>{0, 24000, 48000}));
  p.render(0, 64, true, *rig.shared);
  // The first block starts at the lane's value, without a ramp.
  const double g0 = std::pow(10.0, -20.0 / 20.0) * std::cos(std::numbers::pi / 4);
  EXPECT_NEAR(rig.left(64)[0], kRenderLevel * g0, 1e-5);
  // Driven: the end gain is the lane's value at the block's last frame.
  const double db63 = -20.0 + 20.0 * 63.0 / 48000.0;
  EXPECT_NEAR(p.strips[0].gain_left, std::pow(10.0, db63 / 20.0) * std::cos(std::numbers::pi / 4),
              1e-7);
  // lanes[2].index is the position of the effect node in p.nodes.
  auto& fx = std::get<tonvel_runtime::plan::EffectExec>(p.nodes[p.lanes[2].index].exec);
  EXPECT_EQ(fx.mix, 0.25f);
  // A single-point lane holds its value everywhere, before its point too.
  p.locate(24000);
  p.render(24000, 64, true, *rig.shared);
  // The instrument's parameter call is logged with the lane's param id and 800 once the block at
  // 24000 runs.
  EXPECT_NE(std::find(rig.factory.log->begin(), rig.factory.log->end(), "param " +
                          std::to_string(p.lanes[1].param) + " 800"),
            rig.factory.log->end());
  EXPECT_EQ(fx.mix, 0.25f);
}

TEST(RenderBeats, BeatAtFollowsMetreAndTempo) {
  Program prog = program_with({"synth"});
  RenderRig rig(prog);
  PreparedProgram& p = rig.prepare();
  // At the default tempo a beat is 24000 samples, with four beats per bar.
  EXPECT_EQ(p.beat_at(0), (tonvel_runtime::plan::BeatInfo{24000, 4}));
  p.signatures = {{{0, 1}, 6, 8}};
  p.tempo_map.points[0].bpm = 60.0;
  // At 60 bpm a quarter lasts 48000 samples. In 6/8 the beat is the eighth, 24000 samples, with
  // six per bar.
  EXPECT_EQ(p.beat_at(96000), (tonvel_runtime::plan::BeatInfo{24000, 6}));
  p.signatures.clear();
  // Without a signature, beats are quarters again: 48000 samples at 60 bpm, four per bar.
  EXPECT_EQ(p.beat_at(0), (tonvel_runtime::plan::BeatInfo{48000, 4}));
}

}  // namespace
}  // namespace tonvel_runtime::testing
