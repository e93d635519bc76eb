/*
 * Tests the FM engine both by its rendered samples and by its voice state. Hashes of renders
 * compare parameter variants. Exact samples verify a lone operator against a sine. poly_of<Fm>
 * exposes the slots, each voice's phase and increment per operator, the master envelope and the
 * engine's own render. Golden hashes pin each preset and each of the six routings, so any change
 * to the per-sample arithmetic shows up there.
 */
#include "engines/fm.hpp"

#include <gtest/gtest.h>

#include <cmath>

#include "tonvel_testing/alloc_counter.hpp"
#include "render_util.hpp"

namespace tonvel_instruments::engines::fm {
namespace {

using instrument::NoteOn;
using testing::hash_of;
using testing::make;
using testing::make_spec;
using testing::poly_of;
using testing::render;
using tonvel_ir::music::ParamMap;

// Pitch stays at 60 while freq varies, so only frequency-driven behavior differs between notes.
NoteOn note(uint64_t id, float freq, float velocity = 0.8f) {
  return NoteOn{.id = id, .pitch = 60.0f, .freq = freq, .velocity = velocity};
}

// Hashes 2048 frames of one note. Equal hashes mean bit-identical output, which is how parameter
// values are compared.
uint64_t render_hash(ParamMap params, float freq = 220.0f) {
  auto inst = make(make_spec("fm", std::move(params)));
  inst->note_on(note(1, freq));
  return hash_of(render(*inst, 2048));
}

// 2.5 must render like 3 and not like 2, and 5.4 like 5. The set must then hold six distinct
// hashes for algorithms 1 to 6.
TEST(Fm, AlgorithmIsRoundedHalfAwayFromZero) {
  EXPECT_EQ(render_hash({{"algorithm", 2.5}}), render_hash({{"algorithm", 3.0}}));
  EXPECT_NE(render_hash({{"algorithm", 2.5}}), render_hash({{"algorithm", 2.0}}));
  EXPECT_EQ(render_hash({{"algorithm", 5.4}}), render_hash({{"algorithm", 5.0}}));
  // Every routing sounds different from every other one.
  std::set<uint64_t> hashes;
  for (double a = 1; a <= 6; ++a) hashes.insert(render_hash({{"algorithm", a}}));
  EXPECT_EQ(hashes.size(), 6u);
}

// Additive routing with only operator 4 sounding: with no feedback it is a
// plain sine at its own phase, scaled by the output gain.
TEST(Fm, OperatorFourWithoutFeedbackIsASine) {
  auto inst = make(make_spec("fm", {{"algorithm", 6.0}, {"op1.level", 0.0}, {"op2.level", 0.0},
                                    {"op3.level", 0.0}, {"op4.level", 1.0}, {"op4.ratio", 1.0},
                                    {"op4.attack", 0.0}, {"op4.sustain", 1.0},
                                    {"envelope.attack", 0.0}}));
  inst->note_on(note(1, 480.0f, 1.0f));
  const auto out = render(*inst, 200);
  // Expected amplitude is 0.3 at full level and velocity. Each sample advances 480/48000 = 0.01
  // cycles, so sample i is sin(2π·0.01·i).
  const float gain = 1.0f * 0.3f / 1.0f;
  for (size_t i = 1; i < 200; ++i) {
    const float expected = gain * std::sin(6.2831855f * 0.01f * static_cast<float>(i));
    ASSERT_NEAR(out.left[i], expected, 2e-5f) << i;
    ASSERT_EQ(out.left[i], out.right[i]);
  }
}

// Operator 4 at 22400 Hz is above the limit, so its increment is zeroed and its phase stays 0.
// Operator 1 at 700 Hz keeps advancing.
TEST(Fm, OperatorsAtOrAboveTheLimitKeepTheirPhase) {
  auto inst = make(make_spec("fm", {{"op4.ratio", 32.0}}));
  auto& p = poly_of<Fm>(*inst);
  // 700 Hz × 32 = 22400 Hz ≥ 0.45 × 48000 = 21600 Hz.
  inst->note_on(note(1, 700.0f));
  render(*inst, 500);
  const Voice& v = p.slots[0].voice;
  EXPECT_EQ(v.increment[3], 0.0f);
  EXPECT_EQ(v.phase[3], 0.0f);
  EXPECT_GT(v.phase[0], 0.0f);
}

// After one frame, operator 1's phase is 0.02 instead of the unbent 480/48000 = 0.01, so a bend of
// 12 doubles each operator's advance.
TEST(Fm, BendScalesEveryOperatorsAdvance) {
  auto inst = make(make_spec("fm"));
  auto& p = poly_of<Fm>(*inst);
  inst->note_on(note(1, 480.0f));
  inst->pitch_bend(1, 12.0f);
  render(*inst, 1);
  EXPECT_FLOAT_EQ(p.slots[0].voice.phase[0], 0.02f);
}

// With algorithm 1 the voice is freed once operator 1 has decayed, well within 48000 frames, even
// though its master envelope is not idle. The frame cap stops the loop if the voice never ends.
TEST(Fm, SingleCarrierEndsWhenOperatorOneHasDecayed) {
  auto inst = make(make_spec("fm", {{"algorithm", 1.0}, {"op1.decay", 0.05}, {"op1.sustain", 0.0}}));
  auto& p = poly_of<Fm>(*inst);
  inst->note_on(note(1, 220.0f));
  render(*inst, 64);
  EXPECT_EQ(inst->active_voices(), 1u);
  size_t frames = 64;
  while (inst->active_voices() > 0 && frames < 48000) {
    render(*inst, 64);
    frames += 64;
  }
  EXPECT_LT(frames, 48000u);
  EXPECT_FALSE(p.slots[0].voice.master.idle()) << "the master envelope still sustains";

  // Two carriers: only the master envelope decides; the silent voice is
  // freed by the manager after its silence hold instead.
  auto two = make(make_spec("fm", {{"algorithm", 4.0}, {"op1.decay", 0.05}, {"op3.decay", 0.05}}));
  two->note_on(note(1, 220.0f));
  auto& q = poly_of<Fm>(*two);
  std::span<float> none;
  render(*two, 64 * 40);
  // Rendering the voice directly with empty spans after 2560 frames still returns true, so the
  // engine itself keeps the voice going.
  EXPECT_TRUE(q.engine.render(q.slots[0].voice, none, none));
  render(*two, 48000);
  EXPECT_EQ(two->active_voices(), 0u) << "silent fm voices are freed even while held";
}

// Both notes use default settings except velocity_to_index. With ratio (0.8·0.25 + 0.2)/1 = 0.4,
// each soft sample must equal 0.4 times the hard one.
TEST(Fm, VelocityToIndexZeroKeepsFullDepth) {
  // With no velocity dependence the timbre is the same at every velocity;
  // only the level changes, by the output gain (0.8·v + 0.2).
  auto soft = make(make_spec("fm", {{"velocity_to_index", 0.0}}));
  auto hard = make(make_spec("fm", {{"velocity_to_index", 0.0}}));
  soft->note_on(note(1, 220.0f, 0.25f));
  hard->note_on(note(1, 220.0f, 1.0f));
  const auto a = render(*soft, 512);
  const auto b = render(*hard, 512);
  const float ratio = (0.8f * 0.25f + 0.2f) / 1.0f;
  for (size_t i = 0; i < 512; ++i) ASSERT_NEAR(a.left[i], b.left[i] * ratio, 1e-6f);
  auto depth = make(make_spec("fm", {{"velocity_to_index", 1.0}}));
  depth->note_on(note(1, 220.0f, 0.25f));
  const auto c = render(*depth, 512);
  // With velocity_to_index 1, the soft note's sample 300 departs from the scaled loud note by more
  // than 1e-4, showing the timbre changed.
  EXPECT_GT(std::fabs(c.left[300] - b.left[300] * ratio), 1e-4f);
}

TEST(Fm, GoldenRenders) {
  struct Case {
    const char* preset;
    uint64_t hash;
  };
  for (const Case c : {Case{"epiano", 0x34800ebe17cee8c5ull}, Case{"bell", 0x7ffeb33c160974f5ull},
                       Case{"brass", 0x1df034cc4f359a5ull}}) {
    // Seed 3 and feedback 0.3 with two notes. On failure the hash is printed in hex so it can be
    // compared with the constant.
    auto inst = make(make_spec("fm", {{"preset", c.preset}, {"feedback", 0.3}}), 3);
    inst->note_on(note(1, 261.6f));
    inst->note_on(note(2, 392.0f, 0.5f));
    auto out = render(*inst, 3000);
    EXPECT_EQ(hash_of(out), c.hash) << c.preset << " 0x" << std::hex << hash_of(out);
  }
}

// Each of the six routings, with feedback, two voices and a release,
// renders its golden samples: the routing is chosen once per block, and
// every routing must still do the operations of the per-sample choice.
TEST(Fm, EveryRoutingRendersItsGolden) {
  // Indexed by algorithm − 1.
  const uint64_t hashes[] = {0x89d00c412cceff6dull, 0x6f4e0ed4a85c1215ull, 0xfba7f66598a1e999ull,
                             0xacf97dcd331c8a05ull, 0xf547b392ee4e5ff1ull, 0xbce405cab62f919dull};
  for (int a = 1; a <= 6; ++a) {
    auto inst = make(make_spec("fm", {{"algorithm", static_cast<double>(a)}, {"feedback", 0.4},
                                      {"op2.level", 0.7}, {"op3.level", 0.5}, {"op4.level", 0.6}}),
                     11);
    inst->note_on(note(1, 220.0f));
    inst->note_on(note(2, 331.0f, 0.4f));
    auto out = render(*inst, 1500);
    // Releasing note 1 partway through takes every routing through the release path.
    inst->note_off(1);
    const auto rest = render(*inst, 1000);
    out.left.insert(out.left.end(), rest.left.begin(), rest.left.end());
    out.right.insert(out.right.end(), rest.right.begin(), rest.right.end());
    EXPECT_EQ(hash_of(out), hashes[a - 1]) << "algorithm " << a << " 0x" << std::hex << hash_of(out);
  }
}

// Bell preset, 39 notes rising to 3900 Hz, each with a parameter change and one 64-frame block.
// The first note_off(0) names an id that was never started.
TEST(Fm, AudioThreadCallsDoNotAllocate) {
  auto inst = make(make_spec("fm", {{"preset", "bell"}}));
  std::vector<float> l(64), r(64);
  tonvel_testing::AllocationScope scope;
  for (uint64_t id = 1; id < 40; ++id) {
    inst->note_on(note(id, 100.0f * static_cast<float>(id)));
    inst->set_param(1, 0.5f);
    inst->process(l, r);
    inst->note_off(id - 1);
  }
  EXPECT_EQ(scope.allocations(), 0u);
}

}  // namespace
}  // namespace tonvel_instruments::engines::fm
