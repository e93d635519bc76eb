#pragma once
// What evaluation reads of the composition being built: the position of the
// statement that runs, the tempo at the start, the key and the time
// signatures. Bars and beats, seconds() and degree() depend on them. The
// composition builder owns and writes it; the evaluator only reads it.

#include <cstdint>
#include <optional>
#include <vector>

#include "tonvel_ir/diag/span.hpp"
#include "tonvel_ir/music/key.hpp"
#include "tonvel_ir/time/rational.hpp"

namespace tonvel_semantics::eval {

struct SignatureAt {
  tonvel_ir::time::Rational position;
  uint32_t numerator = 4;
  uint32_t denominator = 4;
  tonvel_ir::diag::Span span;
};

struct MusicContext {
  // The position of the statement running, in whole notes.
  tonvel_ir::time::Rational position;
  // The tempo set at the start; durations of instrument parameters become
  // seconds at it.
  double tempo = 120.0;
  // The key of the composition; none until a key statement runs.
  std::optional<tonvel_ir::music::Key> key;
  // Sorted by position; 4/4 at the start until a signature statement runs.
  std::vector<SignatureAt> signatures{SignatureAt{tonvel_ir::time::Rational::integer(0), 4, 4, {}}};

  // The denominator of the time signature in force at a position (4 when none).
  uint32_t signature_at(const tonvel_ir::time::Rational& at) const {
    const SignatureAt* s = signature_point_at(at);
    return s ? s->denominator : 4;
  }
  // The signature point in force at a position, if any.
  const SignatureAt* signature_point_at(const tonvel_ir::time::Rational& at) const {
    const SignatureAt* found = nullptr;
    for (const auto& s : signatures) {
      if (s.position <= at) found = &s;
    }
    return found;
  }
};

}  // namespace tonvel_semantics::eval
