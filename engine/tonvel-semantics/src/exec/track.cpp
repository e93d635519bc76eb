// One track: its own strip, random stream, cursor and notes, built from its
// body and appended to the composition.

#include <fmt/format.h>

#include "eval/guards.hpp"
#include "exec/internal.hpp"

namespace tonvel_semantics::exec {

namespace {

// Scales the one-based track index before it is mixed with the composition seed to start that
// track's random stream.
constexpr uint64_t kTrackMultiplier = 0xD6E8FEB86659FD93ULL;

// Refuses a duplicate name or a track past the limit, then installs a fresh TrackBuild and an
// empty strip in the builder, runs the body with the track's own random state, restores the
// enclosing strip, reports open ties and appends the finished track. The builder's track field
// holds this track only while its body runs.
void run_track(Builder& b, const ast::Stmt& s, const ast::Ident& name, TrackKind kind,
               std::shared_ptr<const tonvel_ir::music::InstrumentSpec> instrument,
               const tonvel_ir::registry::EngineDesc* engine, const ast::Block& body,
               ExecContext ctx) {
  // The first declaration keeps the name; the second is refused with a pointer to the first, and
  // none of its body runs.
  for (const TrackBuild& t : b.comp.tracks) {
    if (t.name == name.name) {
      b.ev.report(tonvel_ir::diag::with_related(
          tonvel_ir::diag::Diagnostic::error(
              "S2011", name.span, fmt::format("track '{}' is declared twice", name.name)),
          t.name_span, "first declared here"));
      return;
    }
  }
  // With max_tracks 16, a seventeenth track finds 16 tracks already appended and aborts before
  // anything is built.
  if (b.comp.tracks.size() >= b.ev.limits().max_tracks) {
    b.ev.abort("Q6006", s.span,
               fmt::format("a composition is limited to {} tracks", b.ev.limits().max_tracks));
    return;
  }
  TrackBuild t;
  t.name = name.name;
  t.name_span = name.span;
  t.kind = kind;
  t.instrument = std::move(instrument);
  if (engine != nullptr) {
    t.has_range = true;
    t.range_low = engine->range[0];
    t.range_high = engine->range[1];
  }
  // The count of tracks already appended, so it is this track's position once it is pushed at the
  // end.
  t.index = static_cast<uint32_t>(b.comp.tracks.size());
  t.span = s.span;
  // Reuses the storage of the vector handed back by the previous track.
  t.notes = std::move(b.spare_notes);
  b.track = std::move(t);
  // The body fills an empty strip; the enclosing strip is put back after the body.
  Strip saved_strip = std::exchange(b.strip, Strip{});

  // Each track draws from its own stream, a function of the seed and its
  // index only, so tracks do not disturb one another.
  const uint64_t index = b.track->index;
  {
    // Track 0 starts from (kTrackMultiplier ^ seed) + kGamma and track 1 from (2 *
    // kTrackMultiplier ^ seed) + kGamma. The state is set only inside this block.
    eval::Restore<uint64_t> stream(
        b.ev.rng().state,
        (((index + 1) * kTrackMultiplier) ^ b.comp.seed) + eval::SplitMix64::kGamma);
    // Each track's cursor starts with the composition's swing settings.
    Cursor cur;
    cur.swing_active = b.comp.swing_active;
    cur.swing_ratio = b.comp.swing_ratio;
    cur.swing_unit = b.comp.swing_unit;
    // When the nesting check fails, the body is skipped but the track is still appended.
    if (b.ev.check_nesting(body.span)) {
      eval::NestingGuard nest(b.ev);
      eval::ScopePush scope(b.ev);
      exec_stmts(b, body.stmts, ctx, cur);
    }
  }
  // Takes the finished track out of the builder and resets the field, so later statements see no
  // current track.
  TrackBuild done = std::move(*b.track);
  b.track.reset();
  // The track keeps the strip its body filled, and the builder gets the enclosing strip back.
  done.strip = std::exchange(b.strip, std::move(saved_strip));
  // Ties still open here never found a continuation; each one is warned about at the tied note's
  // span.
  for (const auto& [key, idx] : done.ties) {
    b.ev.warn("M4005", done.notes[idx].span,
              "this tie has no continuation: no note of the same pitch follows in the same voice");
  }
  done.ties.clear();
  // After an abort the program is not made: the notes are only dropped.
  if (b.ev.stopped()) {
    done.notes.clear();
  } else {
    // Notes are placed only when the evaluation was not stopped.
    place_notes(done);
  }
  // The vector goes back to the builder as the spare that the next track starts from.
  b.spare_notes = std::move(done.notes);
  b.comp.tracks.push_back(std::move(done));
}

}  // namespace

// The ExecContext argument is ignored; the body's context is chosen by the statement kind. Any
// other statement kind does nothing.
void exec_track(Builder& b, const ast::Stmt& s, ExecContext) {
  if (const auto* t = ast::get_if<ast::TrackStmt>(&s.kind)) {
    auto instrument = track_instrument(b, t->ty);
    // An engine is looked up only when the instrument resolved, and its range becomes the track's
    // range. Audio tracks get neither an instrument nor a range.
    const tonvel_ir::registry::EngineDesc* engine =
        instrument ? b.instruments.registry().engine(instrument->model) : nullptr;
    run_track(b, s, t->name, TrackKind::Instrument, std::move(instrument), engine, t->body,
              ExecContext::InstrumentTrack);
  } else if (const auto* at = ast::get_if<ast::AudioTrackStmt>(&s.kind)) {
    run_track(b, s, at->name, TrackKind::Audio, nullptr, nullptr, at->body,
              ExecContext::AudioTrack);
  }
}

}  // namespace tonvel_semantics::exec
