#include "score/engrave.hpp"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdlib>
#include <map>
#include <tuple>
#include <utility>

#include "score/notate.hpp"
#include "score/rational_ops.hpp"
#include "tonvel_base/saturate.hpp"

namespace tonvel_interop::score {
namespace {

// Beams group notes by beat index floor(offset / beat + this): the slack
// keeps an offset that sits exactly on a beat from falling into the previous
// one through rounding.
constexpr double kBeatSlack = 1e-9;

// Diatonic position (octave × 7 + step, middle C = 28) of the staff's middle
// line: B4 in treble and percussion, D3 in bass, C4 in alto.
int middle_line(Clef clef) {
  switch (clef) {
    case Clef::Treble: return 34;
    case Clef::Bass: return 22;
    case Clef::Alto: return 28;
    case Clef::Percussion: return 34;
  }
  return 34;
}

// Letters in the order sharps (F C G D A E B) and flats (B E A D G C F) enter
// a key signature.
constexpr std::array<std::uint8_t, 7> kSharpOrder{3, 0, 4, 1, 5, 2, 6};
constexpr std::array<std::uint8_t, 7> kFlatOrder{6, 2, 5, 1, 4, 0, 3};

std::array<int, 7> key_alterations(std::int8_t fifths) {
  std::array<int, 7> alter{};
  const int count = std::min(7, std::abs(static_cast<int>(fifths)));
  for (int i = 0; i < count; ++i) {
    if (fifths > 0) alter[kSharpOrder[static_cast<std::size_t>(i)]] = 1;
    else alter[kFlatOrder[static_cast<std::size_t>(i)]] = -1;
  }
  return alter;
}

bool is_measure_rest(const Element& e, const MeasureInfo& m) {
  return e.offset == Rational{} && e.duration == m.length;
}

// Phase 1: a rest that starts off the beat and runs over the next beat is
// written as the rest up to that beat and the rest after it.
void split_rests_at_beats(std::vector<Element>& voice, const MeasureInfo& m, Rational beat) {
  std::vector<Element> out;
  out.reserve(voice.size());
  for (Element& e : voice) {
    if (!e.is_rest() || is_measure_rest(e, m) || e.tuplet) {
      out.push_back(std::move(e));
      continue;
    }
    const auto in_beats = tonvel_ir::time::checked_div(e.offset, beat);
    const auto end = tonvel_ir::time::checked_add(e.offset, e.duration);
    // The first beat after the rest's start.
    const auto next_beat = tonvel_base::saturating_cast<std::int64_t>(
        std::floor(e.offset.to_double() / beat.to_double()) + 1.0);
    const auto next = tonvel_ir::time::checked_mul(beat, Rational::integer(next_beat));
    if (!in_beats || in_beats->den == 1 || !end || !next || !(*next < *end)) {
      out.push_back(std::move(e));
      continue;
    }
    std::vector<NotatedPiece> pieces;
    split_notatable(sub_or(*next, e.offset, Rational{}), pieces);
    split_notatable(sub_or(*end, *next, Rational{}), pieces);
    Rational at = e.offset;
    for (const NotatedPiece& p : pieces) {
      Element r = e;
      r.offset = at;
      r.duration = p.duration;
      r.note_type = p.note_type;
      r.dots = p.dots;
      r.tuplet = p.tuplet;
      out.push_back(std::move(r));
      at = add_or(at, p.duration, at);
    }
  }
  voice = std::move(out);
}

// Phase 2: a sign is printed where a head's alteration differs from the one
// in force for its letter and octave: the last one written in this measure
// (in any voice of the part), else the key signature's. Tied continuations
// neither show one nor change what is in force.
void mark_accidentals(PartMeasure& pm, const std::array<int, 7>& key) {
  std::vector<std::tuple<Rational, std::size_t, std::size_t>> order;
  for (std::size_t v = 0; v < pm.voices.size(); ++v) {
    for (std::size_t i = 0; i < pm.voices[v].size(); ++i) {
      if (!pm.voices[v][i].is_rest()) order.emplace_back(pm.voices[v][i].offset, v, i);
    }
  }
  std::sort(order.begin(), order.end());
  std::map<std::pair<std::int8_t, std::uint8_t>, int> in_force;
  for (const auto& [offset, v, i] : order) {
    for (NotatedPitch& p : pm.voices[v][i].pitches) {
      const auto where = std::make_pair(p.octave, p.step);
      const auto found = in_force.find(where);
      const int current = found != in_force.end() ? found->second : key[p.step % 7];
      if (p.tie_stop) {
        p.show_accidental = false;
        continue;
      }
      const int a = tonvel_base::saturating_cast<int>(std::round(p.alter));
      p.show_accidental = a != current;
      in_force[where] = a;
    }
  }
}

bool beamable(const Element& e) { return !e.is_rest() && e.note_type >= NoteType::Eighth; }

// Up when the head farthest from the middle line (the later one on a tie)
// lies below it; a head on the line gives a stem down.
template <typename It>
bool stem_up_by_pitch(It first, It last, int middle) {
  int farthest = 0;
  int farthest_abs = -1;
  for (It e = first; e != last; ++e) {
    for (const NotatedPitch& p : e->pitches) {
      const int d = static_cast<int>(p.octave) * 7 + static_cast<int>(p.step) - middle;
      if (std::abs(d) >= farthest_abs) {
        farthest = d;
        farthest_abs = std::abs(d);
      }
    }
  }
  return farthest < 0;
}

// Phase 3: beams over runs of eighths and shorter within one beat, stems by
// voice when several voices hold notes, else by pitch.
void beam_and_stem(PartMeasure& pm, Rational beat, int middle) {
  std::size_t voices_with_notes = 0;
  for (const auto& voice : pm.voices) {
    if (std::any_of(voice.begin(), voice.end(), [](const Element& e) { return !e.is_rest(); })) {
      ++voices_with_notes;
    }
  }
  const bool by_voice = voices_with_notes >= 2;
  const double beat_value = beat.to_double();
  auto beat_index = [&](const Element& e) {
    return std::floor(e.offset.to_double() / beat_value + kBeatSlack);
  };

  for (std::size_t v = 0; v < pm.voices.size(); ++v) {
    auto& voice = pm.voices[v];
    const bool voice_up = v % 2 == 0;
    std::size_t k = 0;
    while (k < voice.size()) {
      voice[k].beam = Beam::None;
      if (!beamable(voice[k])) {
        ++k;
        continue;
      }
      const double index = beat_index(voice[k]);
      std::size_t end = k + 1;
      while (end < voice.size() && beamable(voice[end]) && beat_index(voice[end]) == index) ++end;
      if (end - k >= 2) {
        for (std::size_t j = k; j < end; ++j) {
          voice[j].beam = j == k ? Beam::Begin : (j + 1 == end ? Beam::End : Beam::Continue);
        }
      }
      const auto first = voice.begin() + static_cast<std::ptrdiff_t>(k);
      const auto last = voice.begin() + static_cast<std::ptrdiff_t>(end);
      const bool up = by_voice ? voice_up : stem_up_by_pitch(first, last, middle);
      for (auto e = first; e != last; ++e) e->stem_up = up;
      k = end;
    }
    for (auto e = voice.begin(); e != voice.end(); ++e) {
      if (e->is_rest() || e->note_type >= NoteType::Eighth) continue;
      e->stem_up = by_voice ? voice_up : stem_up_by_pitch(e, e + 1, middle);
    }
  }
}

}  // namespace

Rational beat_of(const MeasureInfo& m) {
  if (m.denominator == 8 && m.numerator >= 6 && m.numerator % 3 == 0) return Rational{3, 8};
  if (m.denominator < 2) return Rational{1, 1};
  return Rational{1, static_cast<std::int64_t>(m.denominator)};
}

void engrave(Score& score) {
  const std::array<int, 7> key = key_alterations(score.fifths);
  for (Part& part : score.parts) {
    const int middle = middle_line(part.clef);
    for (std::size_t i = 0; i < part.measures.size() && i < score.measures.size(); ++i) {
      PartMeasure& pm = part.measures[i];
      const MeasureInfo& m = score.measures[i];
      const Rational beat = beat_of(m);
      for (auto& voice : pm.voices) split_rests_at_beats(voice, m, beat);
      mark_accidentals(pm, key);
      beam_and_stem(pm, beat, middle);
    }
  }
}

}  // namespace tonvel_interop::score
