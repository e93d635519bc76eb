/*
 * A fixed table of named one-track compositions, and a lookup into it by name. compositions()
 * builds the table once, on its first call, as a function-local static, so every caller shares one
 * vector, and the references composition_source returns stay valid until the program ends. Each
 * source comes from one_track: the first argument is the body, the second holds lines placed
 * before the instrument (key, signature, tempo), and the third names the track.
 */
#include "support/compositions.hpp"

#include <stdexcept>

#include "support/compile.hpp"

namespace tonvel_interop::testing {

const std::vector<Composition>& compositions() {
  // The body lines add up as their names say: in "dotted", 3/8 + 1/8 + 3/8 + 1/8 makes 1 whole
  // note, and a double-dotted 7/8 follows. In "transposed", "clarinet" is the track's name, while
  // the instrument stays the GrandPiano default.
  static const std::vector<Composition> all{
      {"dotted", one_track("play C4 duration 3/8\nplay D4 duration 1/8\nplay E4 duration 3/8\n"
                           "play F4 duration 1/8\nplay G4 duration 7/8")},
      {"ties_over_bar_lines",
       one_track("rest 3/4\nplay C5 duration 1\nplay [E4, G4] duration 5/16")},
      {"tuplets",
       one_track("tuplet 3 in 2 { play C5 duration 1/8; play D5 duration 1/8; play E5 duration 1/8 }\n"
                 "tuplet 5 in 4 { play F5 duration 1/16; play E5 duration 1/16; "
                 "play D5 duration 1/16; play C5 duration 1/16; play B4 duration 1/16 }\n"
                 "tuplet 3 in 2 { play A4 duration 1/4; play G4 duration 1/4; play F4 duration 1/4 }")},
      {"rests_fill_measures", one_track("play C5\nrest 1/4\nplay D5 duration 1/8")},
      {"two_voices",
       one_track("voice { play E5 duration 1/2; play D5 duration 1/2 }\n"
                 "voice { play C4 duration 1/8; play D4 duration 1/8; play E4 duration 1/8; "
                 "play F4 duration 1/8; play G4 duration 1/2 }")},
      {"four_voices",
       one_track("voice { play C6 duration 1/2; play B5 duration 1/2 }\n"
                 "voice { play E5 duration 1 }\n"
                 "voice { play G4 duration 1/2; play A4 duration 1/2 }\n"
                 "voice { play C4 duration 1 }")},
      {"accidentals",
       one_track("play F#4\nplay F#4\nplay F#5\nplay C5\nplay F4\nplay F#4\nplay F4\nplay G4")},
      {"key_sharps", one_track("play F#4\nplay C#5\nplay F4\nplay C5", "key D major")},
      {"key_flats", one_track("play Bb4\nplay Eb5\nplay B4\nplay E5", "key Bb major")},
      {"key_minor", one_track("play D5\nplay C#5\nplay Bb4\nplay B4", "key D minor")},
      {"beams_4_4",
       one_track("play C5 duration 1/8\nplay D5 duration 1/8\nplay E5 duration 1/8\n"
                 "play F5 duration 1/8\nplay G4 duration 1/16\nplay A4 duration 1/16\n"
                 "play B4 duration 1/16\nplay C5 duration 1/16\nplay D5\n")},
      {"beams_3_4",
       one_track("repeat 2 { play C5 duration 1/8\nplay D5 duration 1/8\nplay E5 duration 1/8 }",
                 "signature 3/4")},
      {"beams_6_8",
       one_track("repeat 2 { play C5 duration 1/8\nplay D5 duration 1/8\nplay E5 duration 1/8 }\n"
                 "play F5 duration 3/8\nplay E5 duration 1/8\nplay D5 duration 1/8\n"
                 "play C5 duration 1/8",
                 "signature 6/8")},
      {"stems",
       one_track("play B4\nplay A4\nplay C4 duration 1/8\nplay D4 duration 1/8\n"
                 "play A5 duration 1/8\nplay B5 duration 1/8")},
      {"metre_change",
       one_track("play C5 duration 1\nsignature 3/4\nplay D5 duration 3/4\nsignature 6/8\n"
                 "play E5 duration 3/8\nplay F5 duration 3/8")},
      {"pickup", one_track("signature 1/4\nplay G4\nsignature 4/4\nplay C5 duration 1")},
      {"articulations_and_chords",
       one_track("play [C4, E4, G4] staccato\nplay D5 marcato\nplay E5 pizzicato\n"
                 "play F5 tremolo\nplay G5 accent duration 1/2\nplay A5 tenuto duration 1/2",
                 "tempo 96bpm")},
      {"transposed",
       one_track("score_transposition 2\nplay Bb3\nplay C4\nplay D4 duration 1/2", "", "clarinet")},
  };
  // A reference to the static is returned, so the table is never copied.
  return all;
}

const std::string& composition_source(const std::string& name) {
  // This is a linear search; the names in the table are all distinct, so at most one entry
  // matches.
  for (const Composition& c : compositions()) {
    if (c.name == name) return c.source;
  }
  // An unknown name throws instead of returning an empty source, so a test with a misspelt name
  // fails loudly.
  throw std::runtime_error("no composition named " + name);
}

}  // namespace tonvel_interop::testing
