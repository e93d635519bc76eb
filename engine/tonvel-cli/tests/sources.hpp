#pragma once
// Small Tonvel sources the end-to-end tests compile.

#include <string_view>

namespace tonvel_cli::testing {

// Two quarter notes at 120 bpm: one second, two notes, one track.
inline constexpr std::string_view kSong =
    "composition \"Song\" {\n"
    "    tempo 120bpm\n"
    "    instrument lead: synth {\n"
    "        play C4 duration 1/4\n"
    "        play E4 duration 1/4\n"
    "    }\n"
    "}\n";

// An unknown name in a track: an error on line 4.
inline constexpr std::string_view kBroken =
    "composition \"Broken\" {\n"
    "    tempo 120bpm\n"
    "    instrument lead: synth {\n"
    "        play nowhere duration 1/4\n"
    "    }\n"
    "}\n";

// A composition without tracks compiles, with a warning that it is silent.
inline constexpr std::string_view kSilent =
    "composition \"Quiet\" {\n"
    "    tempo 90bpm\n"
    "}\n";

// A module without a composition.
inline constexpr std::string_view kModule = "fn double(x) {\n    return x * 2\n}\n";

}  // namespace tonvel_cli::testing
