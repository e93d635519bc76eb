#pragma once
// Helpers of the string-engine tests (plucked, bass, bowed, piano) on top of
// the shared engine checks: the pitch of a stretch of a render, and its level.

#include <algorithm>
#include <cmath>
#include <optional>
#include <span>
#include <string>

#include "engine_checks.hpp"
#include "render_util.hpp"

namespace tonvel_instruments::testing {

using checks::all_finite;
using checks::expect_audio_thread_does_not_allocate;
using checks::note_at;

// An instrument of engine E with access to its voice manager, engine and
// voices.
template <typename E>
struct EngineFixture {
  instrument::InstrumentPtr inst;

  poly::Poly<E>& poly() { return poly_of<E>(*inst); }
  E& engine() { return poly().engine; }
  typename E::Voice& voice(size_t slot = 0) { return poly().slots[slot].voice; }
};

// Cents between `freq` and the pitch estimated over `count` samples from
// `from` of the left channel; absent when no clear pitch is found.
inline std::optional<float> cents_off(const Stereo& s, size_t from, size_t count, float freq) {
  const float c = checks::cents_off(std::span<const float>(s.left).subspan(from, count), freq);
  if (std::isnan(c)) return std::nullopt;
  return c;
}

// Largest absolute sample of both channels in [from, from + count).
inline float peak_in(const Stereo& s, size_t from, size_t count) {
  float p = 0.0f;
  for (size_t i = from; i < from + count && i < s.left.size(); ++i) {
    p = std::max({p, std::fabs(s.left[i]), std::fabs(s.right[i])});
  }
  return p;
}

// A note with a NaN frequency and velocity neither crashes nor leaves
// anything non-finite in the output, and a later note plays normally.
inline void expect_nan_note_absorbed(const std::string& model, const tonvel_ir::music::ParamMap& params = {}) {
  auto inst = make(make_spec(model, params));
  ASSERT_TRUE(inst);
  auto bad = note_at(1, 60);
  bad.freq = std::nanf("");
  bad.velocity = std::nanf("");
  inst->note_on(bad);
  inst->pitch_bend(1, std::nanf(""));
  const Stereo a = render(*inst, 2048);
  EXPECT_TRUE(all_finite(a)) << model;
  inst->note_on(note_at(2, 60));
  const Stereo b = render(*inst, 4800);
  EXPECT_TRUE(all_finite(b)) << model;
  EXPECT_GT(peak(b.left), 1e-3f) << model;
}

// The phrase behind the golden hashes: two notes (the second with an
// articulation) for 2400 frames, then the first ends and the second is bent
// by `bend` semitones for 2400 more.
inline Stereo golden_phrase(instrument::Instrument& inst, float low, float high,
                            tonvel_ir::music::Articulation articulation, float bend) {
  inst.note_on(note_at(1, low, 0.9f));
  inst.note_on(note_at(2, high, 0.6f, articulation));
  Stereo out = render(inst, 2400);
  inst.note_off(1);
  inst.pitch_bend(2, bend);
  const Stereo rest = render(inst, 2400);
  out.left.insert(out.left.end(), rest.left.begin(), rest.left.end());
  out.right.insert(out.right.end(), rest.right.begin(), rest.right.end());
  return out;
}

}  // namespace tonvel_instruments::testing
