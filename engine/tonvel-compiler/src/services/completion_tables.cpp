/*
 * Fixed word lists for completion, plus the map from each block kind to its statement keywords.
 * The lists are constexpr arrays handed out as spans over static storage, so callers copy nothing
 * and the views never dangle. Static asserts check every keyword list against the parser's table
 * of where a statement word may stand. A list holding a word the parser rejects in that place
 * therefore stops the build. Articulation names are built once from the music library's naming
 * function, in enum order.
 */
#include "services/completion_tables.hpp"

#include <array>

#include "tonvel_ir/music/note.hpp"
#include "tonvel_parser/statement_words.hpp"

namespace tonvel_compiler::services::detail {
namespace {

// The statement keywords offered in each block, in the order they are
// offered. Where each word may stand is the statement words' table; the
// checks below keep these lists within it.

constexpr std::array<std::string_view, 7> kTop = {
    "import", "const", "let", "fn", "pattern", "instrument", "composition"};

// Tracks, patterns, audio tracks, buses and master each get their own list. Each list is checked
// below against its place.
constexpr std::array<std::string_view, 14> kComposition = {
    "tempo",  "key", "signature", "seed",   "swing", "tuning", "instrument",
    "audio",  "bus", "master",    "marker", "at",    "let",    "const"};

// Tracks and patterns hold the same statements.
constexpr std::array<std::string_view, 29> kTrack = {
    "play",   "chord",  "rest",     "sequence",  "voice",    "parallel",
    "at",     "repeat", "for",      "if",        "tuplet",   "transpose",
    "swing",  "tempo",  "signature", "marker",   "let",      "const",
    "default", "gain",  "pan",      "mute",      "solo",     "output",
    "send",   "articulation", "score_transposition", "effects", "automate"};

constexpr std::array<std::string_view, 9> kAudio = {
    "clip", "gain", "pan", "mute", "solo", "output", "send", "effects", "automate"};

constexpr std::array<std::string_view, 7> kBus = {
    "gain", "pan", "mute", "output", "send", "effects", "automate"};

constexpr std::array<std::string_view, 5> kMaster = {
    "sample_rate", "peak_limit", "gain", "effects", "automate"};

constexpr std::array<std::string_view, 3> kInstrument = {"model", "preset", "graph"};

constexpr std::array<std::string_view, 2> kGraph = {"node", "out"};

// Statements allowed in a function body.
constexpr std::array<std::string_view, 6> kFn = {"let", "const", "if", "for", "repeat", "return"};

using tonvel_parser::Place;

// True when every word of `words` may stand in `place`.
template <std::size_t N>
constexpr bool stand_in(const std::array<std::string_view, N>& words, Place place) {
  for (std::string_view w : words) {
    // places_of returns a bit mask of the places a word may stand. A single word missing the
    // place's bit fails the whole list.
    if ((tonvel_parser::places_of(w) & tonvel_parser::place_bit(place)) == 0) return false;
  }
  return true;
}

// A failing check is a compile error. kTrack serves both tracks and patterns but is checked
// against InstrumentTrack only.
static_assert(stand_in(kTop, Place::Top));
static_assert(stand_in(kComposition, Place::Composition));
static_assert(stand_in(kTrack, Place::InstrumentTrack));
static_assert(stand_in(kAudio, Place::AudioTrack));
static_assert(stand_in(kBus, Place::Bus));
static_assert(stand_in(kMaster, Place::Master));
static_assert(stand_in(kInstrument, Place::Instrument));
static_assert(stand_in(kGraph, Place::Graph));
static_assert(stand_in(kFn, Place::Function));

// Thirteen spellings, with C# and Db both present. An array with more initializers than its size
// will not compile, while fewer would leave empty entries.
constexpr std::array<std::string_view, 13> kTonics = {
    "C", "C#", "Db", "D", "Eb", "E", "F", "F#", "G", "Ab", "A", "Bb", "B"};

// Each Word pairs a label with the detail shown beside it.
constexpr std::array<Word, 5> kNoteMembers = {{
    {"freq", "fundamental in Hz, pitch bend included"},
    {"pitch", "MIDI pitch"},
    {"velocity", "velocity in [0, 1]"},
    {"gate", "1 while held, 0 after note-off"},
    {"time", "seconds since note-on"},
}};

// The detail's prefix names the value type that has the member.
constexpr std::array<Word, 7> kValueMembers = {{
    {"len", "List: number of elements"},
    {"first", "List: first element"},
    {"last", "List: last element"},
    {"midi", "Pitch: MIDI number"},
    {"octave", "Pitch: octave"},
    {"class", "Pitch: pitch class 0–11"},
    {"hz", "Pitch: frequency"},
}};

constexpr std::array<std::string_view, 4> kPlayModifiers = {"duration", "velocity", "tie", "bend"};

constexpr std::array<std::string_view, 6> kExpressionKeywords = {"true", "false", "if",
                                                                 "not",  "and",   "or"};

}  // namespace

// Effects and Automate return an empty span, so statement_items adds no keywords there. The
// trailing return covers values outside the listed enumerators.
std::span<const std::string_view> statement_keywords(BlockKind block) {
  switch (block) {
    case BlockKind::Top: return kTop;
    case BlockKind::Composition: return kComposition;
    case BlockKind::Track:
    case BlockKind::Pattern: return kTrack;
    case BlockKind::Audio: return kAudio;
    case BlockKind::Bus: return kBus;
    case BlockKind::Master: return kMaster;
    case BlockKind::Instrument: return kInstrument;
    case BlockKind::Graph: return kGraph;
    case BlockKind::Fn: return kFn;
    case BlockKind::Effects:
    case BlockKind::Automate: return {};
  }
  return {};
}

std::span<const std::string_view> tonics() { return kTonics; }
std::span<const Word> note_members() { return kNoteMembers; }
std::span<const Word> value_members() { return kValueMembers; }
std::span<const std::string_view> articulations() {
  using tonvel_ir::music::Articulation;
  // Built once, on the first call, as a function-local static. The array holds enumerator values 0
  // through Tremolo, and index a is cast to Articulation, so the names follow the enum's
  // numbering.
  static const auto names = [] {
    std::array<std::string_view, static_cast<std::size_t>(Articulation::Tremolo) + 1> out{};
    for (std::size_t a = 0; a < out.size(); ++a) {
      out[a] = tonvel_ir::music::articulation_name(static_cast<Articulation>(a));
    }
    return out;
  }();
  return names;
}

std::span<const std::string_view> play_modifiers() { return kPlayModifiers; }
std::span<const std::string_view> expression_keywords() { return kExpressionKeywords; }

}  // namespace tonvel_compiler::services::detail
