// A note with a NaN velocity plays as velocity 0 in every engine and never
// silences the notes already sounding.

#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "engine_checks.hpp"
#include "render_util.hpp"
#include "tonvel_instruments/engine_registry.hpp"

namespace tonvel_instruments {
namespace {

using testing::hash_of;
using testing::render;
using testing::Stereo;
using testing::checks::all_finite;
using testing::checks::note_at;

// A held note, then a second note of velocity `second`, rendered together.
Stereo two_notes(const tonvel_ir::music::InstrumentSpec& spec, float pitch, float second) {
  auto inst = testing::make(spec, 5);
  inst->note_on(note_at(1, pitch, 0.8f));
  Stereo out = render(*inst, 1024);
  inst->note_on(note_at(2, pitch + 7.0f, second));
  const Stereo more = render(*inst, 2048);
  out.left.insert(out.left.end(), more.left.begin(), more.left.end());
  out.right.insert(out.right.end(), more.right.begin(), more.right.end());
  return out;
}

void expect_nan_is_silent_note(const tonvel_ir::music::InstrumentSpec& spec, float pitch) {
  const Stereo nan = two_notes(spec, pitch, std::nanf(""));
  const Stereo zero = two_notes(spec, pitch, 0.0f);
  EXPECT_TRUE(all_finite(nan)) << spec.model;
  EXPECT_EQ(hash_of(nan), hash_of(zero)) << spec.model;
  // The held note still sounds after the NaN note started.
  const std::span<const float> after(nan.left.data() + 1024, 2048);
  float peak = 0.0f;
  for (float x : after) peak = std::fmax(peak, std::fabs(x));
  EXPECT_GT(peak, 1e-4f) << spec.model;
}

TEST(Velocity, NanNoteNeverSilencesTheInstrument) {
  for (const auto& desc : instrument::engine_registry()) {
    if (desc.model == "patch") continue;  // needs a graph; below
    const float middle = 0.5f * (static_cast<float>(desc.range[0]) + desc.range[1]);
    expect_nan_is_silent_note(testing::make_spec(desc.model), std::round(middle));
  }
}

TEST(Velocity, NanNoteNeverSilencesAPatch) {
  using tonvel_ir::patch::NoteControl;
  using tonvel_ir::patch::PatchInput;
  tonvel_ir::patch::PatchNode sine;
  sine.name = "osc";
  sine.kind = "sine";
  sine.inputs = {{"freq", PatchInput::note(NoteControl::Freq)},
                 {"amp", PatchInput::note(NoteControl::Velocity)}};
  auto spec = testing::make_spec("patch", {{"gain", 0.0}});
  spec.patch = tonvel_ir::patch::PatchSpec{{sine}, 0, std::nullopt};
  expect_nan_is_silent_note(spec, 60.0f);
}

}  // namespace
}  // namespace tonvel_instruments
