#pragma once
// The words that begin a top-level item or a statement, and the places each
// may stand: one row per word. The parser, the evaluator's statement
// dispatcher and settings, and the editor's completion all read this table,
// so a new word or a new place is written here once.

#include <cstdint>
#include <string_view>

namespace tonvel_parser {

// A place a statement may stand, as a bit of `Places`.
enum class Place : uint16_t {
  Top,              // the top level of a file
  Composition,      // directly inside `composition { }`
  InstrumentTrack,  // an instrument track (and a pattern's body, which plays into one)
  AudioTrack,
  Bus,
  Master,
  Instrument,  // an instrument definition
  Graph,       // an instrument's `graph { }`
  Function,    // a function's body
};

using Places = uint16_t;

constexpr Places place_bit(Place p) { return static_cast<Places>(1u << static_cast<unsigned>(p)); }

// Every place a composition's statements are run in.
inline constexpr Places kMusicPlaces =
    place_bit(Place::Composition) | place_bit(Place::InstrumentTrack) |
    place_bit(Place::AudioTrack) | place_bit(Place::Bus) | place_bit(Place::Master);

struct StatementWord {
  std::string_view word;
  Places places = 0;
  // A strip setting (`gain 0.5`): a name, not a reserved word, followed by
  // its value.
  bool setting = false;
};

namespace detail {
inline constexpr Places kTrackPlaces = place_bit(Place::InstrumentTrack);
inline constexpr Places kCompOrTrack = place_bit(Place::Composition) | kTrackPlaces;
inline constexpr Places kStrips = kTrackPlaces | place_bit(Place::AudioTrack) |
                                  place_bit(Place::Bus) | place_bit(Place::Master);
inline constexpr Places kSendStrips = kStrips & ~place_bit(Place::Master);
inline constexpr Places kTop = place_bit(Place::Top);
inline constexpr Places kComp = place_bit(Place::Composition);
inline constexpr Places kFn = place_bit(Place::Function);
}  // namespace detail

// In the order the editor offers them.
inline constexpr StatementWord kStatementWords[] = {
    {"import", detail::kTop},
    {"const", detail::kTop | kMusicPlaces | detail::kFn},
    {"let", detail::kTop | kMusicPlaces | detail::kFn},
    {"fn", detail::kTop},
    {"pattern", detail::kTop},
    // A definition at the top level, a track inside the composition.
    {"instrument", detail::kTop | detail::kComp},
    {"composition", detail::kTop},
    {"tempo", detail::kCompOrTrack},
    {"key", detail::kComp},
    {"signature", detail::kCompOrTrack},
    {"seed", detail::kComp},
    {"swing", detail::kCompOrTrack},
    {"tuning", detail::kComp},
    {"audio", detail::kComp},
    {"bus", detail::kComp},
    {"master", detail::kComp},
    {"marker", detail::kCompOrTrack},
    {"clip", place_bit(Place::AudioTrack)},
    {"play", detail::kTrackPlaces},
    {"chord", detail::kTrackPlaces},
    {"rest", detail::kTrackPlaces},
    {"sequence", kMusicPlaces},
    {"voice", kMusicPlaces},
    {"parallel", kMusicPlaces},
    {"at", detail::kCompOrTrack},
    {"repeat", kMusicPlaces | detail::kFn},
    {"for", kMusicPlaces | detail::kFn},
    {"if", kMusicPlaces | detail::kFn},
    {"tuplet", detail::kTrackPlaces},
    {"transpose", detail::kTrackPlaces},
    {"return", detail::kFn},
    {"default", detail::kTrackPlaces},
    {"sample_rate", place_bit(Place::Master), true},
    {"peak_limit", place_bit(Place::Master), true},
    {"gain", detail::kStrips, true},
    {"pan", detail::kSendStrips, true},
    {"mute", detail::kSendStrips, true},
    {"solo", detail::kTrackPlaces | place_bit(Place::AudioTrack), true},
    {"output", detail::kSendStrips, true},
    {"articulation", detail::kTrackPlaces, true},
    {"score_transposition", detail::kTrackPlaces, true},
    {"send", detail::kSendStrips},
    {"effects", detail::kStrips},
    {"automate", detail::kStrips},
    {"model", place_bit(Place::Instrument)},
    {"preset", place_bit(Place::Instrument)},
    {"graph", place_bit(Place::Instrument)},
    {"node", place_bit(Place::Graph)},
    {"out", place_bit(Place::Graph)},
};

// The row of `word`, or nullptr when no statement begins with it.
constexpr const StatementWord* statement_word(std::string_view word) {
  for (const StatementWord& w : kStatementWords) {
    if (w.word == word) return &w;
  }
  return nullptr;
}

// Where `word` may begin a statement; 0 when nowhere.
constexpr Places places_of(std::string_view word) {
  for (const StatementWord& w : kStatementWords) {
    if (w.word == word) return w.places;
  }
  return 0;
}

}  // namespace tonvel_parser
