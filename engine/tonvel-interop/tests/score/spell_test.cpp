// Pitch spelling in the key and the key signature of a program's key.

#include <gtest/gtest.h>

#include "score/spell.hpp"

namespace tonvel_interop::score {
namespace {

using tonvel_ir::music::Key;
using tonvel_ir::music::Mode;

TEST(SpellInKey, LettersAlterationsAndOctaves) {
  struct Case {
    int fifths;
    bool minor;
    double pitch;
    SpelledPitch expected;  // alter, step, octave
    const char* what;
  };
  const std::vector<Case> cases{
      {0, false, 60, {0, 0, 4}, "middle C"},
      {0, false, 59, {0, 6, 3}, "B below it"},
      {0, false, 61, {1, 0, 4}, "sharps in C major"},
      {-1, false, 61, {-1, 1, 4}, "flats on the flat side"},
      {0, false, 0, {0, 0, -1}, "MIDI 0"},
      {0, false, -1, {0, 6, -2}, "negative pitches floor their octave"},
      {0, false, 60.5, {0.5, 0, 4}, "a quarter tone keeps its fraction"},
      {0, false, 61.5, {-0.5, 1, 4}, "halves round away from zero: D a quarter tone low"},
      {6, false, 65, {1, 2, 4}, "E sharp from six sharps"},
      {5, false, 65, {0, 3, 4}, "F below six sharps"},
      {7, false, 72, {1, 6, 4}, "B sharp in the octave below"},
      {-6, false, 71, {-1, 0, 5}, "C flat in the octave above"},
      {-7, false, 64, {-1, 3, 4}, "F flat from seven flats"},
      {-1, true, 61, {1, 0, 4}, "D minor: the leading tone is C sharp"},
      {-1, true, 71, {0, 6, 4}, "D minor: the raised sixth is B natural"},
      {-1, true, 70, {-1, 6, 4}, "D minor: B flat stays"},
      {-2, true, 66, {1, 3, 4}, "G minor: F sharp, not G flat"},
      {-2, true, 64, {0, 2, 4}, "G minor: E natural"},
      {4, true, 72, {1, 6, 4}, "C sharp minor: B sharp, an octave down"},
      {0, true, 68, {1, 4, 4}, "A minor: G sharp"},
      {-1, true, 61.25, {1.25, 0, 4}, "a microtonal leading tone keeps its fraction"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(spell_in_key(static_cast<std::int8_t>(c.fifths), c.minor, c.pitch), c.expected)
        << c.what;
  }
}

TEST(KeySignature, SharpOrFlatSideFollowsTheTonic) {
  struct Case {
    std::optional<Key> key;
    int fifths;
    bool minor;
  };
  auto k = [](int tonic, int accidental, int letter, Mode mode) {
    return Key{static_cast<std::uint8_t>(tonic), static_cast<std::int8_t>(accidental),
               static_cast<std::uint8_t>(letter), mode};
  };
  const std::vector<Case> cases{
      {std::nullopt, 0, false},
      {k(0, 0, 0, Mode::Major), 0, false},
      {k(6, -1, 4, Mode::Major), -6, false},     // G flat major
      {k(6, 1, 3, Mode::Major), 6, false},       // F sharp major
      {k(5, 0, 3, Mode::Phrygian), -5, false},   // F phrygian
      {k(10, 1, 5, Mode::Minor), 7, true},       // A sharp minor
      {k(3, 1, 1, Mode::Major), -3, false},      // D sharp major written as E flat
      {k(2, 0, 1, Mode::Minor), -1, true},       // D minor
      {k(10, -1, 6, Mode::Major), -2, false},    // B flat major
      {k(1, 1, 0, Mode::Major), 7, false},       // C sharp major
      {k(1, -1, 1, Mode::Major), -5, false},     // D flat major
      {k(11, -1, 0, Mode::Major), -7, false},    // C flat major
      {k(11, 0, 6, Mode::Major), 5, false},      // B major
      {k(4, 0, 2, Mode::Dorian), 2, false},      // E dorian
      {k(9, 0, 5, Mode::Blues), 0, true},        // A blues
      {k(6, -1, 4, Mode::Minor), 3, true},       // G flat minor: no room for nine flats
  };
  for (const Case& c : cases) {
    const KeySignature sig = key_signature(c.key);
    EXPECT_EQ(sig.fifths, c.fifths) << (c.key ? static_cast<int>(c.key->tonic) : -1);
    EXPECT_EQ(sig.minor, c.minor) << (c.key ? static_cast<int>(c.key->tonic) : -1);
  }
}

}  // namespace
}  // namespace tonvel_interop::score
