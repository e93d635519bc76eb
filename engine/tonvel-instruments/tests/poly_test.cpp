// The voice manager driven by a test engine whose voices output a constant
// (the note's pitch times its bend), so that every sample shows which notes
// sound and how loud.

#include "poly.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <limits>
#include <vector>

#include "tonvel_testing/alloc_counter.hpp"

namespace tonvel_instruments::poly {
namespace {

// A voice holds its note's pitch as value and its bend as ratio, so each sample is pitch × ratio
// until the release runs out.
struct TestEngine {
  struct Voice {
    float value = 0.0f;
    float ratio = 1.0f;
    uint64_t seed = 0;
    bool released = false;
    // Samples a released voice goes on sounding before it reports its end.
    uint32_t tail = 0;
  };

  // Two parameters with values 0.5 and 0.25; the set_param test expects every rejected call to
  // leave them unchanged.
  params::Resolved params{{0.5f, 0.25f}, {0, 0}, {"a", "b"}};
  // 2^30 samples is over six hours at 48 kHz, so released voices keep sounding in these tests
  // unless a test lowers this value.
  uint32_t release_samples = 1u << 30;
  bool frees_silent = true;
  // Count render and reset calls so the tests can check them.
  int renders = 0;
  int resets = 0;
  float rate = 0.0f;

