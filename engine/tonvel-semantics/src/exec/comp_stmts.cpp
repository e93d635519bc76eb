// Statements that set up the composition as a whole: tempo, key, metre,
// seed, tuning, swing, buses, the master and markers.

#include <fmt/format.h>

#include <algorithm>
#include <cmath>

#include "builtins/scales.hpp"
#include "eval/guards.hpp"
#include "exec/internal.hpp"
#include "tonvel_base/number_text.hpp"
#include "tonvel_semantics/builtins.hpp"

namespace tonvel_semantics::exec {

using tonvel_base::message_number_text;
using value::Tag;
using value::Value;

// Checks the type, then the range 1 to 1000 bpm; the negated test also refuses NaN. A ramp stores
// two events, at the start and at the end, both holding this bpm. tempo_map gives the start the
// tempo carried from before it, so the tempo glides from the earlier tempo to this one.
void exec_tempo(Builder& b, const ast::TempoStmt& t, Span span, Cursor& cur) {
  auto v = b.ev.eval(t.value);
  if (!v) return;
  if (!v->is(Tag::Tempo)) {
    b.ev.err_hint("T3006", t.value.span,
                  fmt::format("tempo expects a value in bpm, found {}", v->type_name()),
                  "for example: tempo 120bpm");
    return;
  }
  const double bpm = v->real();
  if (!(bpm >= 1.0 && bpm <= 1000.0)) {
    b.ev.err("M4003", t.value.span,
             fmt::format("tempo {} bpm is outside [1, 1000]", message_number_text(bpm)));
    return;
  }
  if (t.ramp) {
    auto len = duration(b.ev, *t.ramp, "the ramp length");
    if (!len) return;
    if (len->num <= 0) {
      b.ev.err("M4009", t.ramp->span, "the ramp length must be positive");
      return;
    }
    auto end = add(b.ev, cur.position, *len, t.ramp->span);
    if (!end) return;
    b.comp.tempo_events.push_back({TempoEvent::Kind::RampStart, bpm, cur.position, span});
    b.comp.tempo_events.push_back({TempoEvent::Kind::RampEnd, bpm, *end, span});
    return;
  }
  b.comp.tempo_events.push_back({TempoEvent::Kind::Set, bpm, cur.position, span});
  // Only a tempo at position zero updates the context that evaluation reads.
  if (cur.position.num == 0) b.music.tempo = bpm;
}

// An unknown mode is reported with every mode name as a suggestion, and the key stays as it was.
void exec_key(Builder& b, const ast::KeyStmt& k) {
  auto mode = builtins::mode_by_name(k.mode.name);
  if (!mode) {
    const auto names = builtins::mode_names();
    b.ev.unknown("S2001", "mode", k.mode.name, k.mode.span,
                 std::vector<std::string_view>(names.begin(), names.end()));
    return;
  }
  b.music.key = tonvel_ir::music::Key{
      tonvel_lexer::PitchClassLit::pitch_class(k.tonic.letter, k.tonic.accidental),
      k.tonic.accidental, k.tonic.letter, mode->first};
}

void exec_signature(Builder& b, const ast::SignatureStmt& sig, Span span, Cursor& cur) {
  const uint32_t n = sig.numerator;
  const uint32_t d = sig.denominator;
  // The bit test passes only powers of two: 8 & 7 is 0, but 12 & 11 is 8.
  const bool den_ok = d >= 1 && d <= 64 && (d & (d - 1)) == 0;
  if (n < 1 || n > 64 || !den_ok) {
    b.ev.err_hint("M4007", span, fmt::format("{}/{} is not a valid signature", n, d),
                  "the numerator is 1–64 and the denominator a power of two up to 64");
    return;
  }
  // A change must fall a whole number of bars after the signature in force. With 3/4 from 0,
  // position 3/2 is 2 bars in and passes; with 4/4 from 0, it is 3/2 bars in and is refused. A
  // failed subtraction or division is refused too.
  if (const eval::SignatureAt* gov = b.music.signature_point_at(cur.position)) {
    const Rational bar = rat(gov->numerator, gov->denominator);
    auto dist = tonvel_ir::time::checked_sub(cur.position, gov->position);
    auto bars = dist ? tonvel_ir::time::checked_div(*dist, bar) : std::nullopt;
    if (!bars || bars->den != 1) {
      b.ev.err_hint("M4002", span,
                    fmt::format("a signature change must fall on a bar line; position {} is inside "
                                "a {}/{} bar",
                                cur.position.text(), gov->numerator, gov->denominator),
                    "complete the bar with a rest first");
      return;
    }
  }
  // A second signature at one position replaces the first, and the stable sort keeps the list in
  // position order.
  std::erase_if(b.music.signatures,
                [&](const eval::SignatureAt& s) { return s.position == cur.position; });
  b.music.signatures.push_back({cur.position, n, d, span});
  std::stable_sort(b.music.signatures.begin(), b.music.signatures.end(),
                   [](const eval::SignatureAt& x, const eval::SignatureAt& y) {
                     return x.position < y.position;
                   });
}

// Any number with a non-negative integer value is accepted. The stream's state becomes seed plus
// kGamma, and run_composition starts it at kGamma, so seed 0 gives the same draws as having no
// seed statement.
void exec_seed(Builder& b, const ast::SeedStmt& s) {
  auto v = b.ev.eval(s.value);
  if (!v) return;
  std::optional<int64_t> n;
  if (v->is_number()) n = value::integer_value(*v);
  if (!n || *n < 0) {
    b.ev.err("T3005", s.value.span,
             fmt::format("the seed is a non-negative integer, found {}", v->message_display()));
    return;
  }
  b.comp.seed = static_cast<uint64_t>(*n);
  b.ev.rng().state = b.comp.seed + eval::SplitMix64::kGamma;
}

void exec_tuning(Builder& b, const ast::TuningStmt& t) {
  auto v = b.ev.eval(t.value);
  if (!v) return;
  if (!v->is(Tag::Frequency)) {
    b.ev.err_hint("T3006", t.value.span,
                  fmt::format("tuning expects a frequency, found {}", v->type_name()),
                  "for example: tuning 442Hz");
    return;
  }
  const double hz = v->real();
  if (!(hz >= 220.0 && hz <= 880.0)) {
    b.ev.err("M4016", t.value.span,
             fmt::format("tuning {} Hz is outside [220, 880] Hz (it is the frequency of A4)",
                         message_number_text(hz)));
    return;
  }
  b.comp.tuning = hz;
}

// An exact value is used as it is; an inexact one goes through approximate with 1000, and the
// ratio stays 1/2 if that gives nothing. The ratio must lie from 1/2 to 3/4, and the unit defaults
// to 1/8.
void exec_swing(Builder& b, const ast::SwingStmt& s, ExecContext ctx, Cursor& cur) {
  auto v = b.ev.eval(s.ratio);
  if (!v) return;
  if (!v->is_number()) {
    b.ev.err_hint("T3006", s.ratio.span,
                  fmt::format("swing expects a ratio, found {}", v->type_name()),
                  "for example: swing 60%");
    return;
  }
  Rational ratio{1, 2};
  if (v->is(Tag::Exact)) {
    ratio = v->rational();
  } else if (auto r = tonvel_ir::time::approximate(1000, v->real())) {
    ratio = *r;
  }
  if (ratio < Rational{1, 2} || ratio > Rational{3, 4}) {
    b.ev.err_hint("M4006", s.ratio.span,
                  fmt::format("swing {}% is outside [50%, 75%]",
                              message_number_text(ratio.to_double() * 100.0)),
                  "50% is straight, 66% is a triplet feel");
    return;
  }
  Rational unit{1, 8};
  if (s.unit) {
    auto u = duration(b.ev, *s.unit, "the swing unit");
    if (!u) return;
    if (u->num <= 0) {
      b.ev.err("M4009", s.unit->span, "the swing unit must be positive");
      return;
    }
    unit = *u;
  }
  // Exactly 1/2 means straight, so it switches swing off.
  const bool active = ratio != Rational{1, 2};
  // Without a body, the setting stays on the cursor for the statements that follow. With a body,
  // keep is taken before the change and the body runs in its own scope.
  if (!s.body) {
    cur.swing_active = active;
    cur.swing_ratio = ratio;
    cur.swing_unit = unit;
    return;
  }
  CursorFields keep(cur);
  cur.swing_active = active;
  cur.swing_ratio = ratio;
  cur.swing_unit = unit;
  eval::ScopePush scope(b.ev);
  exec_stmts(b, s.body->stmts, ctx, cur);
}

// A repeated bus name is reported with a link to its first declaration, and its body does not run.
// The body writes to a fresh strip with a fresh cursor, and the enclosing strip is put back
// afterwards.
void exec_bus(Builder& b, const ast::BusStmt& bus, Span span) {
  for (const BusBuild& earlier : b.comp.buses) {
    if (earlier.name == bus.name.name) {
      b.ev.report(tonvel_ir::diag::with_related(
          tonvel_ir::diag::Diagnostic::error(
              "S2011", bus.name.span, fmt::format("bus '{}' is declared twice", bus.name.name)),
          earlier.name_span, "first declared here"));
      return;
    }
  }
  Strip saved = std::exchange(b.strip, Strip{});
  Cursor cur = fresh_cursor();
  block(b, bus.body, ExecContext::Bus, cur);
  Strip mine = std::exchange(b.strip, std::move(saved));
  b.comp.buses.push_back({std::string(bus.name.name), bus.name.span, std::move(mine), span});
}

// The master strip is moved in and back out, so several master blocks add to one strip.
void exec_master(Builder& b, const ast::MasterStmt& m) {
  Strip saved = std::exchange(b.strip, std::move(b.comp.master));
  Cursor cur = fresh_cursor();
  block(b, m.body, ExecContext::Master, cur);
  b.comp.master = std::exchange(b.strip, std::move(saved));
}

// A given position is absolute, not added to the cursor.
void exec_marker(Builder& b, const ast::MarkerStmt& m, Span span, Cursor& cur) {
  auto name = b.ev.eval(m.name);
  if (!name) return;
  if (!name->is(Tag::Str)) {
    b.ev.err("T3006", m.name.span,
             fmt::format("a marker name is a string, found {}", name->type_name()));
    return;
  }
  Rational pos = cur.position;
  if (m.at) {
    auto p = duration(b.ev, *m.at, "the marker position");
    if (!p) return;
    if (p->num < 0) {
      b.ev.err("M4010", m.at->span, "a position cannot be negative");
      return;
    }
    pos = *p;
  }
  b.comp.markers.push_back({name->text(), pos, span});
}

}  // namespace tonvel_semantics::exec
