// The bowed standard instruments sound the notes they are asked for: each is
// rendered at every fifth semitone of its engine's playing range and the
// pitch of its output is estimated (YIN) and compared with the note. A
// bowed string can lock onto a higher mode of the string when its bow
// pressure, position and loss do not suit the note.

#include <gtest/gtest.h>

#include <cmath>
#include <span>
#include <string>
#include <vector>

#include "instr_fixture.hpp"
#include "real_registry.hpp"
#include "tonvel_instruments/engine_registry.hpp"
#include "instr/instrument.hpp"

namespace tonvel_semantics::testing {
namespace {

namespace ast = tonvel_parser::ast;

constexpr float kRate = 48000.0f;
constexpr int kStep = 5;          // semitones between tested notes
constexpr double kToleranceCents = 5.0;
// The note is held for the render; the pitch is read from the window after
// the attack has settled.
constexpr size_t kRenderFrames = 24000;
constexpr size_t kWindowStart = 12000;
constexpr size_t kWindow = 8192;

// Pitch of x[from, from + kWindow) by YIN: the cumulative-mean-normalised
// difference function, its first dip below 0.15 (the deepest one when none
// is), refined by a parabola. Searches periods up to `max_lag` frames.
double yin_hz(const std::vector<float>& x, size_t from, size_t max_lag) {
  std::vector<double> d(max_lag + 1, 0.0);
  for (size_t lag = 1; lag <= max_lag; ++lag) {
    double sum = 0.0;
    for (size_t i = 0; i < kWindow; ++i) {
      const double e = static_cast<double>(x[from + i]) - x[from + i + lag];
      sum += e * e;
    }
    d[lag] = sum;
  }
  std::vector<double> n(max_lag + 1, 1.0);
  double running = 0.0;
  for (size_t lag = 1; lag <= max_lag; ++lag) {
    running += d[lag];
    n[lag] = running > 0.0 ? d[lag] * static_cast<double>(lag) / running : 1.0;
  }
  size_t best = 2;
  for (size_t lag = 2; lag < max_lag; ++lag) {
    if (n[lag] < 0.15) {
      while (lag + 1 < max_lag && n[lag + 1] < n[lag]) ++lag;
      best = lag;
      break;
    }
    if (n[lag] < n[best]) best = lag;
  }
  double period = static_cast<double>(best);
  if (best > 1 && best < max_lag) {
    const double a = n[best - 1], b = n[best], c = n[best + 1];
    const double den = a - 2.0 * b + c;
    if (den > 0.0) period += 0.5 * (a - c) / den;
  }
  return kRate / period;
}

TEST(InstrStdPitch, BowedStringsSoundTheirNotesAcrossTheRange) {
  InstrSession s("", real_registry());
  size_t checked = 0;
  for (const auto& f : s.set->files) {
    if (f.name != "std.instruments") continue;
    for (const auto& item : f.parsed->file.items) {
      const auto* ins = std::get_if<ast::InstrumentItem>(&item);
      if (ins == nullptr) continue;
      auto spec = instr::resolve_instrument(s.a(), ins->name);
      ASSERT_NE(spec, nullptr) << ins->name.name;
      const auto* engine = s.a().registry->engine(spec->model);
      ASSERT_NE(engine, nullptr) << ins->name.name;
      if (spec->model != "bowed_string") continue;
      tonvel_ir::music::InstrumentSpec steady = *spec;
      // Vibrato would swing the estimate by more than the tolerance.
      for (const auto& p : engine->params) {
        if (p.name == "vibrato.depth") steady.params[p.name] = tonvel_ir::music::ParamValue{0.0};
      }
      for (int note = engine->range[0]; note <= engine->range[1]; note += kStep) {
        SCOPED_TRACE(::testing::Message() << spec->name << " note " << note);
        auto made = tonvel_instruments::instrument::create_instrument(steady, 440.0, 1);
        ASSERT_TRUE(made.has_value());
        auto& inst = **made;
        inst.prepare(kRate, 64, 8);
        const double hz = 440.0 * std::exp2((note - 69) / 12.0);
        inst.note_on({.id = 1,
                      .pitch = static_cast<float>(note),
                      .freq = static_cast<float>(hz),
                      .velocity = 0.8f,
                      .articulation = tonvel_ir::music::Articulation::Normal});
        std::vector<float> left(kRenderFrames), right(kRenderFrames);
        for (size_t at = 0; at < kRenderFrames; at += 64) {
          inst.process(std::span(left).subspan(at, 64), std::span(right).subspan(at, 64));
        }
        for (size_t i = 0; i < kRenderFrames; ++i) left[i] += right[i];
        // Periods up to an octave and a half below the note.
        const auto max_lag = static_cast<size_t>(std::min(2.9 * kRate / hz, 3500.0));
        const double got = yin_hz(left, kWindowStart, max_lag);
        const double cents = 1200.0 * std::log2(got / hz);
        EXPECT_NEAR(cents, 0.0, kToleranceCents) << got << " Hz";
        ++checked;
      }
    }
  }
  EXPECT_EQ(checked, 6u * 15u);  // six instruments, notes 28 to 98
}

}  // namespace
}  // namespace tonvel_semantics::testing