  void prepare(float r) { rate = r; }
  Voice make_voice(float) { return Voice{}; }
  // start rebuilds the whole voice, so a reused or stolen slot drops its old bend ratio, release
  // flag and tail count.
  void start(Voice& v, const NoteOn& note, uint64_t seed) {
    v = Voice{.value = note.pitch, .ratio = 1.0f, .seed = seed, .released = false, .tail = 0};
  }
  // Returns false once a released voice has played release_samples samples: with 10, samples 0..9
  // give the value, sample 10 gives 0 and render reports the end.
  bool render(Voice& v, std::span<float> l, std::span<float> r) {
    ++renders;
    for (size_t i = 0; i < l.size(); ++i) {
      float x = v.value * v.ratio;
      // The check comes before the increment, so exactly release_samples samples sound after
      // release.
      if (v.released) x = v.tail < release_samples ? x : 0.0f;
      if (v.released) ++v.tail;
      l[i] = x;
      r[i] = x;
    }
    return !v.released || v.tail < release_samples;
  }
  void release(Voice& v) { v.released = true; }
  void bend(Voice& v, float ratio) { v.ratio = ratio; }
  void reset() { ++resets; }
  float tail_seconds() const { return 0.0f; }
  bool frees_silent_voices() const { return frees_silent; }
};

using TestPoly = Poly<TestEngine>;

NoteOn note(uint64_t id, float pitch) { return NoteOn{.id = id, .pitch = pitch}; }

// Returns only the left channel, since TestEngine writes the same value to both.
std::vector<float> run(TestPoly& p, size_t frames) {
  std::vector<float> l(frames, 0.0f), r(frames, 0.0f);
  p.process(l, r);
  return l;
}

TEST(Poly, NoteSeedIsTheRotatedGoldenRatioProduct) {
  // The base seed is the 64-bit golden-ratio constant rotated right by 47 bits; the check after
  // next shows the first argument XORed into it.
  EXPECT_EQ(note_seed(0, 1), 0xf372fe94f82b3c6eull);
  EXPECT_EQ(note_seed(0, 1), std::rotr(0x9E3779B97F4A7C15ull, 47));
  EXPECT_EQ(note_seed(5, 1), 0xf372fe94f82b3c6eull ^ 5u);
  TestPoly p(TestEngine{}, 0);
  p.prepare(48000.0f, 64, 2);
  // Both notes use id 1 on a poly built with 0, so both slots get note_seed(0, 1): the seed does
  // not depend on the slot.
  p.note_on(note(1, 60));
  p.note_on(note(1, 62));
  EXPECT_EQ(p.slots[0].voice.seed, 0xf372fe94f82b3c6eull);
  EXPECT_EQ(p.slots[1].voice.seed, 0xf372fe94f82b3c6eull);
}

TEST(Poly, PrepareBuildsAtLeastOneSlotAndOneSampleSubBlocks) {
  TestPoly p(TestEngine{}, 0);
  // A zero block size and zero voices still give one slot and one-sample mix buffers.
  p.prepare(48000.0f, 0, 0);
  ASSERT_EQ(p.slots.size(), 1u);
  EXPECT_EQ(p.mix_left.size(), 1u);
  // The steal fade takes 240 steps, 5 ms at 48 kHz, and the silence hold is 2400 samples, 50 ms.
  EXPECT_FLOAT_EQ(p.steal_step, 1.0f / 240.0f);
  EXPECT_EQ(p.silence_hold, 2400u);
  EXPECT_EQ(p.engine.rate, 48000.0f);
  p.note_on(note(1, 1));
  auto out = run(p, 10);
  // With one-sample sub-blocks, ten frames need ten render calls.
  EXPECT_EQ(p.engine.renders, 10);
  for (float x : out) EXPECT_EQ(x, 1.0f);
}

TEST(Poly, NothingSoundsBeforePrepare) {
  TestPoly p(TestEngine{}, 0);
  p.note_on(note(1, 1));
  std::vector<float> l(16, 0.5f), r(16, 0.5f);
  // Before prepare there are no slots, so process leaves the caller's buffers as they were and
  // renders nothing.
  p.process(l, r);
  for (float x : l) EXPECT_EQ(x, 0.5f);
  EXPECT_EQ(p.active_voices(), 0u);
  EXPECT_EQ(p.engine.renders, 0);
}

TEST(Poly, ProcessAddsTheShorterBufferLength) {
  TestPoly p(TestEngine{}, 0);
  p.prepare(48000.0f, 64, 1);
  p.note_on(note(1, 1));
  std::vector<float> l(100, 0.5f), r(80, 0.25f);
  // The mix is added to what the buffers already hold, over the shorter length of 80: 0.5 + 1 and
  // 0.25 + 1.
  p.process(l, r);
  for (size_t i = 0; i < 80; ++i) {
    EXPECT_EQ(l[i], 1.5f);
    EXPECT_EQ(r[i], 1.25f);
  }
  // Left samples past the end of the right buffer stay untouched.
  for (size_t i = 80; i < 100; ++i) EXPECT_EQ(l[i], 0.5f);
}

// With two notes held, a third note fades out the older one; the new note is
// first heard on the sample after the fade has reached zero. 240 steps of
// 1/240 in 32 bits leave a tiny rest, removed by one more sample.
TEST(Poly, StolenNoteStartsAfterTheFade) {
  struct Case {
    float rate;
    size_t expected;
  };
  for (const Case c : {Case{48000.0f, 241}, Case{44100.0f, 221}}) {
    TestPoly p(TestEngine{}, 0);
    p.prepare(c.rate, 64, 2);
    p.note_on(note(1, 0.5f));
    // Two notes fill both slots, so the third note has to steal one.
    p.note_on(note(2, 1));
    run(p, 64);
    p.note_on(note(3, 2));
    EXPECT_EQ(p.slots[0].state, SlotState::Stolen);
    auto out = run(p, 1024);
    size_t first = 0;
    while (first < out.size() && out[first] < 2.5f) ++first;
    ASSERT_EQ(first, c.expected) << c.rate;
    // The first sample still has almost all of the fading 0.5 plus note 2's 1.
    EXPECT_GT(out[0], 1.49f);
    EXPECT_EQ(out[first - 1], 1.0f) << "the old note is silent on the last fade sample";
    // Note 3's 2 plus note 2's 1.
    EXPECT_EQ(out[first], 3.0f);
    EXPECT_EQ(p.slots[0].state, SlotState::Active);
    EXPECT_EQ(p.slots[0].id, 3u);
    // Age counts note starts, so the third note has age 3.
    EXPECT_EQ(p.slots[0].age, 3u);
  }
}

TEST(Poly, StealsTheQuietestReleasedTailThenTheOlder) {
  TestPoly p(TestEngine{}, 0);
  p.prepare(48000.0f, 64, 3);
  // Their constant outputs give the three released slots levels of 3, 1 and 2 after the run.
  p.note_on(note(1, 3));
  p.note_on(note(2, 1));
  p.note_on(note(3, 2));
  for (uint64_t id : {1, 2, 3}) p.note_off(id);
  run(p, 64);
  p.note_on(note(4, 9));
  EXPECT_EQ(p.slots[1].state, SlotState::Stolen) << "level 1 is the quietest";
  EXPECT_EQ(p.slots[1].pending->id, 4u);

  TestPoly q(TestEngine{}, 0);
  q.prepare(48000.0f, 64, 3);
  q.note_on(note(1, 5));
  q.note_on(note(2, 1));
  q.note_on(note(3, 1));
  // Levels are 5, 1 and 1, so slots 1 and 2 tie; slot 1 is taken because note 2 started first,
  // even though it was released last.
  for (uint64_t id : {3, 2, 1}) q.note_off(id);
  run(q, 64);
  q.note_on(note(4, 9));
  EXPECT_EQ(q.slots[1].state, SlotState::Stolen) << "equal levels: the older note";
  EXPECT_EQ(q.slots[2].state, SlotState::Released);
}

// A voice that plays a fixed stretch of samples, its own on each channel.
struct PatternEngine : TestEngine {
  std::vector<float> left, right;
  // Ignores the voice, repeats the two patterns across the block and never reports an end.
  bool render(Voice&, std::span<float> l, std::span<float> r) {
    for (size_t i = 0; i < l.size(); ++i) {
      l[i] = left[i % left.size()];
      r[i] = right[i % right.size()];
    }
    return true;
  }
};

// A slot's level is the largest magnitude of its sub-block on either
// channel, wherever in the block it falls (blocks of whole vectors of four
// or eight and with a remainder), and a NaN sample is passed over; the
// sample goes into the mix.
TEST(Poly, SlotLevelIsTheLargestMagnitudeAnywhereAndSkipsNan) {
  const float nan = std::numeric_limits<float>::quiet_NaN();
  for (const bool avx2 : {false, true}) {
    // Runs the scalar mix and, where the CPU supports AVX2, the vector mix.
    if (avx2 && !tonvel_dsp::core::simd_level_supported(tonvel_dsp::core::SimdLevel::Avx2)) continue;
    for (const size_t len : {size_t{3}, size_t{8}, size_t{11}, size_t{19}}) {
      for (size_t at = 0; at < len; ++at) {
        for (const bool on_right : {false, true}) {
          Poly<PatternEngine> p(PatternEngine{}, 0);
          p.mix_avx2 = avx2;
          // The block size equals the pattern length, so the whole pattern falls in one sub-block.
          p.prepare(48000.0f, len, 1);
          p.engine.left.assign(len, 0.25f);
          p.engine.right.assign(len, -0.5f);
          (on_right ? p.engine.right : p.engine.left)[at] = -3.0f;
          (on_right ? p.engine.left : p.engine.right)[(at + 1) % len] = nan;
          p.note_on(note(1, 60));
          std::vector<float> l(len), r(len);
          p.process(l, r);
          // |−3| beats 0.25, 0.5 and the NaN.
          EXPECT_EQ(p.slots[0].level, 3.0f) << len << " samples, peak at " << at;
          // The peak sample reaches the output on its own channel, while the left output there
          // stays 0.25 when the peak is on the right.
          EXPECT_EQ(l[at], on_right ? 0.25f : -3.0f) << len << " samples, avx2 " << avx2;
        }
      }
    }
  }
}

// A non-finite sample on either channel keeps that sample out of both
// outputs; the samples around it, before and after and in the same group
// of four, are still added, clamped, and the instrument is then reset.
TEST(Poly, NonFiniteMixSampleIsSkippedAndTheRestAdded) {
  const float inf = std::numeric_limits<float>::infinity();
  const float nan = std::numeric_limits<float>::quiet_NaN();
  constexpr size_t kLen = 11;
  for (const size_t at : {size_t{0}, size_t{3}, size_t{5}, size_t{9}}) {
    for (const float bad : {nan, inf, -inf}) {
      Poly<PatternEngine> p(PatternEngine{}, 0);
      p.prepare(48000.0f, kLen, 1);
      p.engine.left = {0.5f, -7.0f, 1.0f, 2.0f, 6.0f, -0.25f, 3.0f, 0.0f, -1.0f, 5.0f, 0.75f};
      p.engine.right = p.engine.left;
      // The right channel is the negated pattern, so clamping is checked in both directions.
      for (float& x : p.engine.right) x = -x;
      const std::vector<float> plain = p.engine.left;
      (at % 2 == 0 ? p.engine.left : p.engine.right)[at] = bad;
      p.note_on(note(1, 60));
      std::vector<float> l(kLen, 1.0f), r(kLen, 1.0f);
      p.process(l, r);
      for (size_t i = 0; i < kLen; ++i) {
        // Each mix sample is clamped to ±4 before it is added to the 1.0 already in the buffer: at
        // sample 1, −7 gives l = 1 − 4 = −3 and r = 1 + 4 = 5.
        const float want = i == at ? 0.0f : std::clamp(plain[i], -4.0f, 4.0f);
        EXPECT_EQ(l[i], 1.0f + want) << "bad sample at " << at << ", sample " << i;
        EXPECT_EQ(r[i], 1.0f - want) << "bad sample at " << at << ", sample " << i;
      }
      // The bad sample resets the engine exactly once.
      EXPECT_EQ(p.engine.resets, 1);
    }
  }
}

TEST(Poly, AllStolenReplacesThePendingNoteOfTheOldest) {
  TestPoly p(TestEngine{}, 0);
  p.prepare(48000.0f, 64, 2);
  p.note_on(note(1, 1));
  p.note_on(note(2, 2));
  p.note_on(note(3, 3));  // steals slot 0
  p.note_on(note(4, 4));  // steals slot 1
  // Both slots are already fading, so note 5 replaces the pending note of slot 0, the earlier
  // steal, and note 3 never sounds.
  p.note_on(note(5, 5));  // replaces the pending note of slot 0
  EXPECT_EQ(p.slots[0].pending->id, 5u);
  EXPECT_EQ(p.slots[1].pending->id, 4u);
  run(p, 512);
  EXPECT_EQ(p.slots[0].id, 5u);
  EXPECT_EQ(p.slots[1].id, 4u);
}

TEST(Poly, NoteOffForAPendingNoteStartsAndReleasesIt) {
  for (bool pedal : {false, true}) {
    TestPoly p(TestEngine{}, 0);
    p.prepare(48000.0f, 64, 1);
    p.note_on(note(1, 1));
    // The pedal goes down before note 2 starts, so in the pedal pass note 2's early note-off
    // leaves it held.
    p.sustain(pedal);
    p.note_on(note(2, 2));
    // Note 2 is still waiting for slot 0's fade, so its note-off is stored and applied when the
    // note starts.
    p.note_off(2);
    EXPECT_TRUE(p.slots[0].release_pending);
    run(p, 512);
    EXPECT_EQ(p.slots[0].id, 2u);
    if (pedal) {
      EXPECT_EQ(p.slots[0].state, SlotState::Active);
      EXPECT_TRUE(p.slots[0].held);
      // Lifting the pedal releases the held note.
      p.sustain(false);
    }
    EXPECT_EQ(p.slots[0].state, SlotState::Released);
    EXPECT_TRUE(p.slots[0].voice.released);
  }
}

TEST(Poly, PedalReleasesExactlyTheLiftedKeys) {
  TestPoly p(TestEngine{}, 0);
  p.prepare(48000.0f, 64, 3);
  // The pedal goes down first, so all three notes are under it.
  p.sustain(true);
  p.note_on(note(1, 1));
  p.note_on(note(2, 2));
  p.note_on(note(3, 3));
  p.note_off(1);
  p.note_off(3);
  run(p, 64);
  for (const auto& s : p.slots) EXPECT_EQ(s.state, SlotState::Active);
  EXPECT_FALSE(p.slots[0].voice.released);
  p.sustain(false);
  // Only keys 1 and 3, which were let go, are released; key 2 is still down.
  EXPECT_EQ(p.slots[0].state, SlotState::Released);
  EXPECT_EQ(p.slots[1].state, SlotState::Active);
  EXPECT_EQ(p.slots[2].state, SlotState::Released);
  EXPECT_FALSE(p.slots[0].held);
  EXPECT_FALSE(p.slots[1].voice.released);
}

TEST(Poly, PitchBendIsAnAbsoluteRatioAndSkipsPendingNotes) {
  TestPoly p(TestEngine{}, 0);
  p.prepare(48000.0f, 64, 2);
  p.note_on(note(1, 10));
  p.note_on(note(2, 10));
  p.pitch_bend(1, 12.0f);
  // A bend of n semitones sets the ratio to 2^(n/12): 12 gives 2 and −12 gives 0.5, which replaces
  // the previous ratio instead of multiplying it.
  EXPECT_EQ(p.slots[0].voice.ratio, 2.0f);
  p.pitch_bend(1, -12.0f);
  EXPECT_EQ(p.slots[0].voice.ratio, 0.5f);
  EXPECT_EQ(p.slots[1].voice.ratio, 1.0f);
  p.note_on(note(3, 10));  // steals slot 0
  // Note 3 is pending and note 1 is fading out, so neither bend reaches slot 0's voice.
  p.pitch_bend(3, 12.0f);
  p.pitch_bend(1, 12.0f);  // the stolen slot's old note is not bent either
  EXPECT_EQ(p.slots[0].voice.ratio, 0.5f);
  run(p, 512);
  // Once note 3 starts, start resets the ratio to 1.
  EXPECT_EQ(p.slots[0].voice.ratio, 1.0f);
}

TEST(Poly, SetParamIgnoresNonFiniteValuesAndUnknownIndices) {
  TestPoly p(TestEngine{}, 0);
  // Only indices 0 and 1 exist; non-finite values and index 2 are ignored.
  p.set_param(0, std::numeric_limits<float>::quiet_NaN());
  p.set_param(1, std::numeric_limits<float>::infinity());
  p.set_param(1, -std::numeric_limits<float>::infinity());
  p.set_param(2, 7.0f);
  EXPECT_EQ(p.engine.params.values, (std::vector<float>{0.5f, 0.25f}));
  p.set_param(1, 7.0f);
  EXPECT_EQ(p.engine.params.values, (std::vector<float>{0.5f, 7.0f}));
}

TEST(Poly, InfiniteVoiceIsFreedAndNanResetsTheInstrument) {
  const float inf = std::numeric_limits<float>::infinity();
  {
    TestPoly p(TestEngine{}, 0);
    p.prepare(48000.0f, 64, 2);
    // The infinite voice makes the mix infinite, so the instrument is reset: the finite note 2 is
    // dropped as well and nothing is output.
    p.note_on(note(1, inf));
    p.note_on(note(2, 1));
    auto out = run(p, 64);
    EXPECT_EQ(p.slots[0].state, SlotState::Free);
    EXPECT_EQ(p.slots[1].state, SlotState::Free) << "the infinite mix resets everything";
    EXPECT_EQ(p.engine.resets, 1);
    for (float x : out) EXPECT_EQ(x, 0.0f);
  }
  {
    TestPoly p(TestEngine{}, 0);
    p.prepare(48000.0f, 64, 2);
    // With the pedal down, the reset caused by the NaN note also lifts the pedal.
    p.sustain(true);
    p.note_on(note(1, std::numeric_limits<float>::quiet_NaN()));
    p.note_on(note(2, 1));
    auto out = run(p, 128);
    EXPECT_EQ(p.active_voices(), 0u);
    EXPECT_FALSE(p.sustain_down);
    EXPECT_EQ(p.engine.resets, 1);
    for (float x : out) EXPECT_EQ(x, 0.0f);
    p.note_on(note(3, 2));
    out = run(p, 64);
    // After the reset, a new note plays normally.
    for (float x : out) EXPECT_EQ(x, 2.0f);
  }
}

TEST(Poly, MixIsClampedToFour) {
  TestPoly p(TestEngine{}, 0);
  p.prepare(48000.0f, 64, 2);
  p.note_on(note(1, 3));
  p.note_on(note(2, 3));
  // Two voices of 3 sum to 6, which is clamped to 4.
  EXPECT_EQ(run(p, 8)[7], 4.0f);
  p.reset();
  p.note_on(note(3, -9));
  // −9 is clamped to −4.
  EXPECT_EQ(run(p, 8)[0], -4.0f);
}

TEST(Poly, SilentVoicesAreFreedOnlyWhereTheEngineSaysSo) {
  for (bool frees : {false, true}) {
    TestEngine e;
    e.frees_silent = frees;
    TestPoly p(e, 0);
    p.prepare(48000.0f, 64, 2);
    // Pitch 0 gives a voice that outputs only zeros.
    p.note_on(note(1, 0));
    // 2336 + 64 = 2400 samples is the silence hold; one block short of it, the voice still counts
    // as active.
    run(p, 2400 - 64);
    EXPECT_EQ(p.active_voices(), 1u);
    run(p, 64);
    EXPECT_EQ(p.active_voices(), frees ? 0u : 1u);
    // A released voice is freed once quiet, whatever the engine says.
    p.note_on(note(2, 0));
    p.note_off(2);
    run(p, 2400);
    // A released silent voice is freed after the same hold either way; without freeing, the 1 that
    // remains is the first, still held voice.
    EXPECT_EQ(p.active_voices(), frees ? 0u : 1u);
  }
}

TEST(Poly, ReleasedVoiceIsFreedWhenRenderReportsItsEnd) {
  TestEngine e;
  // A released voice ends after 10 samples.
  e.release_samples = 10;
  TestPoly p(e, 0);
  p.prepare(48000.0f, 64, 1);
  p.note_on(note(1, 1));
  run(p, 64);
  p.note_off(1);
  auto out = run(p, 64);
  EXPECT_EQ(p.active_voices(), 0u);
  // Sample 9 is the last that sounds, and render reports the end at once, so the slot is free
  // within the same block.
  EXPECT_EQ(out[9], 1.0f);
  EXPECT_EQ(out[10], 0.0f);
}

TEST(Poly, AllNotesOffAndReset) {
  TestPoly p(TestEngine{}, 0);
  p.prepare(48000.0f, 64, 2);
  p.sustain(true);
  p.note_on(note(1, 1));
  p.note_on(note(2, 2));
  p.note_off(1);
  p.note_on(note(3, 3));  // steals slot 0
  // all_notes_off lifts the pedal, drops slot 0's pending note 3 so that the slot only finishes
  // its fade, and releases note 2.
  p.all_notes_off();
  EXPECT_FALSE(p.sustain_down);
  EXPECT_EQ(p.slots[0].state, SlotState::Stolen);
  EXPECT_FALSE(p.slots[0].pending.has_value());
  EXPECT_EQ(p.slots[1].state, SlotState::Released);
  run(p, 512);
  // With nothing pending, the finished fade leaves slot 0 free.
  EXPECT_EQ(p.slots[0].state, SlotState::Free);
  p.note_on(note(4, 4));
  // reset clears every slot and resets the engine once, so the output after it is silent.
  p.reset();
  EXPECT_EQ(p.active_voices(), 0u);
  EXPECT_EQ(p.engine.resets, 1);
  for (float x : run(p, 64)) EXPECT_EQ(x, 0.0f);
}

// An engine with a post hook: it sees the summed mix of each sub-block and
// the pedal, before the clamp and the non-finite check.
struct PostEngine : TestEngine {
  bool last_pedal = false;
  size_t post_samples = 0;
  // Multiplies the left channel by 10 and negates the right, so the tests can tell that the output
  // passed through post.
  void post(std::span<float> l, std::span<float> r, bool pedal) {
    last_pedal = pedal;
    post_samples += l.size();
    for (size_t i = 0; i < l.size(); ++i) {
      l[i] *= 10.0f;
      r[i] = -r[i];
    }
  }
  float tail_seconds() const { return 2.5f; }
};

TEST(Poly, PostHookProcessesTheMix) {
  static_assert(HasPost<PostEngine>);
  static_assert(!HasPost<TestEngine>);
  Poly<PostEngine> p(PostEngine{}, 0);
  // With 32-sample sub-blocks, 100 frames run as 32, 32, 32 and 4, and post sees all 100.
  p.prepare(48000.0f, 32, 2);
  p.sustain(true);
  p.note_on(note(1, 0.25f));
  std::vector<float> l(100, 0.0f), r(100, 0.0f);
  p.process(l, r);
  // 0.25 × 10 = 2.5 on the left and −0.25 on the right: post runs once on the mix.
  EXPECT_EQ(l[99], 2.5f);
  EXPECT_EQ(r[99], -0.25f);
  EXPECT_EQ(p.engine.post_samples, 100u);
  EXPECT_TRUE(p.engine.last_pedal);
  p.note_on(note(2, 0.5f));
  p.process(l, r);
  // The second process adds to the 2.5 already in l: two voices give 0.75 × 10 = 7.5, clamped to
  // 4.
  EXPECT_EQ(l[0], 2.5f + 4.0f) << "10 × 0.75 clamped to 4 after the hook";
  EXPECT_EQ(p.tail_seconds(), 2.5f);
}

TEST(Poly, AudioThreadCallsDoNotAllocate) {
  // The poly is built with 7 and prepared before the scope opens, so only the audio-thread calls
  // inside the scope are counted.
  TestPoly p(TestEngine{}, 7);
  p.prepare(48000.0f, 64, 4);
  std::vector<float> l(256), r(256);
  tonvel_testing::AllocationScope scope;
  // Cycles notes, bends, parameter changes, pedal changes and note-offs through four voices, so
  // the steal and release paths run as well.
  for (uint64_t id = 1; id < 20; ++id) {
    p.note_on(note(id, 0.01f * static_cast<float>(id)));
    p.pitch_bend(id, 0.5f);
    p.set_param(0, 1.0f);
    p.sustain(id % 3 == 0);
    p.process(l, r);
    p.note_off(id - 1);
  }
  p.all_notes_off();
  p.reset();
  EXPECT_EQ(scope.allocations(), 0u);
}

}  // namespace
}  // namespace tonvel_instruments::poly
