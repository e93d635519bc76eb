#include "score/spell.hpp"

#include <array>
#include <cmath>

#include "tonvel_base/fault.hpp"
#include "tonvel_base/saturate.hpp"

namespace tonvel_interop::score {
namespace {

struct Spelling {
  std::uint8_t step;
  std::int8_t alter;
};

// Pitch classes 0 to 11 spelled with flats (flat keys) or sharps (the rest).
constexpr std::array<Spelling, 12> kFlatTable{{{0, 0}, {1, -1}, {1, 0}, {2, -1}, {2, 0}, {3, 0},
                                               {4, -1}, {4, 0}, {5, -1}, {5, 0}, {6, -1}, {6, 0}}};
constexpr std::array<Spelling, 12> kSharpTable{{{0, 0}, {0, 1}, {1, 0}, {1, 1}, {2, 0}, {3, 0},
                                                {3, 1}, {4, 0}, {4, 1}, {5, 0}, {5, 1}, {6, 0}}};

// Pitch class of each natural letter C D E F G A B.
constexpr std::array<int, 7> kNaturalPitchClass{0, 2, 4, 5, 7, 9, 11};

int floor_div(std::int64_t a, std::int64_t b) {
  std::int64_t q = a / b;
  if ((a % b != 0) && ((a < 0) != (b < 0))) --q;
  return static_cast<int>(q);
}

int mod12(std::int64_t v) { return static_cast<int>(((v % 12) + 12) % 12); }

// Letter and alteration of a pitch class in the key, with the octave shift
// of the spellings that cross a C (B sharp belongs to the octave below, C
// flat to the one above).
struct KeySpelling {
  Spelling spelling;
  int octave_shift;
};

KeySpelling spell_class(std::int8_t fifths, int pc) {
  if (fifths >= 6 && pc == 5) return {{2, 1}, 0};    // E sharp
  if (fifths >= 7 && pc == 0) return {{6, 1}, -1};   // B sharp
  if (fifths <= -6 && pc == 11) return {{0, -1}, 1};  // C flat
  if (fifths <= -7 && pc == 4) return {{3, -1}, 0};  // F flat
  return {(fifths < 0 ? kFlatTable : kSharpTable)[static_cast<std::size_t>(pc)], 0};
}

// Sharps of the major key on pitch class r when written on the sharp side
// (C G D A E B F# C# G# D# A# E#); s - 12 is its flat-side twin.
constexpr std::array<int, 12> kSharpSideFifths{0, 7, 2, 9, 4, 11, 6, 1, 8, 3, 10, 5};

}  // namespace

SpelledPitch spell_in_key(std::int8_t fifths, bool minor, double written_pitch) {
  const auto n = tonvel_base::saturating_cast<std::int64_t>(std::round(written_pitch));
  const double fraction = written_pitch - static_cast<double>(n);
  const int pc = mod12(n);
  const KeySpelling k = spell_class(fifths, pc);
  SpelledPitch out;
  out.step = k.spelling.step;
  out.alter = static_cast<double>(k.spelling.alter) + fraction;
  out.octave = static_cast<std::int8_t>(floor_div(n, 12) - 1 + k.octave_shift);

  if (minor) {
    // The leading tone goes on the letter below the tonic, the raised sixth
    // two letters below, when a single sharp or flat is enough for it.
    const int tonic = mod12(7 * static_cast<int>(fifths) + 9);
    const int tonic_step = spell_class(fifths, tonic).spelling.step;
    int wanted = -1;
    if (pc == (tonic + 11) % 12) wanted = (tonic_step + 6) % 7;
    if (pc == (tonic + 9) % 12) wanted = (tonic_step + 5) % 7;
    if (wanted >= 0) {
      const int diff = mod12(pc - kNaturalPitchClass[static_cast<std::size_t>(wanted)] + 5) - 5;
      if (diff >= -1 && diff <= 1) {
        out.step = static_cast<std::uint8_t>(wanted);
        out.alter = static_cast<double>(diff) + fraction;
        out.octave = static_cast<std::int8_t>(floor_div(n - diff, 12) - 1);
      }
    }
  }
  return out;
}

KeySignature key_signature(const std::optional<tonvel_ir::music::Key>& key) {
  if (!key) return {};
  const int r = (key->tonic + tonvel_ir::music::mode_facts(key->mode).relative_major) % 12;
  const int s = kSharpSideFifths[static_cast<std::size_t>(r)];
  const bool flat_side_tonic_spelling = r == 1 || r == 3 || r == 5 || r == 8 || r == 10;
  bool use_flats = false;
  if (key->tonic_accidental < 0) {
    use_flats = s - 12 >= -7;
  } else if (key->tonic_accidental == 0) {
    use_flats = flat_side_tonic_spelling;
  } else {
    use_flats = r == 3 || r == 5 || r == 8 || r == 10;
  }
  const int fifths = tonvel_base::clamp(use_flats ? s - 12 : s, -7, 7);
  return KeySignature{static_cast<std::int8_t>(fifths), tonvel_ir::music::mode_facts(key->mode).minor};
}

}  // namespace tonvel_interop::score
