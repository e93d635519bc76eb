/*
 * Lays out the bar grid of a score. score_length gives the span to cover. build_measures then
 * walks forward from position 0, one bar at a time, using the signature in force. It cuts a bar
 * short where the next signature falls inside it and gathers the tempo points that fall in each
 * bar.
 */
#include "score/measures.hpp"

#include <algorithm>

#include "score/rational_ops.hpp"

namespace tonvel_interop::score {

Rational score_length(const tonvel_ir::music::Program& program) {
  // Starts at zero, so a program with no notes and no positive end gives length zero.
  Rational latest;
  for (const auto& track : program.tracks) {
    for (const auto& note : track.notes) {
      latest = std::max(latest, add_or(note.notated_start, note.notated_duration, note.notated_start));
    }
  }
  return std::max(latest, program.end);
}

std::vector<MeasureInfo> build_measures(const tonvel_ir::music::Program& program, Rational length) {
  const auto& signatures = program.signatures;
  const auto& tempos = program.tempo_map.points;
  std::vector<MeasureInfo> out;
  Rational start;
  std::size_t sig = 0;
  // The loop body runs before the stop test, so even a zero length yields measure 1.
  for (;;) {
    // The first signature holds from position 0 even if it is placed later.
    while (sig + 1 < signatures.size() && signatures[sig + 1].at <= start) ++sig;
    MeasureInfo m;
    if (!signatures.empty()) {
      // A zero numerator or denominator is raised to 1; with no signatures at all, MeasureInfo's
      // defaults stand.
      m.numerator = std::max<std::uint32_t>(1, signatures[sig].numerator);
      m.denominator = std::max<std::uint32_t>(1, signatures[sig].denominator);
    }
    m.number = static_cast<std::uint32_t>(out.size() + 1);
    m.start = start;
    m.length = Rational::make(m.numerator, m.denominator).value_or(Rational{1, 1});
    Rational end = add_or(start, m.length, start);
    if (sig + 1 < signatures.size()) {
      const Rational change = signatures[sig + 1].at;
      // For example, a 4/4 bar at 0 with a change at 3/4 becomes 3/4 long, and the next bar starts
      // at 3/4 under the new signature.
      if (change > start && change < end) {
        end = change;
        m.length = sub_or(change, start, Rational{});
      }
    }
    m.signature_change = out.empty() || out.back().numerator != m.numerator ||
                         out.back().denominator != m.denominator;
    const Rational tempo_end = add_or(start, m.length, start);
    for (const auto& p : tempos) {
      // The range is half-open, so a tempo point exactly on a bar line belongs to the bar it
      // starts.
      if (start <= p.at && p.at < tempo_end) m.tempos.push_back(TempoMark{p.bpm, p.beat_unit});
    }
    out.push_back(std::move(m));
    start = end;
    if (start >= length || out.size() >= kMaxMeasures) break;
  }
  return out;
}

}  // namespace tonvel_interop::score
