/*
 * Defines one compile-time constant holding a complete source text in the composition language,
 * which callers read as a view without copying it.
 */
#pragma once
// The main source of every new document.

#include <string_view>

namespace tonvel_ui::models::templates {

// The adjacent literals join into one static string, so the view never dangles; inline constexpr
// gives every including file the same single definition. The text declares tempo, key and
// signature, two instruments (one playing chords, one playing single notes) and a master block.
inline constexpr std::string_view kStarter =
    "import std.music\n"
    "import std.instruments\n"
    "import std.effects\n"
    "\n"
    "composition \"Untitled\" {\n"
    "    tempo 96bpm\n"
    "    key D minor\n"
    "    signature 4/4\n"
    "\n"
    "    instrument piano: GrandPiano {\n"
    "        gain -3dB\n"
    "        sequence {\n"
    "            chord [D3, A3, D4] duration 1/2\n"
    "            chord [F3, A3, C4] duration 1/2\n"
    "            chord [G3, Bb3, D4] duration 1/2\n"
    "            chord [A3, C#4, E4] duration 1/2\n"
    "        }\n"
    "        effects { reverb hall(mix: 0.2) }\n"
    "    }\n"
    "\n"
    "    instrument lead: ConcertStrings {\n"
    "        gain -9dB\n"
    "        articulation legato\n"
    "        play D5 duration 1/1\n"
    "        play E5 duration 1/2\n"
    "        play C#5 duration 1/2\n"
    "    }\n"
    "\n"
    "    master {\n"
    "        sample_rate 48000Hz\n"
    "        peak_limit -1dB\n"
    "    }\n"
    "}\n";

}  // namespace tonvel_ui::models::templates
