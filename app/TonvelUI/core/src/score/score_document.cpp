/*
 * Decodes a score from JSON text into a ScoreDocument. `decode` parses the text, and `read` walks
 * the root through nested record readers: document, measures, tempos, parts, part measures,
 * voices, elements, pitches. Each failure carries its key or index path and becomes one message
 * string. After a successful read, every percussion part has its notes moved to the middle line.
 * `ScorePitch::position` gives a pitch's diatonic staff position, clamped to the int64 range.
 */
#include "tonvel_ui/core/score/score_document.hpp"

#include <limits>

#include "tonvel_ui/core/keyed_json.hpp"

namespace tonvel_ui::core::score {
namespace {

using keyed_json::JsonValue;
using keyed_json::Read;
using keyed_json::read_list;
using keyed_json::read_whole_i64;
using keyed_json::read_whole_u64;
using tonvel_base::optional_field;
using tonvel_base::read_bool;
using tonvel_base::read_f64;
using tonvel_base::read_string;
using tonvel_base::required_field;

// The clef whose notes all stand on the middle line.
constexpr std::string_view kPercussion = "percussion";

// Both fields must be whole integers. A denominator of 0 is rejected with an error pointing at
// "den".
Read<Ratio> read_score_ratio(JsonValue v) {
  static constexpr std::array fields{
      required_field<&Ratio::num, read_whole_i64>("num"),
      required_field<&Ratio::den, read_whole_i64>("den"),
  };
  auto r = keyed_json::read_record(v, "Ratio", fields);
  // A zero denominator is no position at all: every later division by it
  // would be infinite or NaN.
  if (r && r->den == 0) return std::unexpected(keyed_json::at_key("den", "invalid value: integer `0`, expected a non-zero denominator"));
  // When the record itself failed to read, that error is returned unchanged.
  return r;
}

// [bpm, beat unit], further elements ignored.
Read<ScoreTempo> read_tempo(JsonValue v) {
  // Expects a sequence such as [120, {"num":1,"den":4}], which gives bpm 120 and a beat unit of
  // 1/4. Errors are tagged with the element's index.
  auto elements = tonvel_base::read_sequence(v);
  if (!elements) return std::unexpected(std::move(elements.error()));
  // Fewer than two elements fails with a length error that names the count found.
  if (elements->size() < 2) {
    return std::unexpected(tonvel_base::invalid_length(elements->size(), "a tempo of 2 elements"));
  }
  auto it = elements->begin();
  const JsonValue bpm = *it;
  const JsonValue unit = *++it;
  ScoreTempo tempo;
  auto b = read_f64(bpm);
  if (!b) return std::unexpected(keyed_json::at_index(0, std::move(b.error())));
  tempo.bpm = *b;
  auto u = read_score_ratio(unit);
  if (!u) return std::unexpected(keyed_json::at_index(1, std::move(u.error())));
  tempo.beat_unit = *u;
  return tempo;
}

// The string must match a wire name in kNoteTypes. Otherwise the error names "a note type".
Read<ScoreNoteType> read_note_type(JsonValue v) {
  auto text = read_string(v);
  if (!text) return std::unexpected(std::move(text.error()));
  if (auto t = note_type_named(*text)) return *t;
  return std::unexpected(tonvel_base::invalid_value(v, "a note type"));
}

Read<ScoreBeam> read_beam(JsonValue v) {
  auto text = read_string(v);
  if (!text) return std::unexpected(std::move(text.error()));
  if (auto b = beam_named(*text)) return *b;
  return std::unexpected(tonvel_base::invalid_value(v, "one of none, begin, continue, end"));
}

// Every measure field is required. "tempos" may be an empty list, but each entry must pass
// `read_tempo`.
Read<ScoreMeasure> read_measure(JsonValue v) {
  static constexpr std::array fields{
      required_field<&ScoreMeasure::number, read_whole_i64>("number"),
      required_field<&ScoreMeasure::start, read_score_ratio>("start"),
      required_field<&ScoreMeasure::length, read_score_ratio>("length"),
      required_field<&ScoreMeasure::numerator, read_whole_i64>("numerator"),
      required_field<&ScoreMeasure::denominator, read_whole_i64>("denominator"),
      required_field<&ScoreMeasure::signature_change, read_bool>("signatureChange"),
      required_field<&ScoreMeasure::tempos, read_list<read_tempo>>("tempos"),
  };
  return keyed_json::read_record(v, "ScoreMeasure", fields);
}

Read<ScoreTuplet> read_tuplet(JsonValue v) {
  static constexpr std::array fields{
      required_field<&ScoreTuplet::actual, read_whole_i64>("actual"),
      required_field<&ScoreTuplet::normal, read_whole_i64>("normal"),
  };
  return keyed_json::read_record(v, "ScoreTuplet", fields);
}

Read<ScorePitch> read_pitch(JsonValue v) {
  static constexpr std::array fields{
      required_field<&ScorePitch::step, read_whole_i64>("step"),
      required_field<&ScorePitch::alter, read_f64>("alter"),
      required_field<&ScorePitch::octave, read_whole_i64>("octave"),
      required_field<&ScorePitch::midi, read_f64>("midi"),
      required_field<&ScorePitch::note_id, read_whole_u64>("noteId"),
      required_field<&ScorePitch::tie_start, read_bool>("tieStart"),
      required_field<&ScorePitch::tie_stop, read_bool>("tieStop"),
      required_field<&ScorePitch::show_accidental, read_bool>("showAccidental"),
  };
  return keyed_json::read_record(v, "ScorePitch", fields);
}

// "tuplet" is the only optional field an element has. All others must be present or the element
// fails.
Read<ScoreElement> read_element(JsonValue v) {
  static constexpr std::array fields{
      required_field<&ScoreElement::offset, read_score_ratio>("offset"),
      required_field<&ScoreElement::duration, read_score_ratio>("duration"),
      required_field<&ScoreElement::note_type, read_note_type>("noteType"),
      required_field<&ScoreElement::dots, read_whole_i64>("dots"),
      optional_field<&ScoreElement::tuplet, read_tuplet>("tuplet"),
      required_field<&ScoreElement::pitches, read_list<read_pitch>>("pitches"),
      required_field<&ScoreElement::articulation, read_string>("articulation"),
      required_field<&ScoreElement::beam, read_beam>("beam"),
      required_field<&ScoreElement::stem_up, read_bool>("stemUp"),
  };
  return keyed_json::read_record(v, "ScoreElement", fields);
}

// "voices" is a list of voices, each itself a list of elements.
Read<ScorePartMeasure> read_part_measure(JsonValue v) {
  static constexpr std::array fields{
      required_field<&ScorePartMeasure::voices, read_list<read_list<read_element>>>("voices"),
  };
  return keyed_json::read_record(v, "ScorePartMeasure", fields);
}

Read<ScorePart> read_part(JsonValue v) {
  static constexpr std::array fields{
      required_field<&ScorePart::id, read_string>("id"),
      required_field<&ScorePart::name, read_string>("name"),
      required_field<&ScorePart::track, read_whole_i64>("track"),
      required_field<&ScorePart::clef, read_string>("clef"),
      required_field<&ScorePart::transposition, read_whole_i64>("transposition"),
      required_field<&ScorePart::measures, read_list<read_part_measure>>("measures"),
  };
  return keyed_json::read_record(v, "ScorePart", fields);
}

// The top-level record. Decoding warnings arrive as a list of strings and are kept as they are.
Read<ScoreDocument> read_document(JsonValue v) {
  static constexpr std::array fields{
      required_field<&ScoreDocument::title, read_string>("title"),
      required_field<&ScoreDocument::fifths, read_whole_i64>("fifths"),
      required_field<&ScoreDocument::minor, read_bool>("minor"),
      required_field<&ScoreDocument::measures, read_list<read_measure>>("measures"),
      required_field<&ScoreDocument::parts, read_list<read_part>>("parts"),
      required_field<&ScoreDocument::warnings, read_list<read_string>>("warnings"),
  };
  return keyed_json::read_record(v, "ScoreDocument", fields);
}

// Every note of a percussion part on the middle line (B4), without an
// accidental; its sound (midi), identity and ties stay. Every element,
// rests included, gets its stem up.
void place_percussion(ScorePart& part) {
  for (ScorePartMeasure& measure : part.measures) {
    for (auto& voice : measure.voices) {
      for (ScoreElement& element : voice) {
        for (ScorePitch& pitch : element.pitches) {
          // Step 6 in octave 4 is position 4·7 + 6 = 34, the B4 the function comment names.
          pitch.step = 6;
          pitch.octave = 4;
          pitch.alter = 0;
          pitch.show_accidental = false;
        }
        element.stem_up = true;
      }
    }
  }
}

}  // namespace

// Computed in 128 bits and clamped, so an extreme octave from the JSON cannot overflow: octave 4,
// step 6 gives 34.
std::int64_t ScorePitch::position() const {
  __extension__ using Wide = __int128;
  const Wide p = static_cast<Wide>(octave) * 7 + step;
  if (p > std::numeric_limits<std::int64_t>::max()) return std::numeric_limits<std::int64_t>::max();
  if (p < std::numeric_limits<std::int64_t>::min()) return std::numeric_limits<std::int64_t>::min();
  return static_cast<std::int64_t>(p);
}

// Linear search in table order: the first row whose wire name matches wins, and an unknown name
// gives nullopt.
std::optional<ScoreNoteType> note_type_named(std::string_view text) {
  for (const ScoreNoteTypeRow& r : kNoteTypes) {
    if (r.wire == text) return r.type;
  }
  return std::nullopt;
}

std::optional<ScoreBeam> beam_named(std::string_view text) {
  for (const auto& [beam, wire] : kBeams) {
    if (wire == text) return beam;
  }
  return std::nullopt;
}

// A JSON syntax error is returned as the parser's message, before any field is read.
std::expected<ScoreDocument, std::string> ScoreDocument::decode(std::string_view json) {
  auto parsed = tonvel_base::JsonDocument::parse(json);
  if (!parsed) return std::unexpected(std::move(parsed.error()));
  return read(parsed->root());
}

std::expected<ScoreDocument, std::string> ScoreDocument::read(tonvel_base::JsonValue root) {
  auto document = read_document(root);
  // The keyed error, with its path, is flattened into one string.
  if (!document) return std::unexpected(keyed_json::message(std::move(document.error())));
  for (ScorePart& part : document->parts) {
    // Only a clef spelled exactly "percussion" triggers the rewrite. Other clefs keep their
    // pitches.
    if (part.clef == kPercussion) place_percussion(part);
  }
  return std::move(*document);
}

}  // namespace tonvel_ui::core::score
