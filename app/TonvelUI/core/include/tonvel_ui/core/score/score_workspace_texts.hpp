#pragma once
// The texts of the score workspace: its bar (summary, warnings, export
// outcomes, zoom), its empty states, its popovers, and the file names its
// exports propose.

#include <array>
#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

namespace tonvel_ui::core::score {

// "2 parts · 16 measures · 3 pages".
std::string summary_text(std::size_t parts, std::size_t measures, std::size_t pages);
// "2 approximation(s)".
std::string warnings_label(std::size_t count);
// "• " and the warning.
std::string bullet(std::string_view item);
// "PDF written: 3 page(s)".
std::string pdf_written_text(std::size_t pages);
// "Exported song.mid", or "Exported with 2 approximation(s): a; b".
std::string exported_text(std::string_view file_name, const std::vector<std::string>& warnings);
// The zoom as a whole percentage, truncated: 1.25 → 125, 0.999 → 99.
long long zoom_percent(double zoom);
// "125 %" for the readout, "125 percent" for the slider's value.
std::string zoom_readout(double zoom);
std::string zoom_accessible_value(double zoom);

struct EmptyStateText {
  const char* title;
  const char* message;
};
inline constexpr EmptyStateText kNothingToNotate{"Nothing to notate", "The composition has no instrument track with notes."};
inline constexpr EmptyStateText kNoScoreYet{"No score yet", "Compile the composition: its notes are transcribed here."};
inline constexpr const char* kNoScoreTitle = "No score";
inline constexpr const char* kEmptyStateImage = "music.note.list";

inline constexpr const char* kWarningsHeading = "What the notation could not write exactly";
inline constexpr const char* kLimitsButton = "Transcription, not engraving";

// The limits popover: a title, a paragraph, and what the score handles and
// does not.
inline constexpr const char* kLimitsTitle = "A faithful transcription, not professional engraving";
inline constexpr const char* kLimitsText =
    "The score shows exactly the notes the compiler produced, with the notated durations of the source. Spacing and "
    "collisions are not optimised the way an engraver would.";
inline constexpr const char* kHandledHeading = "Handled";
inline constexpr const char* kNotHandledHeading = "Not handled";
inline constexpr std::array<const char*, 6> kHandled{
    "Clefs (treble, bass, alto, percussion), key and time signatures, tempo marks",
    "Notes, chords, rests, dots, ties across bar lines and systems",
    "Accidentals with measure memory, ledger lines, stems, flags, beams within the beat",
    "Triplets, quintuplets and septuplets; up to four voices per staff",
    "Staccato, staccatissimo, tenuto, accent, marcato, tremolo marks",
    "Quarter-tone accidentals; transposing parts",
};
inline constexpr std::array<const char*, 6> kNotHandled{
    "Slurs, dynamics, hairpins, lyrics, chord symbols, repeats and voltas",
    "Grand staff for keyboards (each track is one staff); clef changes inside a part",
    "Cross-staff or cross-measure beams, beams over rests, collision avoidance between voices",
    "Nested or irregular tuplets (their durations are quantised and reported)",
    "Tempo ramps (only the tempo points are printed), swing notation",
    "Mid-piece key changes; courtesy accidentals; multi-measure rests; part extraction",
};

}  // namespace tonvel_ui::core::score
