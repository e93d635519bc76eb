/*
 * Tests of the synth engine through the instrument interface: how unison, glide, accent, cutoff,
 * drive, the LFO and parameter choices land in a voice, and that renders are deterministic. Each
 * test builds an instrument with make and make_spec, reaches its Poly<Synth> through poly_of, and
 * reads the engine's parameters or the voices in its slots after note_on, render, note_off or
 * reset. The lane tests copy voice states, render one copy with render_voices and the other voice
 * by voice, and require identical bits and flags. The last test counts heap allocations across
 * note and parameter calls.
 */
#include "engines/synth.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <span>

#include "tonvel_testing/alloc_counter.hpp"
#include "engine_checks.hpp"
#include "render_util.hpp"
#include "engines/common/noise.hpp"

namespace tonvel_instruments::engines::synth {
namespace {

using testing::make;
using tonvel_ir::music::Articulation;
using testing::make_spec;
using testing::checks::note_at;
using testing::poly_of;
using testing::render;
using SynthPoly = poly::Poly<Synth>;

TEST(Synth, UnisonIsRoundedHalfAwayAndLimited) {
  auto inst = make(make_spec("synth"));
  auto& p = poly_of<Synth>(*inst);
  const size_t unison = p.engine.params.index("unison");
  // Each pair is a unison value and the copy count it should give: 2.5 rounds up to 3 and 3.49
  // down to 3, while 0.4 is raised to 1 and 9 is lowered to 7.
  for (const auto& [value, copies] : std::vector<std::pair<float, size_t>>{
           {0.4f, 1}, {1.0f, 1}, {2.5f, 3}, {3.49f, 3}, {7.0f, 7}, {9.0f, 7}}) {
    inst->set_param(unison, value);
    inst->note_on(note_at(1, 60));
    EXPECT_EQ(p.slots[0].voice.unison, copies) << value;
    // Resetting frees the voice, so the next note lands in slot 0 again.
    inst->reset();
  }
}

TEST(Synth, OscillatorPhasesComeFromTheNoteSeed) {
  auto inst = make(make_spec("synth"), 9);
  auto& p = poly_of<Synth>(*inst);
  inst->note_on(note_at(5, 60));
  const Voice& v = p.slots[0].voice;
  common::Noise n;
  // Seeding a separate Noise with the same note seed, from instrument seed 9 and note id 5,
  // replays the draws the voice made at note_on.
  n.seed(poly::note_seed(9, 5));
  EXPECT_EQ(v.copies[0].osc1.phase, 0.0f);
  // With one copy, oscillator 1 starts at phase 0 and oscillator 2 takes the first draw.
  EXPECT_EQ(v.copies[0].osc2.phase, n.unit()) << "one copy: only oscillator 2 draws";
  // The LFO's state is one xorshift32 step of the noise state derived from the same note seed.
  EXPECT_EQ(v.lfo.state(), common::xorshift32(common::noise_state(poly::note_seed(9, 5))));

  auto three = make(make_spec("synth", {{"unison", 3.0}}), 9);
  three->note_on(note_at(5, 60));
  const Voice& w = poly_of<Synth>(*three).slots[0].voice;
  common::Noise m;
  m.seed(poly::note_seed(9, 5));
  // With three copies the draws go osc1, osc2 for copy 0, then copy 1, then copy 2, six draws in
  // all.
  for (size_t k = 0; k < 3; ++k) {
    EXPECT_EQ(w.copies[k].osc1.phase, m.unit());
    EXPECT_EQ(w.copies[k].osc2.phase, m.unit());
  }
  // Copy 0 is detuned by half of 0.15 semitone downward: exp2(-0.075 / 12) is about 0.99568.
  EXPECT_FLOAT_EQ(w.copies[0].ratio, std::exp2(-0.15f / 2.0f / 12.0f));
  // The middle of three copies keeps the pitch and both gains at 1; copy 0 has a larger left than
  // right gain.
  EXPECT_EQ(w.copies[1].ratio, 1.0f);
  EXPECT_FLOAT_EQ(w.copies[1].gain_left, 1.0f);
  EXPECT_FLOAT_EQ(w.copies[1].gain_right, 1.0f);
  EXPECT_GT(w.copies[0].gain_left, w.copies[0].gain_right) << "the lowest copy sits left";
}

TEST(Synth, GlideStartsFromThePreviousNoteOfAnyVoice) {
  auto plain = make(make_spec("synth"));
  plain->note_on(note_at(1, 60));
  plain->note_on(note_at(2, 72));
  // Without glide, a second note starts at its own frequency even though another note sounded
  // before it.
  EXPECT_EQ(poly_of<Synth>(*plain).slots[1].voice.current_freq, note_at(2, 72).freq);

  auto inst = make(make_spec("synth", {{"glide", 0.1}}));
  auto& p = poly_of<Synth>(*inst);
  inst->note_on(note_at(1, 60));
  EXPECT_EQ(p.slots[0].voice.current_freq, note_at(1, 60).freq) << "the first note has no glide";
  inst->note_on(note_at(2, 72));
  const Voice& v = p.slots[1].voice;
  // With glide, the second voice starts from the frequency of the note played in the other slot.
  EXPECT_EQ(v.current_freq, note_at(1, 60).freq);
  // The coefficient advances per 16-sample step: exp(-16 / (48000 * 0.1 * 0.3)) = exp(-1/90),
  // about 0.98895.
  EXPECT_FLOAT_EQ(v.glide_coef, std::exp(-16.0f / (48000.0f * 0.1f * 0.3f)));
  render(*inst, 48000);
  // One second is 3000 steps of 16 samples, and 0.98895^3000 leaves far less than 0.01 Hz of the
  // gap.
  EXPECT_NEAR(v.current_freq, v.target_freq, 0.01f);
  inst->reset();
  inst->note_on(note_at(3, 48));
  EXPECT_EQ(p.slots[0].voice.current_freq, note_at(3, 48).freq) << "reset forgets the last note";
}

TEST(Synth, AccentRaisesVelocityOnly) {
  auto inst = make(make_spec("synth"));
  auto& p = poly_of<Synth>(*inst);
  // Accent multiplies velocity by 1.15 and limits it to 1: 0.95 gives 1.0925 and so 1, while 0.5
  // gives 0.575.
  inst->note_on(note_at(1, 60, 0.95f, Articulation::Accent));
  inst->note_on(note_at(2, 60, 0.5f, Articulation::Accent));
  // Marcato leaves the velocity as it is, and a plain velocity of 1.7 is limited to 1.
  inst->note_on(note_at(3, 60, 0.95f, Articulation::Marcato));
  inst->note_on(note_at(4, 60, 1.7f));
  EXPECT_EQ(p.slots[0].voice.velocity, 1.0f);
  EXPECT_EQ(p.slots[1].voice.velocity, 1.15f * 0.5f);
  EXPECT_EQ(p.slots[2].voice.velocity, 0.95f);
  EXPECT_EQ(p.slots[3].voice.velocity, 1.0f);
}

TEST(Synth, CutoffStaysWithinItsLimits) {
  for (const double amount : {-8.0, 8.0}) {
    // Envelope amount of -8 or 8 with the base cutoff at 20 Hz or 20 kHz, plus LFO cutoff
    // modulation, pushes the cutoff toward each end.
    auto inst = make(make_spec("synth", {{"filter.env_amount", amount},
                                         {"filter.cutoff", amount < 0 ? 20.0 : 20000.0},
                                         {"mod.lfo_cutoff", 4.0}}));
    auto& p = poly_of<Synth>(*inst);
    inst->note_on(note_at(1, amount < 0 ? 12.0f : 120.0f, 1.0f));
    // Fifty 64-frame blocks check the cutoff after each block, against 20 Hz and 0.45 of the 48
    // kHz rate (21600 Hz).
    for (int block = 0; block < 50; ++block) {
      render(*inst, 64);
      const float fc = p.slots[0].voice.cutoff;
      ASSERT_GE(fc, 20.0f);
      ASSERT_LE(fc, 0.45f * 48000.0f);
    }
  }
}

TEST(Synth, DriveBypassAndSoftClip) {
  auto clean = make(make_spec("synth", {{"drive", 0.0}}));
  auto driven = make(make_spec("synth", {{"drive", 1.0}}));
  clean->note_on(note_at(1, 48, 1.0f));
  driven->note_on(note_at(1, 48, 1.0f));
  const auto a = render(*clean, 4800);
  const auto b = render(*driven, 4800);
  // Output gain 0.22/3 and the soft clip's ±1: the driven voice never
  // exceeds 0.22/3 whatever the oscillators do.
  EXPECT_LE(testing::peak(b.left), 0.22f / 3.0f + 1e-6f);
  // The driven output must still be well above silence, so the bound is not met by a silent voice.
  EXPECT_GT(testing::peak(b.left), 0.05f);
  // Different hashes show that drive 1 changes the sound and drive 0 is not the same path.
  EXPECT_NE(testing::hash_of(a), testing::hash_of(b));
}

TEST(Synth, SampleAndHoldChangesOnlyWhenTheLfoWraps) {
  auto inst = make(make_spec("synth", {{"lfo.shape", "sample_hold"}, {"lfo.rate", 40.0}}));
  auto& p = poly_of<Synth>(*inst);
  inst->note_on(note_at(1, 60));
  const Voice& v = p.slots[0].voice;
  EXPECT_EQ(v.lfo.shape(), tonvel_dsp::core::LfoShape::SampleHold);
  // 40 Hz at 48 kHz: 1/75 of a cycle per 16-sample tick, a wrap every 75 ticks.
  float held = v.lfo.held();
  int changes = 0;
  // 320 ticks are 5120 samples; at one wrap per 75 ticks that is 4.27 cycles, so four wraps and
  // four new held values.
  for (int tick = 0; tick < 320; ++tick) {
    render(*inst, 16);
    if (v.lfo.held() != held) {
      ++changes;
      held = v.lfo.held();
    }
  }
  EXPECT_EQ(changes, 4);
}

TEST(Synth, ChoicesMapToShapesByName) {
  auto inst = make(make_spec("synth", {{"osc1.wave", "sine"}, {"osc2.wave", "pulse"}, {"lfo.shape", "square"}}));
  inst->note_on(note_at(1, 60));
  const Voice& v = poly_of<Synth>(*inst).slots[0].voice;
  EXPECT_EQ(v.copies[0].osc1.shape, tonvel_dsp::osc::Oscillator::kSine);
  EXPECT_EQ(v.copies[0].osc2.shape, tonvel_dsp::osc::Oscillator::kPulse);
  EXPECT_EQ(v.lfo.shape(), tonvel_dsp::core::LfoShape::Square);
}

TEST(Synth, EmptyBlockReportsTheEnvelopeState) {
  auto inst = make(make_spec("synth"));
  auto& p = poly_of<Synth>(*inst);
  inst->note_on(note_at(1, 60));
  std::span<float> none;
  // An empty block renders nothing, but the return still says whether the voice's envelope is
  // running: true after note_on.
  EXPECT_TRUE(p.engine.render(p.slots[0].voice, none, none));
  // A voice fresh from make_voice has not been started, so its envelope is idle and render returns
  // false.
  Voice idle = p.engine.make_voice(48000.0f);
  EXPECT_FALSE(p.engine.render(idle, none, none));
}

TEST(Synth, HeldSilentVoiceStaysUntilItsEnvelopeEnds) {
  auto inst = make(make_spec("synth", {{"osc1.level", 0.0}, {"osc2.level", 0.0}}));
  inst->note_on(note_at(1, 60));
  render(*inst, 48000);
  // With both oscillator levels at 0 the voice is silent, yet it stays active for the whole second
  // while the key is held.
  EXPECT_EQ(inst->active_voices(), 1u);
  inst->note_off(1);
  render(*inst, 48000);
  // After note_off the voice is freed within a second, once its envelope has ended rather than
  // when its output went quiet.
  EXPECT_EQ(inst->active_voices(), 0u);
}

// Renders of the same seed are bit-identical; the hashes pin them down.
TEST(Synth, GoldenRenders) {
  struct Case {
    const char* preset;
    uint64_t hash;
  };
  for (const Case c : {Case{"lead", 0x99515d18f4b8a24full}, Case{"pad", 0x437f741cd188b355ull},
                       Case{"wobble", 0x4ba33dc6e78a6265ull}}) {
    // Instrument seed 42 fixes the note seeds, and with them the oscillator phases and LFO state,
    // so the hash is repeatable.
    auto inst = make(make_spec("synth", {{"preset", c.preset}}), 42);
    inst->note_on(note_at(1, 60));
    inst->note_on(note_at(2, 67, 0.6f));
    auto first = render(*inst, 2400);
    inst->note_off(1);
    // Note 1 is released and note 2 bent by 1.5 before the second half, matching the golden phrase
    // shape used elsewhere.
    inst->pitch_bend(2, 1.5f);
    auto second = render(*inst, 2400);
    first.left.insert(first.left.end(), second.left.begin(), second.left.end());
    first.right.insert(first.right.end(), second.right.begin(), second.right.end());
    EXPECT_EQ(testing::hash_of(first), c.hash) << c.preset << " 0x" << std::hex << testing::hash_of(first);
    // A fresh instrument with the same seed must reproduce the first 2400 frames bit for bit,
    // independent of the stored hash.
    auto again = make(make_spec("synth", {{"preset", c.preset}}), 42);
    again->note_on(note_at(1, 60));
    again->note_on(note_at(2, 67, 0.6f));
    EXPECT_EQ(testing::hash_of(render(*again, 2400)),
              testing::hash_of(testing::Stereo{
                  std::vector<float>(first.left.begin(), first.left.begin() + 2400),
                  std::vector<float>(first.right.begin(), first.right.begin() + 2400)}));
  }
}

// Voices rendered together, side by side in SIMD lanes, give each voice
// exactly what it gets rendered alone: more voices than lanes, a voice of
// another unison count among them (it cannot share their lanes), the sub
// oscillator, noise, drive and each filter type, over blocks that start
// between control ticks.
TEST(Synth, VoicesRenderedTogetherMatchEachRenderedAlone) {
  for (const char* filter : {"lowpass", "bandpass", "highpass"}) {
    auto inst = make(make_spec("synth", {{"preset", "pad"},
                                         {"sub.level", 0.4},
                                         {"noise.level", 0.1},
                                         {"drive", 0.5},
                                         {"glide", 0.05},
                                         {"filter.type", filter}}),
                     9);
    auto& p = poly_of<Synth>(*inst);
    const size_t unison = p.engine.params.index("unison");
    for (uint64_t id = 1; id <= 6; ++id) {
      // The unison parameter is read at note_on, so only voice 3 (slot 2) gets two copies and the
      // others five; a voice of another copy count cannot share lanes.
      inst->set_param(unison, id == 3 ? 2.0f : 5.0f);
      inst->note_on(note_at(id, 45.0f + 4.0f * static_cast<float>(id), 0.3f + 0.1f * static_cast<float>(id)));
      // 37 frames between notes is not a multiple of 16, so each voice's control ticks fall on
      // different samples.
      render(*inst, 37);
    }
    inst->note_off(2);
    inst->pitch_bend(4, -2.0f);
    std::vector<Voice> together, alone;
    for (size_t k = 0; k < 6; ++k) together.push_back(p.slots[k].voice);
    ASSERT_EQ(together[2].unison, 2u);
    // Both lists start from identical voice states; one goes through render_voices, the other
    // through render one voice at a time.
    alone = together;
    // Blocks of 1, 23 and 200 frames are shorter than, between, and much longer than a 16-sample
    // control period.
    for (const size_t frames : {size_t{1}, size_t{23}, size_t{200}}) {
      // Outputs are prefilled with 99, so a sample the lane render fails to write differs from the
      // single render.
      std::vector<std::vector<float>> out(12, std::vector<float>(frames, 99.0f));
      std::vector<Voice*> voices;
      std::vector<float*> lefts, rights;
      for (size_t k = 0; k < 6; ++k) {
        voices.push_back(&together[k]);
        lefts.push_back(out[2 * k].data());
        rights.push_back(out[2 * k + 1].data());
      }
      bool ok[6] = {};
      p.engine.render_voices(voices, lefts, rights, frames, ok);
      for (size_t k = 0; k < 6; ++k) {
        std::vector<float> left(frames), right(frames);
        // The per-voice flag from render_voices must equal the return of rendering that voice
        // alone.
        EXPECT_EQ(ok[k], p.engine.render(alone[k], left, right)) << filter << ", voice " << k;
        EXPECT_EQ(out[2 * k], left) << filter << ", voice " << k << ", " << frames;
        EXPECT_EQ(out[2 * k + 1], right) << filter << ", voice " << k << ", " << frames;
      }
    }
  }
}

// The wider lanes (eight with AVX2, sixteen with AVX-512, where the
// processor has them) give each voice exactly what it gets rendered alone:
// groups that fill the lanes, leave some empty or spill into a further
// group, every oscillator shape, control ticks of the voices on different
// samples, envelopes of the voices in different stages (some released),
// and blocks shorter and longer than a control period.
TEST(Synth, WideLanesMatchEachVoiceRenderedAlone) {
  using tonvel_dsp::core::SimdLevel;
  const tonvel_ir::music::ParamMap sounds[] = {
      {{"preset", "pad"}, {"sub.level", 0.4}, {"noise.level", 0.1}, {"drive", 0.5},
       {"filter.type", "bandpass"}},
      {{"osc1.wave", "triangle"}, {"osc2.wave", "pulse"}, {"unison", 3.0}, {"filter.type", "highpass"},
       {"mod.lfo_pulse_width", 0.3}, {"lfo.rate", 7.0}},
      {{"osc1.wave", "sine"}, {"osc2.wave", "square"}, {"glide", 0.05}, {"mod.lfo_pitch", 0.5}},
  };
  // Each wider level runs only where the processor supports it; otherwise it is skipped.
  for (const SimdLevel level : {SimdLevel::Avx2, SimdLevel::Avx512}) {
    if (!tonvel_dsp::core::simd_level_supported(level)) continue;
    for (const auto& sound : sounds) {
      // Against 8 and 16 lanes: 5 leaves lanes empty, 8 and 16 fill them, 9 and 19 spill into a
      // further group.
      for (const size_t count : {size_t{5}, size_t{8}, size_t{9}, size_t{16}, size_t{19}}) {
        auto inst = make(make_spec("synth", sound), 9, 48000.0f, 20);
        auto& p = poly_of<Synth>(*inst);
        for (uint64_t id = 1; id <= count; ++id) {
          const float step = static_cast<float>(id);
          inst->note_on(note_at(id, 40.0f + 2.0f * step, 0.2f + 0.04f * step));
          // A growing pause of 5 + id frames puts each voice's control ticks and envelope stage at
          // a different point.
          render(*inst, 5 + id);
        }
        inst->note_off(2);
        // Releasing two voices puts some envelopes in their release stage while the others are
        // held.
        inst->note_off(count - 1);
        // The level is forced after the notes are set up, so only the compared renders use the
        // wide lanes.
        p.engine.simd_level = level;
        std::vector<Voice> together, alone;
        for (size_t k = 0; k < count; ++k) together.push_back(p.slots[k].voice);
        alone = together;
        for (const size_t frames : {size_t{3}, size_t{16}, size_t{61}}) {
          std::vector<std::vector<float>> out(2 * count, std::vector<float>(frames, 99.0f));
          std::vector<Voice*> voices;
          std::vector<float*> lefts, rights;
          for (size_t k = 0; k < count; ++k) {
            voices.push_back(&together[k]);
            lefts.push_back(out[2 * k].data());
            rights.push_back(out[2 * k + 1].data());
          }
          // The flag array is sized at run time because the voice count varies; it starts all
          // false.
          std::unique_ptr<bool[]> ok(new bool[count]());
          p.engine.render_voices(voices, lefts, rights, frames, std::span(ok.get(), count));
          for (size_t k = 0; k < count; ++k) {
            std::vector<float> left(frames), right(frames);
            EXPECT_EQ(ok[k], p.engine.render(alone[k], left, right)) << count << " voices, voice " << k;
            EXPECT_EQ(out[2 * k], left) << count << " voices, voice " << k << ", " << frames;
            EXPECT_EQ(out[2 * k + 1], right) << count << " voices, voice " << k << ", " << frames;
          }
        }
      }
    }
  }
}

// Up to four voices with unison copies render with every copy in a lane of
// its own; seven voices rendered together get a voice per lane at every
// instruction-set level. Each voice of the seven, rendered in groups of one
// to four, gives the same bits over consecutive blocks: copy counts that fill
// four or eight lanes or leave some empty, the sub oscillator, noise,
// drive, each filter type, glide, pulse-width and pitch modulation, a bend,
// a released voice, and control ticks of the voices on different samples.
TEST(Synth, UnisonCopiesInLanesMatchAVoicePerLane) {
  using tonvel_dsp::core::SimdLevel;
  const tonvel_ir::music::ParamMap sounds[] = {
      {{"preset", "lead"}, {"sub.level", 0.4}, {"noise.level", 0.1}, {"drive", 0.5},
       {"filter.type", "bandpass"}},
      {{"osc1.wave", "triangle"}, {"osc2.wave", "pulse"}, {"filter.type", "highpass"},
       {"mod.lfo_pulse_width", 0.3}, {"lfo.rate", 7.0}, {"unison.spread", 1.0}},
      {{"osc1.wave", "sine"}, {"osc2.wave", "square"}, {"glide", 0.05}, {"mod.lfo_pitch", 0.5}},
  };
  constexpr size_t kVoices = 7;
  // Baseline is included here because the seven-voice reference must hold at every level.
  for (const SimdLevel level : {SimdLevel::Baseline, SimdLevel::Avx2, SimdLevel::Avx512}) {
    if (!tonvel_dsp::core::simd_level_supported(level)) continue;
    for (const auto& sound : sounds) {
      // Copy counts of 2 and 4 fill four or eight lanes across voices; 3 and 7 leave some empty.
      for (const double unison : {2.0, 3.0, 4.0, 7.0}) {
        auto params = sound;
        params["unison"] = unison;
        auto inst = make(make_spec("synth", params), 9);
        auto& p = poly_of<Synth>(*inst);
        for (uint64_t id = 1; id <= kVoices; ++id) {
          const float step = static_cast<float>(id);
          inst->note_on(note_at(id, 40.0f + 3.0f * step, 0.2f + 0.1f * step));
          render(*inst, 5 + id);
        }
        // A bend on voice 2 and a release of voice 4 put different pitch and envelope paths among
        // the seven.
        inst->pitch_bend(2, 1.5f);
        inst->note_off(4);
        p.engine.simd_level = level;
        std::vector<Voice> together, apart;
        for (size_t k = 0; k < kVoices; ++k) together.push_back(p.slots[k].voice);
        apart = together;
        for (const size_t frames : {size_t{3}, size_t{16}, size_t{61}}) {
          std::vector<std::vector<float>> want(2 * kVoices, std::vector<float>(frames, 99.0f));
          std::vector<std::vector<float>> got = want;
          std::vector<Voice*> all, each;
          std::vector<float*> want_lr, got_lr;
          for (size_t k = 0; k < kVoices; ++k) {
            all.push_back(&together[k]);
            each.push_back(&apart[k]);
          }
          for (auto& channel : want) want_lr.push_back(channel.data());
          for (auto& channel : got) got_lr.push_back(channel.data());
          // The lambdas pick the left or right pointer of voices first to first + count from the
          // interleaved channel list.
          const auto lefts = [](std::vector<float*>& lr, size_t first, size_t count) {
            std::vector<float*> out;
            for (size_t k = first; k < first + count; ++k) out.push_back(lr[2 * k]);
            return out;
          };
          const auto rights = [](std::vector<float*>& lr, size_t first, size_t count) {
            std::vector<float*> out;
            for (size_t k = first; k < first + count; ++k) out.push_back(lr[2 * k + 1]);
            return out;
          };
          bool want_ok[kVoices] = {}, got_ok[kVoices] = {};
          // The reference renders all seven voices in one call, a voice per lane.
          p.engine.render_voices(all, lefts(want_lr, 0, kVoices), rights(want_lr, 0, kVoices),
                                 frames, want_ok);
          // Groups of one to four voices, which may put their copies in lanes.
          const std::vector<size_t> groups = frames == 16 ? std::vector<size_t>{3, 4}
                                                          : std::vector<size_t>{2, 2, 2, 1};
          size_t first = 0;
          for (const size_t count : groups) {
            // Each group renders its slice of the copied voices into the matching slice of outputs
            // and flags, so results line up by voice index.
            p.engine.render_voices(std::span(each).subspan(first, count),
                                   lefts(got_lr, first, count), rights(got_lr, first, count),
                                   frames, std::span(got_ok + first, count));
            // The group sizes add up to seven, so every voice is rendered exactly once per block.
            first += count;
          }
          for (size_t k = 0; k < kVoices; ++k) {
            const auto where = ::testing::Message() << "level " << static_cast<int>(level)
                                                    << ", unison " << unison << ", voice " << k
                                                    << ", " << frames << " frames";
            EXPECT_EQ(got_ok[k], want_ok[k]) << where;
            EXPECT_EQ(got[2 * k], want[2 * k]) << where;
            EXPECT_EQ(got[2 * k + 1], want[2 * k + 1]) << where;
          }
        }
      }
    }
  }
}

TEST(Synth, AudioThreadCallsDoNotAllocate) {
  auto inst = make(make_spec("synth", {{"preset", "pad"}, {"noise.level", 0.2}, {"sub.level", 0.3}}));
  std::vector<float> l(64), r(64);
  // The scope opens after the instrument is built, so only audio-thread calls are counted.
  tonvel_testing::AllocationScope scope;
  for (uint64_t id = 1; id < 40; ++id) {
    inst->note_on(note_at(id, 40.0f + static_cast<float>(id)));
    // Parameter index 12 is changed on every block, so parameter updates go through the same check
    // as notes, bends and process.
    inst->set_param(12, 1000.0f + static_cast<float>(id));
    inst->pitch_bend(id, 0.3f);
    inst->process(l, r);
    // Each round releases the previous note while a new one starts, so voices keep being started
    // and freed.
    inst->note_off(id - 1);
  }
  EXPECT_EQ(scope.allocations(), 0u);
}

}  // namespace
}  // namespace tonvel_instruments::engines::synth
