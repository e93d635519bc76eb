/*
 * Supplies a fixed catalogue of example snippets for the library, each with a title, a summary, a
 * scope word ("track", "composition" or "top") and its source code, plus a hash over those four
 * fields. all() builds the table once, on its first call, as a function-local static. The span it
 * returns stays valid for the rest of the program, and every call sees the same storage.
 */
#include "tonvel_ui/core/library/library_snippet.hpp"

#include <array>

#include "tonvel_bridge/record_hash.hpp"

namespace tonvel_ui::core {

// The array size must match the entries. One entry too many fails to compile. Too few leaves the
// trailing snippets value-initialized, with empty fields, and all() would still return them.
std::span<const LibrarySnippet> LibrarySnippet::all() {
  static const std::array<LibrarySnippet, 12> snippets = {{
      {"Chord progression", "Four chords, half a bar each.", "track",
       "chord [C3, G3, E4] duration 1/2\n"
       "chord [A2, E3, C4] duration 1/2\n"
       "chord [F2, C3, A3] duration 1/2\n"
       "chord [G2, D3, B3] duration 1/2"},
      {"Repeat", "Plays a figure a fixed number of times.", "track",
       "repeat 4 {\n"
       "    play C4 duration 1/8\n"
       "    play E4 duration 1/8\n"
       "    play G4 duration 1/4\n"
       "}"},
      {"Triplet", "Three notes in the time of two.", "track",
       "tuplet 3 in 2 {\n"
       "    play C4 duration 1/8\n"
       "    play D4 duration 1/8\n"
       "    play E4 duration 1/8\n"
       "}"},
      {"Two voices", "Independent lines starting together on one track.", "track",
       "voice {\n"
       "    play E4 duration 1/2\n"
       "    play D4 duration 1/2\n"
       "}\n"
       "voice {\n"
       "    play C3 duration 1/1\n"
       "}"},
      {"Loop over a list", "Bounded iteration over pitches.", "track",
       "for p in [C4, E4, G4, B4] {\n"
       "    play p duration 1/8\n"
       "}"},
      {"Transposed block", "Everything inside sounds a fifth higher.", "track",
       "transpose 7st {\n"
       "    play C4 duration 1/4\n"
       "    play D4 duration 1/4\n"
       "}"},
      {"Staccato and accent", "Articulations change length and velocity by documented rules.", "track",
       "play C4 duration 1/4 staccato\n"
       "play E4 duration 1/4 accent\n"
       "play G4 duration 1/2 tenuto"},
      {"Rest", "Silence that advances the cursor.", "track", "rest 1/4"},
      {"Tempo change", "A new tempo from the cursor on.", "track", "tempo 90bpm"},
      {"Marker", "A named position shown on the timeline ruler.", "composition", "marker \"Chorus\" at 4bars"},
      {"Reverb bus", "A bus with a hall reverb; send tracks to it with `send hall -10dB`.", "composition",
       "bus hall {\n"
       "    effects { reverb hall(mix: 1.0) }\n"
       "}"},
      {"Function", "A pure function with typed parameters.", "top",
       "fn double(x: Number) -> Number {\n"
       "    return x * 2\n"
       "}"},
  }};
  // Converts to a span over the whole static array, so callers see exactly the 12 entries and may
  // keep the span.
  return snippets;
}

// Combines all four string members in order, so the hash covers every field that describes a
// snippet.
std::size_t hash_value(const LibrarySnippet& snippet) {
  return tonvel_bridge::hash_members(snippet.title, snippet.summary, snippet.scope, snippet.code);
}

}  // namespace tonvel_ui::core
