// Statements that set up the composition as a whole: tempo, key, metre,
// seed, tuning, swing, buses, the master and markers.

#include <fmt/format.h>

#include <algorithm>
#include <cmath>

#include "eval/guards.hpp"
#include "exec/internal.hpp"
#include "tonvel_ir/util/number_text.hpp"
#include "builtins/scales.hpp"
#include "tonvel_semantics/builtins.hpp"

namespace tonvel_semantics::exec {

using tonvel_ir::util::message_number_text;
using value::Tag;
using value::Value;

void exec_tempo(Analyzer& a, const ast::TempoStmt& t, Span span, Cursor& cur) {
  auto v = a.eval(t.value);
  if (!v) return;
  if (!v->is(Tag::Tempo)) {
    a.err_hint("T3006", t.value.span,
               fmt::format("tempo expects a value in bpm, found {}", v->type_name()),
               "for example: tempo 120bpm");
    return;
  }
  const double bpm = v->real();
  if (!(bpm >= 1.0 && bpm <= 1000.0)) {
    a.err("M4003", t.value.span,
          fmt::format("tempo {} bpm is outside [1, 1000]", message_number_text(bpm)));
    return;
  }
  if (t.ramp) {
    auto len = duration(a, *t.ramp, "the ramp length");
    if (!len) return;
    if (len->num <= 0) {
      a.err("M4009", t.ramp->span, "the ramp length must be positive");
      return;
    }
    auto end = add(a, cur.position, *len, t.ramp->span);
    if (!end) return;
    a.comp.tempo_events.push_back({TempoEvent::Kind::RampStart, bpm, cur.position, span});
    a.comp.tempo_events.push_back({TempoEvent::Kind::RampEnd, bpm, *end, span});
    return;
  }
  a.comp.tempo_events.push_back({TempoEvent::Kind::Set, bpm, cur.position, span});
  if (cur.position.num == 0) a.tempo = bpm;
}

void exec_key(Analyzer& a, const ast::KeyStmt& k) {
  auto mode = builtins::mode_by_name(k.mode.name);
  if (!mode) {
    const auto names = builtins::mode_names();
    a.unknown("S2001", "mode", k.mode.name, k.mode.span,
              std::vector<std::string_view>(names.begin(), names.end()));
    return;
  }
  a.key = tonvel_ir::music::Key{
      tonvel_lexer::PitchClassLit::pitch_class(k.tonic.letter, k.tonic.accidental),
      k.tonic.accidental, k.tonic.letter, mode->first};
}

void exec_signature(Analyzer& a, const ast::SignatureStmt& sig, Span span, Cursor& cur) {
  const uint32_t n = sig.numerator;
  const uint32_t d = sig.denominator;
  const bool den_ok = d >= 1 && d <= 64 && (d & (d - 1)) == 0;
  if (n < 1 || n > 64 || !den_ok) {
    a.err_hint("M4007", span, fmt::format("{}/{} is not a valid signature", n, d),
               "the numerator is 1–64 and the denominator a power of two up to 64");
    return;
  }
  if (const eval::SignatureAt* gov = a.signature_point_at(cur.position)) {
    const Rational bar = rat(gov->numerator, gov->denominator);
    auto dist = tonvel_ir::time::checked_sub(cur.position, gov->position);
    auto bars = dist ? tonvel_ir::time::checked_div(*dist, bar) : std::nullopt;
    if (!bars || bars->den != 1) {
      a.err_hint("M4002", span,
                 fmt::format("a signature change must fall on a bar line; position {} is inside "
                             "a {}/{} bar",
                             cur.position.text(), gov->numerator, gov->denominator),
                 "complete the bar with a rest first");
      return;
    }
  }
  std::erase_if(a.signatures,
                [&](const eval::SignatureAt& s) { return s.position == cur.position; });
  a.signatures.push_back({cur.position, n, d, span});
  std::stable_sort(a.signatures.begin(), a.signatures.end(),
                   [](const eval::SignatureAt& x, const eval::SignatureAt& y) {
                     return x.position < y.position;
                   });
}

void exec_seed(Analyzer& a, const ast::SeedStmt& s) {
  auto v = a.eval(s.value);
  if (!v) return;
  std::optional<int64_t> n;
  if (v->is_number()) n = value::integer_value(*v);
  if (!n || *n < 0) {
    a.err("T3005", s.value.span,
          fmt::format("the seed is a non-negative integer, found {}", v->message_display()));
    return;
  }
  a.comp.seed = static_cast<uint64_t>(*n);
  a.rng.state = a.comp.seed + eval::SplitMix64::kGamma;
}

void exec_tuning(Analyzer& a, const ast::TuningStmt& t) {
  auto v = a.eval(t.value);
  if (!v) return;
  if (!v->is(Tag::Frequency)) {
    a.err_hint("T3006", t.value.span,
               fmt::format("tuning expects a frequency, found {}", v->type_name()),
               "for example: tuning 442Hz");
    return;
  }
  const double hz = v->real();
  if (!(hz >= 220.0 && hz <= 880.0)) {
    a.err("M4016", t.value.span,
          fmt::format("tuning {} Hz is outside [220, 880] Hz (it is the frequency of A4)",
                      message_number_text(hz)));
    return;
  }
  a.comp.tuning = hz;
}

void exec_swing(Analyzer& a, const ast::SwingStmt& s, ExecContext ctx, Cursor& cur) {
  auto v = a.eval(s.ratio);
  if (!v) return;
  if (!v->is_number()) {
    a.err_hint("T3006", s.ratio.span,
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
    a.err_hint("M4006", s.ratio.span,
               fmt::format("swing {}% is outside [50%, 75%]",
                           message_number_text(ratio.to_double() * 100.0)),
               "50% is straight, 66% is a triplet feel");
    return;
  }
  Rational unit{1, 8};
  if (s.unit) {
    auto u = duration(a, *s.unit, "the swing unit");
    if (!u) return;
    if (u->num <= 0) {
      a.err("M4009", s.unit->span, "the swing unit must be positive");
      return;
    }
    unit = *u;
  }
  const bool active = ratio != Rational{1, 2};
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
  eval::ScopePush scope(a);
  exec_stmts(a, s.body->stmts, ctx, cur);
}

void exec_bus(Analyzer& a, const ast::BusStmt& b, Span span) {
  for (const BusBuild& earlier : a.comp.buses) {
    if (earlier.name == b.name.name) {
      a.report(tonvel_ir::diag::with_related(
          tonvel_ir::diag::Diagnostic::error(
              "S2011", b.name.span, fmt::format("bus '{}' is declared twice", b.name.name)),
          earlier.name_span, "first declared here"));
      return;
    }
  }
  Strip saved = std::exchange(a.strip, Strip{});
  Cursor cur = fresh_cursor();
  block(a, b.body, ExecContext::Bus, cur);
  Strip mine = std::exchange(a.strip, std::move(saved));
  a.comp.buses.push_back({b.name.name, b.name.span, std::move(mine), span});
}

void exec_master(Analyzer& a, const ast::MasterStmt& m) {
  Strip saved = std::exchange(a.strip, std::move(a.comp.master));
  Cursor cur = fresh_cursor();
  block(a, m.body, ExecContext::Master, cur);
  a.comp.master = std::exchange(a.strip, std::move(saved));
}

void exec_marker(Analyzer& a, const ast::MarkerStmt& m, Span span, Cursor& cur) {
  auto name = a.eval(m.name);
  if (!name) return;
  if (!name->is(Tag::Str)) {
    a.err("T3006", m.name.span,
          fmt::format("a marker name is a string, found {}", name->type_name()));
    return;
  }
  Rational pos = cur.position;
  if (m.at) {
    auto p = duration(a, *m.at, "the marker position");
    if (!p) return;
    if (p->num < 0) {
      a.err("M4010", m.at->span, "a position cannot be negative");
      return;
    }
    pos = *p;
  }
  a.comp.markers.push_back({name->text(), pos, span});
}

}  // namespace tonvel_semantics::exec
