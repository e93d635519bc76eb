// The play statement: pitches collected from the value played, modifiers,
// tuplet scale, swing, velocity accents, ties and the range warnings.

#include <fmt/format.h>

#include <cmath>

#include "exec/internal.hpp"
#include "tonvel_parser/expr_text.hpp"

namespace tonvel_semantics::exec {

namespace {

using value::Tag;
using value::Value;

// The pitches a value plays; reports and fails when it plays none.
[[nodiscard]] Result<std::vector<double>> collect_pitches(Evaluator& a, const ast::PlayStmt& p) {
  // A failed evaluation passes on the stop value without adding a message of its own.
  auto v = a.eval(p.what);
  if (!v) return eval::kStop;
  const Span span = p.what.span;
  if (v->is(Tag::Pitch)) {
    // A single pitch is enough for play but not for chord, which asks for a list.
    if (p.is_chord) {
      return a.err_hint("T3004", span, "chord needs a list of pitches",
                        "write chord [D3, A3, D4], or use play for one note");
    }
    return std::vector<double>{v->real()};
  }
  // The error carries a fix that inserts "4" through a zero-width span at the end of the written
  // value, so the pitch class gains octave 4.
  if (v->is(Tag::PitchClass)) {
    const std::string pc = tonvel_parser::format::pitch_class_text(v->pc().letter, v->pc().accidental);
    auto d = tonvel_ir::diag::Diagnostic::error(
        "T3004", span, fmt::format("'{}' is a pitch class; a note needs an octave", pc));
    d = tonvel_ir::diag::with_suggestion(std::move(d), fmt::format("for example {}4", pc));
    d = tonvel_ir::diag::with_fix(std::move(d), "add octave 4", Span{span.file, span.end, span.end},
                                  "4");
    a.report(std::move(d));
    return eval::kStop;
  }
  // Each element is either a pitch or a list made only of pitches, and inner lists are flattened
  // one level: [C4, [E4, G4]] gives three pitches. Deeper nesting or any other element fails with
  // T3004.
  if (v->is(Tag::List)) {
    std::vector<double> out;
    for (const Value& item : v->items()) {
      if (item.is(Tag::Pitch)) {
        out.push_back(item.real());
        continue;
      }
      // An empty inner list passes this check and adds no pitch.
      bool all_pitches = item.is(Tag::List);
      if (all_pitches) {
        for (const Value& inner : item.items()) all_pitches = all_pitches && inner.is(Tag::Pitch);
      }
      if (!all_pitches) {
        return a.err("T3004", span,
                     fmt::format("a chord is a list of pitches, found an element of type {}",
                                 item.type_name()));
      }
      for (const Value& inner : item.items()) out.push_back(inner.real());
    }
    // This is checked after flattening, so [[]] counts as empty too.
    if (out.empty()) return a.err_hint("T3004", span, "the chord is empty", "use `rest` for silence");
    return out;
  }
  return a.err_hint("T3004", span,
                    fmt::format("play needs a pitch or a list of pitches, found {} ({})",
                                v->type_name(), v->message_display()),
                    "for example: play D4, or play [D3, A3, D4]");
}

// The settings shared by the notes of one statement: they start from the track defaults and are
// then overwritten by the modifiers.
struct Placed {
  Rational duration;
  double velocity = 0.8;
  Articulation articulation = Articulation::Normal;
  bool tie = false;
  std::vector<tonvel_ir::music::BendPoint> bend;
};

// Modifiers apply in written order, so a later duration or velocity overrides an earlier one.
// Points from several bend modifiers accumulate into one curve. The first bad value fails the
// statement and leaves n partly updated.
[[nodiscard]] Status apply_modifiers(Evaluator& a, const ast::PlayStmt& p, Placed& n) {
  for (const ast::Modifier& m : p.modifiers) {
    if (const auto* d = ast::get_if<ast::DurationMod>(&m.kind)) {
      auto r = duration(a, d->value, "a note duration");
      if (!r) return eval::kStop;
      // Zero and negative durations are both refused.
      if (r->num <= 0) return a.err("M4009", d->value.span, "a note duration must be positive");
      n.duration = *r;
    } else if (const auto* v = ast::get_if<ast::VelocityMod>(&m.kind)) {
      auto r = velocity(a, v->value);
      if (!r) return eval::kStop;
      n.velocity = *r;
    } else if (const auto* art = ast::get_if<ast::ArticulationMod>(&m.kind)) {
      // The parser makes articulation modifiers of the nine names only.
      n.articulation = articulation_by_name(art->name.name).value_or(Articulation::Normal);
    } else if (ast::holds<ast::TieMod>(m.kind)) {
      n.tie = true;
    } else if (const auto* bend = ast::get_if<ast::BendMod>(&m.kind)) {
      for (const ast::AutoPoint& pt : bend->points) {
        auto at = time(a, pt.at, "a bend time");
        if (!at) return eval::kStop;
        auto val = a.eval(pt.value);
        if (!val) return eval::kStop;
        if (!val->is(Tag::Interval)) {
          return a.err_hint("T3006", pt.value.span,
                            fmt::format("a bend value is an interval, found {}", val->type_name()),
                            "for example: bend { 0ms: 0st, 200ms: 2st }");
        }
        const double st = val->real();
        // The negated test also refuses NaN, which fails every comparison.
        if (!(std::fabs(st) <= 48.0)) {
          return a.err("T3005", pt.value.span, "a bend is limited to ±48 semitones");
        }
        // Equal offsets are accepted. The check also spans separate bend modifiers, because they
        // all append to the same n.bend.
        if (!n.bend.empty() && *at < n.bend.back().offset_sec) {
          return a.err("M4011", pt.span, "bend points must be in time order");
        }
        n.bend.push_back({*at, st});
      }
    }
  }
  return {};
}

// The delay of a note on an odd subdivision of the swing unit.
Rational swing_offset(const Cursor& cur) {
  // The delay is (2·ratio − 1)·unit, and only for a position that is an odd whole number of swing
  // units. With ratio 2/3 and unit 1/8, a note at 3/8 is step 3 and is delayed by (4/3 − 1)·1/8 =
  // 1/24, while one at 1/4 (step 2) or at 1/16 (step 1/2) is not delayed. The default ratio 1/2
  // gives zero, and so does any overflow along the way.
  if (!cur.swing_active) return Rational{0, 1};
  auto steps = tonvel_ir::time::checked_div(cur.position, cur.swing_unit);
  if (!steps || steps->den != 1 || steps->num % 2 == 0) return Rational{0, 1};
  auto twice = tonvel_ir::time::checked_mul(Rational{2, 1}, cur.swing_ratio);
  if (!twice) return Rational{0, 1};
  auto excess = tonvel_ir::time::checked_sub(*twice, Rational{1, 1});
  if (!excess) return Rational{0, 1};
  auto off = tonvel_ir::time::checked_mul(*excess, cur.swing_unit);
  return off ? *off : Rational{0, 1};
}

}  // namespace

void exec_play(Builder& b, const ast::Stmt& s, const ast::PlayStmt& p, Cursor& cur) {
  auto pitches = collect_pitches(b.ev, p);
  // On failure nothing is placed and the cursor does not move.
  if (!pitches) return;
  // Every pitch must be a real note number once transposed, or none sounds.
  for (double& x : *pitches) {
    // The finiteness check follows the addition, so it also catches a transposition that is not
    // finite.
    x += cur.transposition;
    if (!std::isfinite(x)) {
      b.ev.err("T3004", p.what.span, "the pitch is not a finite number");
      return;
    }
  }

  Placed n;
  // Without a track the length still defaults to a quarter and the cursor still advances, but no
  // note is recorded below.
  if (b.track) {
    n.duration = b.track->default_duration;
    n.velocity = b.track->default_velocity;
    n.articulation = b.track->default_articulation;
  } else {
    n.duration = Rational{1, 4};
  }
  if (!apply_modifiers(b.ev, p, n)) return;

  // The modified duration is scaled by the enclosing tuplet factors. With a time scale of 2/3, an
  // eighth becomes 1/8 × 2/3 = 1/12 of a whole note.
  auto dur = mul(b.ev, n.duration, cur.time_scale, s.span);
  if (!dur) return;
  const Rational offset = swing_offset(cur);
  // Marcato raises the velocity by 20% and Accent by 25%, both capped at 1.0. Under Accent 0.8
  // becomes 1.0; under Marcato 0.9 gives 1.08, which is capped to 1.0.
  if (n.articulation == Articulation::Marcato) n.velocity = std::fmin(n.velocity * 1.2, 1.0);
  if (n.articulation == Articulation::Accent) n.velocity = std::fmin(n.velocity * 1.25, 1.0);

  // Each pitch counts before ties merge notes, so a tied continuation still counts toward the
  // limit. Exceeding the limit aborts the run.
  b.notes_produced += pitches->size();
  if (b.notes_produced > b.ev.limits().max_notes) {
    b.ev.abort("Q6001", s.span,
               fmt::format("the composition produces more than {} notes", b.ev.limits().max_notes));
    return;
  }
  // The end is taken from the unswung position, so swing never shifts where the next statement
  // starts.
  auto end = add(b.ev, cur.position, *dur, s.span);
  if (!end) return;

  if (b.track) {
    TrackBuild& t = *b.track;
    // The notes of this statement share its swing delay and bend curve, and
    // consecutive statements with the same delay share an entry.
    uint32_t swing = 0;
    // Consecutive statements with an equal delay reuse the last entry. The size() == 1 test keeps
    // entry 0, which means no delay, from being reused for a nonzero delay. Two statements in a
    // row delayed by 1/24 share index 1; a different delay between them starts new entries.
    if (offset != Rational{0, 1}) {
      if (t.swing_delays.size() == 1 || t.swing_delays.back() != offset) {
        t.swing_delays.push_back(offset);
      }
      swing = static_cast<uint32_t>(t.swing_delays.size() - 1);
    }
    uint32_t bend = 0;
    // Each statement with a bend gets its own entry, and index 0 stays the empty curve.
    if (!n.bend.empty()) {
      t.bends.emplace_back(std::move(n.bend));
      bend = static_cast<uint32_t>(t.bends.size() - 1);
    }
    std::optional<double> out_of_range;
    std::vector<Span> broken_ties;
    for (double pitch : *pitches) {
      // Only the last out-of-range pitch of the statement is named, in the single warning below.
      // Once five out-of-range pitches have been counted on the track, later ones are neither
      // counted nor warned about.
      if (t.has_range && (pitch < t.range_low || pitch > t.range_high) && t.range_warnings <= 4) {
        ++t.range_warnings;
        out_of_range = pitch;
      }
      // Ties are matched by voice and exact pitch, after transposition.
      const std::pair<uint32_t, double> key{cur.voice, pitch};
      if (auto it = t.ties.find(key); it != t.ties.end()) {
        PendingNote& waiting = t.notes[it->second];
        auto waiting_end = tonvel_ir::time::checked_add(waiting.position, waiting.duration);
        // A continuation must start exactly where the waiting note ends. In that case the waiting
        // note is lengthened and no new note is made. A tied D4 of 1/4 at 0 followed by a D4 of
        // 1/4 at 1/4 becomes one note of 1/2. The tie stays open if this statement is tied too.
        if (waiting_end && *waiting_end == cur.position) {
          if (auto grown = tonvel_ir::time::checked_add(waiting.duration, *dur)) {
            waiting.duration = *grown;
          }
          if (!n.tie) t.ties.erase(it);
          continue;
        }
        // If the next same-pitch note starts elsewhere, the tie is dropped and warned about at the
        // tied note's span. The new note is then placed as usual.
        broken_ties.push_back(waiting.span);
        t.ties.erase(it);
      }
      PendingNote note;
      note.position = cur.position;
      note.duration = *dur;
      note.pitch = pitch;
      note.span = s.span;
      note.velocity = static_cast<float>(n.velocity);
      note.voice = cur.voice;
      note.swing = swing;
      note.bend = bend;
      note.articulation = n.articulation;
      t.notes.push_back(note);
      // The index is the note's creation order in PendingNotes, so it stays valid as the store
      // grows.
      if (n.tie) t.ties[key] = t.notes.size() - 1;
    }
    // Broken ties are warned about only after every pitch has been placed.
    for (const Span& sp : broken_ties) {
      b.ev.warn(
          "M4005", sp,
          "this tie has no continuation: the next note of the same pitch does not start where "
          "it ends");
    }
    if (out_of_range) {
      const std::string instrument = t.instrument ? t.instrument->name : std::string();
      b.ev.warn("M4001", s.span,
                fmt::format("{} is outside the range of {} ({}–{}); it is rendered anyway",
                            value::pitch_name(*out_of_range), instrument,
                            value::pitch_name(t.range_low), value::pitch_name(t.range_high)));
    }
  }
  // The cursor advances by the unswung duration; swing only delays the sounding start.
  cur.position = *end;
  b.music.position = *end;
}

}  // namespace tonvel_semantics::exec
