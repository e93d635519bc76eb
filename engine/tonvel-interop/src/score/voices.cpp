/*
 * Turns one part's time-ordered chords into score elements, measure by measure. assign_voices
 * first spreads the chords over at most kMaxVoices non-overlapping score voices. fill_measures
 * then walks each voice through all the measures, writing gaps as rests and chords through
 * emit_segment, which splits a length with split_notatable and spells each head with spell_in_key.
 * A chord longer than the room left in its measure is cut, and its remainder is carried into the
 * following measures with ties on both sides of each cut; all time lost to quantisation is summed
 * and returned.
 */
#include "score/voices.hpp"

#include <algorithm>
#include <compare>
#include <optional>

#include "score/notate.hpp"
#include "score/rational_ops.hpp"
#include "score/spell.hpp"

namespace tonvel_interop::score {
namespace {

// End of a chord; its start when the sum does not fit.
Rational end_of(const ChordEvent& c) { return add_or(c.start, c.duration, c.start); }

// An element with no pitches is a rest; this one spans the whole measure with NoteType Whole and
// no dots whatever the length, so a 3/4 bar gets duration 3/4 but the whole type.
Element whole_measure_rest(Rational length) {
  Element e;
  e.offset = Rational{};
  e.duration = length;
  e.note_type = NoteType::Whole;
  return e;
}

// Spells the written pitch, with the part's transposition added first: a head at 60 in a part
// transposed by 2 is spelled as 62. The tie flags stay false for emit_segment to set.
NotatedPitch head_of(const ChordEvent::Head& h, const SpellingContext& ctx) {
  NotatedPitch p;
  p.midi = h.pitch + static_cast<double>(ctx.transposition);
  const SpelledPitch s = spell_in_key(ctx.fifths, ctx.minor, p.midi);
  p.step = s.step;
  p.alter = s.alter;
  p.octave = s.octave;
  p.note_id = h.note_id;
  return p;
}

bool same_rhythm(const ChordEvent& a, const ChordEvent& b) { return a.start == b.start && a.duration == b.duration; }

// Room for `c` when every voice sounds at its start (each voice's last chord
// is the one sounding then): `c` joins a sounding chord of its rhythm, or
// two sounding chords of one rhythm merge and `c` takes the voice the second
// one leaves, which is free from before `c` starts.
bool share_a_chord(std::vector<std::vector<ChordEvent>>& voices, std::vector<std::uint32_t>& last_voice,
                   ChordEvent& c) {
  // Every voice holds at least one chord here, because a voice only opens with its first chord, so
  // back() is valid.
  for (std::vector<ChordEvent>& voice : voices) {
    if (!same_rhythm(voice.back(), c)) continue;
    voice.back().heads.insert(voice.back().heads.end(), c.heads.begin(), c.heads.end());
    return true;
  }
  for (std::size_t x = 0; x < voices.size(); ++x) {
    for (std::size_t y = x + 1; y < voices.size(); ++y) {
      ChordEvent& kept = voices[x].back();
      ChordEvent& moved = voices[y].back();
      if (!same_rhythm(kept, moved)) continue;
      // The moved chord's heads join kept in voice x, and c then replaces that chord as the last
      // of voice y; last_voice is set before the move because c is left moved-from.
      kept.heads.insert(kept.heads.end(), moved.heads.begin(), moved.heads.end());
      last_voice[y] = c.voice;
      moved = std::move(c);
      return true;
    }
  }
  return false;
}

// A chord cut at a bar line, with the length still to be written.
struct Carry {
  const ChordEvent* chord;
  Rational remaining;
};

}  // namespace

// A voice is free when its last chord has ended by c.start, an equal end included. Among the free
// voices, the first whose last chord came from c's program voice wins; otherwise the first free
// one does. Example: voice 0 ends at 1/4 and voice 1 at 1/2; a chord at 1/4 goes to voice 0 even
// when its program voice matches voice 1.
ScoreVoices assign_voices(std::vector<ChordEvent> events) {
  ScoreVoices out;
  // The program voice of the chord each score voice holds last.
  std::vector<std::uint32_t> last_voice;
  for (ChordEvent& c : events) {
    std::optional<std::size_t> chosen;
    for (std::size_t v = 0; v < out.voices.size(); ++v) {
      if (end_of(out.voices[v].back()) > c.start) continue;
      if (!chosen) chosen = v;
      if (last_voice[v] == c.voice) {
        chosen = v;
        break;
      }
    }
    if (chosen) {
      last_voice[*chosen] = c.voice;
      out.voices[*chosen].push_back(std::move(c));
    } else if (out.voices.size() < kMaxVoices) {
      last_voice.push_back(c.voice);
      out.voices.emplace_back().push_back(std::move(c));
    } else if (!share_a_chord(out.voices, last_voice, c)) {
      ++out.omitted;
    }
  }
  // Keeps voices from ever being empty: a part with no chords still has one voice, which the
  // measures fill with rests.
  if (out.voices.empty()) out.voices.emplace_back();
  return out;
}

// Each piece becomes one element at the cursor, and ties join consecutive pieces. Example: 5/8
// splits into 1/2 then 1/8, so the first piece gets tie_start and the second tie_stop. A
// ChordContinuation also ties its first piece back, and tied_on ties its last piece forward.
void emit_segment(std::vector<Element>& elements, Rational& cursor, Rational duration,
                  Segment what, const ChordEvent* chord, bool tied_on, Rational& quantised,
                  const SpellingContext& ctx) {
  std::vector<NotatedPiece> pieces;
  const Rational rest = split_notatable(duration, pieces);
  if (rest > Rational{}) quantised = add_or(quantised, rest, quantised);
  const std::size_t n = pieces.size();
  for (std::size_t i = 0; i < n; ++i) {
    const NotatedPiece& piece = pieces[i];
    Element e;
    e.offset = cursor;
    e.duration = piece.duration;
    e.note_type = piece.note_type;
    e.dots = piece.dots;
    e.tuplet = piece.tuplet;
    if (what != Segment::Rest && chord != nullptr) {
      e.articulation = chord->articulation;
      e.span = chord->span;
      for (const ChordEvent::Head& h : chord->heads) {
        NotatedPitch p = head_of(h, ctx);
        p.tie_stop = what == Segment::ChordContinuation || i > 0;
        p.tie_start = tied_on || i + 1 < n;
        e.pitches.push_back(p);
      }
      // Heads end up lowest first by written MIDI number; strong_order gives a total order even
      // for NaN, and the stable sort keeps heads of equal pitch in chord order.
      std::stable_sort(e.pitches.begin(), e.pitches.end(),
                       [](const NotatedPitch& a, const NotatedPitch& b) {
                         return std::strong_order(a.midi, b.midi) < 0;
                       });
    }
    elements.push_back(std::move(e));
    cursor = add_or(cursor, piece.duration, cursor);
  }
  cursor = add_or(cursor, rest, cursor);
}

Rational fill_measures(const ScoreVoices& voices, const std::vector<MeasureInfo>& measures,
                       const SpellingContext& ctx, std::vector<PartMeasure>& out) {
  out.assign(measures.size(), PartMeasure{});
  for (PartMeasure& pm : out) pm.voices.resize(voices.voices.size());
  Rational quantised;

  for (std::size_t v = 0; v < voices.voices.size(); ++v) {
    const std::vector<ChordEvent>& chords = voices.voices[v];
    std::size_t next = 0;
    std::optional<Carry> carry;
    for (std::size_t m = 0; m < measures.size(); ++m) {
      const Rational start = measures[m].start;
      const Rational length = measures[m].length;
      const Rational end = add_or(start, length, start);
      std::vector<Element> elements;
      Rational cursor;
      bool full = false;

      // A carried chord fills the measure first. Example with bars of length 1: a chord of 9/4 at
      // 0 writes 1 and carries 5/4. The next bar writes 1, is still cut, ties on and lets no other
      // chord start there. The third bar writes 1/4 and frees the rest of the bar.
      if (carry) {
        const Rational piece = min_of(length, carry->remaining);
        const bool cut = piece < carry->remaining;
        emit_segment(elements, cursor, piece, Segment::ChordContinuation, carry->chord, cut,
                     quantised, ctx);
        if (cut) {
          carry->remaining = sub_or(carry->remaining, piece, Rational{});
          full = true;
        } else {
          carry.reset();
        }
      }

      while (!full && next < chords.size()) {
        const ChordEvent& c = chords[next];
        if (c.start >= end) break;
        if (c.start < start) {
          // Before the first measure: placed in a voice, never written.
          ++next;
          continue;
        }
        const Rational rel = sub_or(c.start, start, Rational{});
        if (cursor < rel) {
          emit_segment(elements, cursor, sub_or(rel, cursor, Rational{}), Segment::Rest, nullptr,
                       false, quantised, ctx);
        }
        cursor = rel;
        const Rational piece = min_of(c.duration, sub_or(length, rel, Rational{}));
        const bool cut = piece < c.duration;
        emit_segment(elements, cursor, piece, Segment::ChordStart, &c, cut, quantised, ctx);
        ++next;
        if (cut) {
          carry = Carry{&c, sub_or(c.duration, piece, Rational{})};
          full = true;
        }
      }

      if (cursor < length) {
        if (elements.empty() && cursor == Rational{}) {
          elements.push_back(whole_measure_rest(length));
        } else {
          emit_segment(elements, cursor, sub_or(length, cursor, Rational{}), Segment::Rest,
                       nullptr, false, quantised, ctx);
        }
      }
      out[m].voices[v] = std::move(elements);
    }
  }
  return quantised;
}

}  // namespace tonvel_interop::score
