#pragma once
// The engraved score of a compile, as the engine hands it over (its "score"
// export): measures shared by all parts, and per part the voices of each
// measure, whose elements are notes, chords and rests with their written
// values, tuplets, ties, beams and stems. Plain values, read once with
// ScoreDocument::decode and never written back.
//
// Positions and lengths are exact whole-note ratios: an element's offset
// counts from the start of its own measure. A pitch is spelled as a staff
// step (0 = C … 6 = B), an octave (4 holds middle C) and a chromatic
// alteration in semitones (fractional for microtones).

#include <array>
#include <cstdint>
#include <expected>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "tonvel_bridge/ratio.hpp"
#include "tonvel_base/json_read.hpp"

namespace tonvel_ui::core::score {

using tonvel_bridge::Ratio;

// The written note value. Its wire text is `raw_value`.
enum class ScoreNoteType : std::uint8_t {
  whole,
  half,
  quarter,
  eighth,
  sixteenth,
  thirtySecond,
  sixtyFourth,
  oneTwentyEighth,
};

// An element's place in a beam group.
enum class ScoreBeam : std::uint8_t { none, begin, continue_, end };

struct ScoreNoteTypeRow {
  ScoreNoteType type;
  std::string_view wire;
  // Flags of a lone note, beam lines of a beamed one.
  int flags;
  bool has_stem;
  // An open note head.
  bool is_hollow;
};

// Every note type in declaration order (`allCases`).
inline constexpr std::array<ScoreNoteTypeRow, 8> kNoteTypes{{
    {ScoreNoteType::whole, "whole", 0, false, true},
    {ScoreNoteType::half, "half", 0, true, true},
    {ScoreNoteType::quarter, "quarter", 0, true, false},
    {ScoreNoteType::eighth, "eighth", 1, true, false},
    {ScoreNoteType::sixteenth, "sixteenth", 2, true, false},
    {ScoreNoteType::thirtySecond, "thirty_second", 3, true, false},
    {ScoreNoteType::sixtyFourth, "sixty_fourth", 4, true, false},
    {ScoreNoteType::oneTwentyEighth, "one_twenty_eighth", 5, true, false},
}};

inline constexpr std::array<std::pair<ScoreBeam, std::string_view>, 4> kBeams{{
    {ScoreBeam::none, "none"},
    {ScoreBeam::begin, "begin"},
    {ScoreBeam::continue_, "continue"},
    {ScoreBeam::end, "end"},
}};

constexpr const ScoreNoteTypeRow& row(ScoreNoteType t) { return kNoteTypes[static_cast<std::size_t>(t)]; }
constexpr int flags(ScoreNoteType t) { return row(t).flags; }
constexpr bool has_stem(ScoreNoteType t) { return row(t).has_stem; }
constexpr bool is_hollow(ScoreNoteType t) { return row(t).is_hollow; }
constexpr std::string_view raw_value(ScoreNoteType t) { return row(t).wire; }
constexpr std::string_view raw_value(ScoreBeam b) { return kBeams[static_cast<std::size_t>(b)].second; }
// The case of a wire text (exact, case included); none for any other text.
std::optional<ScoreNoteType> note_type_named(std::string_view text);
std::optional<ScoreBeam> beam_named(std::string_view text);

struct ScoreTempo {
  double bpm = 0;
  // The beat the tempo counts, in whole notes.
  Ratio beat_unit;

  bool operator==(const ScoreTempo&) const = default;
};

struct ScoreMeasure {
  std::int64_t number = 0;
  Ratio start;
  Ratio length;
  std::int64_t numerator = 0;
  std::int64_t denominator = 0;
  // The time signature is shown at this measure.
  bool signature_change = false;
  std::vector<ScoreTempo> tempos;

  bool operator==(const ScoreMeasure&) const = default;
};

struct ScoreTuplet {
  std::int64_t actual = 0;
  std::int64_t normal = 0;

  bool operator==(const ScoreTuplet&) const = default;
};

struct ScorePitch {
  std::int64_t step = 0;
  double alter = 0;
  std::int64_t octave = 0;
  double midi = 0;
  // Upper 32 bits the timeline track's id, lower 32 bits the note's index.
  std::uint64_t note_id = 0;
  bool tie_start = false;
  bool tie_stop = false;
  bool show_accidental = false;

  // The diatonic staff position: middle C is 28. Saturates at the ends of
  // the 64-bit range (only a broken document gets there).
  std::int64_t position() const;
  std::uint32_t track() const { return static_cast<std::uint32_t>(note_id >> 32); }
  std::uint32_t index() const { return static_cast<std::uint32_t>(note_id & 0xFFFFFFFFu); }

  bool operator==(const ScorePitch&) const = default;
};

struct ScoreElement {
  Ratio offset;
  Ratio duration;
  ScoreNoteType note_type = ScoreNoteType::quarter;
  std::int64_t dots = 0;
  std::optional<ScoreTuplet> tuplet;
  // Empty for a rest.
  std::vector<ScorePitch> pitches;
  std::string articulation;
  ScoreBeam beam = ScoreBeam::none;
  bool stem_up = false;

  bool is_rest() const { return pitches.empty(); }

  bool operator==(const ScoreElement&) const = default;
};

struct ScorePartMeasure {
  std::vector<std::vector<ScoreElement>> voices;

  bool operator==(const ScorePartMeasure&) const = default;
};

struct ScorePart {
  std::string id;
  std::string name;
  std::int64_t track = 0;
  // "treble", "bass", "alto" or "percussion" as the engine writes it.
  std::string clef;
  std::int64_t transposition = 0;
  // Entry i belongs to entry i of the document's measures.
  std::vector<ScorePartMeasure> measures;

  bool operator==(const ScorePart&) const = default;
};

struct ScoreDocument {
  std::string title;
  // Sharps (positive) or flats (negative) of the key signature.
  std::int64_t fifths = 0;
  bool minor = false;
  std::vector<ScoreMeasure> measures;
  std::vector<ScorePart> parts;
  // One sentence per approximation the notation had to make.
  std::vector<std::string> warnings;

  // Reads the engine's document, all or nothing, then puts every note of a
  // "percussion" part on the middle line with its stem up. The error names
  // where the document is wrong and how ("parts[0]: missing field `clef`"),
  // or is the parser's account of text that is not JSON.
  [[nodiscard]] static std::expected<ScoreDocument, std::string> decode(std::string_view json);
  // The same for a parsed document's root.
  [[nodiscard]] static std::expected<ScoreDocument, std::string> read(tonvel_base::JsonValue root);

  bool operator==(const ScoreDocument&) const = default;
};

}  // namespace tonvel_ui::core::score
