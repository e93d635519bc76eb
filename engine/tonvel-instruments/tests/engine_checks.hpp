#pragma once
// Checks shared by the tests of the percussion, organ, wind, voice and drum
// engines: the pitch of a rendered note, every preset rendering finite and
// reproducible output, and the audio-thread calls staying free of
// allocation.

#include <gtest/gtest.h>

#include <cmath>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "tonvel_testing/alloc_counter.hpp"
#include "render_util.hpp"
#include "tonvel_dsp/analysis/measure/pitch.hpp"
#include "tonvel_instruments/engine_registry.hpp"

namespace tonvel_instruments::testing::checks {

inline instrument::NoteOn note_at(uint64_t id, float pitch, float velocity = 0.8f,
                                  tonvel_ir::music::Articulation articulation = tonvel_ir::music::Articulation::Normal) {
  return instrument::NoteOn{.id = id,
                            .pitch = pitch,
                            .freq = 440.0f * std::exp2((pitch - 69.0f) / 12.0f),
                            .velocity = velocity,
                            .articulation = articulation};
}

// A note given by its frequency rather than its pitch; `pitch` is what
// key-tracking parameters see.
inline instrument::NoteOn note_hz(uint64_t id, float freq, float velocity = 0.8f, float pitch = 69.0f) {
  return instrument::NoteOn{.id = id, .pitch = pitch, .freq = freq, .velocity = velocity};
}

// Cents between the estimated fundamental of `samples` and `hz`; NaN when no
// pitch is found.
inline float cents_off(std::span<const float> samples, float hz, float rate = 48000.0f) {
  const auto est =
      tonvel_dsp::analysis::measure::estimate_pitch(samples, rate, hz / 1.5f, hz * 1.5f);
  if (!est) return std::nanf("");
  return 1200.0f * std::log2(est->frequency / hz);
}

// Renders A4 for `settle` frames, then measures the pitch over the next 8192.
inline float a4_cents(const tonvel_ir::music::ParamMap& params, const std::string& model,
                      size_t settle = 24000) {
  auto inst = make(make_spec(model, params));
  inst->note_on(note_at(1, 69.0f, 0.8f));
  render(*inst, settle);
  const auto out = render(*inst, 8192);
  return cents_off(out.left, 440.0f);
}

inline bool all_finite(const Stereo& s) {
  for (const auto* ch : {&s.left, &s.right}) {
    for (float x : *ch) {
      if (!std::isfinite(x)) return false;
    }
  }
  return true;
}

// A short phrase: two overlapping notes, the first released early.
inline Stereo play_phrase(instrument::Instrument& inst, float pitch) {
  inst.note_on(note_at(1, pitch, 0.9f));
  Stereo out = render(inst, 2048);
  inst.note_on(note_at(2, pitch + 7.0f, 0.5f));
  const Stereo more = render(inst, 2048);
  inst.note_off(1);
  inst.note_off(2);
  const Stereo tail = render(inst, 4096);
  for (const Stereo* part : {&more, &tail}) {
    out.left.insert(out.left.end(), part->left.begin(), part->left.end());
    out.right.insert(out.right.end(), part->right.begin(), part->right.end());
  }
  return out;
}

// Every preset of `model` builds, sounds, renders only finite samples and
// renders bit-identically from the same seed.
inline void expect_presets_play(const std::string& model, float pitch) {
  const auto descs = instrument::engine_registry();
  const auto* desc = [&]() -> const tonvel_ir::registry::EngineDesc* {
    for (const auto& d : descs) {
      if (d.model == model) return &d;
    }
    return nullptr;
  }();
  ASSERT_NE(desc, nullptr) << model;
  for (const auto& p : desc->presets) {
    const auto spec = make_spec(model, {{"preset", p.name}});
    auto a = make(spec, 7);
    auto b = make(spec, 7);
    ASSERT_TRUE(a && b) << p.name;
    const Stereo x = play_phrase(*a, pitch);
    const Stereo y = play_phrase(*b, pitch);
    EXPECT_TRUE(all_finite(x)) << model << " " << p.name;
    EXPECT_GT(peak(x.left) + peak(x.right), 1e-3f) << model << " " << p.name;
    EXPECT_LT(peak(x.left), 4.0f) << model << " " << p.name;
    EXPECT_EQ(hash_of(x), hash_of(y)) << model << " " << p.name;
  }
}

// A NaN velocity plays as velocity 0 instead of poisoning the voice.
inline void expect_nan_velocity_plays_as_zero(const std::string& model, float pitch) {
  auto a = make(make_spec(model), 2);
  auto b = make(make_spec(model), 2);
  a->note_on(note_at(1, pitch, std::nanf("")));
  b->note_on(note_at(1, pitch, 0.0f));
  const Stereo x = render(*a, 4096);
  EXPECT_TRUE(all_finite(x)) << model;
  EXPECT_EQ(hash_of(x), hash_of(render(*b, 4096))) << model;
}

// Note starts, note-offs, bends, parameter changes, pedal and processing
// after `prepare` allocate nothing.
inline void expect_audio_thread_does_not_allocate(const std::string& model,
                                                  const tonvel_ir::music::ParamMap& params = {}) {
  auto inst = make(make_spec(model, params), 3, 48000.0f, 4);
  ASSERT_TRUE(inst);
  std::vector<float> l(64), r(64);
  tonvel_testing::AllocationScope scope;
  for (uint64_t id = 1; id < 30; ++id) {
    inst->note_on(note_at(id, 40.0f + static_cast<float>(id)));
    inst->pitch_bend(id, 0.5f);
    inst->set_param(static_cast<size_t>(id % 5), 0.5f);
    inst->sustain(id % 7 == 0);
    inst->process(l, r);
    inst->note_off(id - 1);
  }
  inst->all_notes_off();
  inst->process(l, r);
  inst->reset();
  EXPECT_EQ(scope.allocations(), 0u) << model;
}

}  // namespace tonvel_instruments::testing::checks
