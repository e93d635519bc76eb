#pragma once
// The composition builder: the state the statements of one composition
// build (the composition, the track whose body runs, the strip that effects
// and settings write to, the musical context evaluation reads) beside the
// evaluator that computes their values and the resolver of their
// instruments. Statement handlers take it; helpers that only compute a
// value take the evaluator alone.

#include <cstdint>
#include <optional>

#include "eval/evaluator.hpp"
#include "eval/music_context.hpp"
#include "exec/state.hpp"
#include "instr/resolver.hpp"

namespace tonvel_semantics::exec {

struct Builder {
  // Attaches the musical context to the evaluator for as long as the builder
  // lives; both the evaluator and the resolver must outlive it.
  Builder(eval::Evaluator& evaluator, instr::Resolver& resolver)
      : ev(evaluator), instruments(resolver) {
    ev.attach(&music);
  }
  ~Builder() { ev.attach(nullptr); }
  Builder(const Builder&) = delete;
  Builder& operator=(const Builder&) = delete;

  eval::Evaluator& ev;
  instr::Resolver& instruments;

  // Position, tempo, key and signatures, read by evaluation.
  eval::MusicContext music;
  Comp comp;
  // The track whose body is running, if any.
  std::optional<TrackBuild> track;
  // The strip that effects, sends, settings and automation write to.
  Strip strip;
  // The emptied pending-note store of the last track, lent to the next so
  // that its memory is used again rather than taken afresh.
  PendingNotes spare_notes;
  uint64_t notes_produced = 0;
};

}  // namespace tonvel_semantics::exec
