#pragma once
// The type names a Tonvel source may write for a declaration, a parameter or
// a function result.

#include <array>
#include <string_view>

namespace tonvel_semantics::eval {

// The 27 type names, in order (also the suggestion candidates).
inline constexpr std::array<std::string_view, 27> kTypeNames = {
    "Any",           "Number",     "Bool", "String",      "Pitch",     "Note",         "Interval",
    "Duration",      "Beat",       "Bar",  "Time",        "Frequency", "Gain",         "Tempo",
    "TimeSignature", "Velocity",   "Pan",  "List",        "Chord",     "Scale",        "Pattern",
    "Sequence",      "Instrument", "Bus",  "AudioBuffer", "Signal",    "ControlSignal"};

}  // namespace tonvel_semantics::eval
