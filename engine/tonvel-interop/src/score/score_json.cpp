/*
 * Writes a finished Score as one JSON object through a JsonWriter, nesting score, parts, part
 * measures, voices and elements in that order. Every object's keys come out in a fixed order.
 * Enums go out as the names from note_type_name, beam_name, clef_name and articulation_name,
 * rationals through write_rational and spans through write_span. The helpers only write: nothing
 * here checks the score, so a Score whose lists disagree is written as it stands.
 */
#include "tonvel_interop/score/score_json.hpp"

#include "tonvel_ir/diag/span_json.hpp"
#include "tonvel_ir/time/rational_json.hpp"

namespace tonvel_interop::score {
namespace {

using tonvel_ir::time::write_rational;
using tonvel_base::JsonWriter;
using tonvel_base::write_array;

void write_measure(JsonWriter& w, const MeasureInfo& m) {
  w.begin_object();
  w.key("number");
  w.unsigned_integer(m.number);
  w.key("start");
  write_rational(w, m.start);
  w.key("length");
  write_rational(w, m.length);
  w.key("numerator");
  w.unsigned_integer(m.numerator);
  w.key("denominator");
  w.unsigned_integer(m.denominator);
  w.key("signature_change");
  w.boolean(m.signature_change);
  w.key("tempos");
  // Each tempo mark is a bare two-element array, bpm then beat unit, not an object with keys.
  write_array(w, m.tempos, [](JsonWriter& ww, const TempoMark& t) {
    ww.begin_array();
    ww.number(t.bpm);
    write_rational(ww, t.beat_unit);
    ww.end_array();
  });
  w.end_object();
}

void write_pitch(JsonWriter& w, const NotatedPitch& p) {
  w.begin_object();
  w.key("step");
  w.unsigned_integer(p.step);
  w.key("alter");
  // alter and midi go through number() rather than integer(), since head_of fills them from
  // doubles that keep the microtonal fraction of the pitch.
  w.number(p.alter);
  w.key("octave");
  w.integer(p.octave);
  w.key("midi");
  w.number(p.midi);
  w.key("note_id");
  w.unsigned_integer(p.note_id);
  w.key("tie_start");
  w.boolean(p.tie_start);
  w.key("tie_stop");
  w.boolean(p.tie_stop);
  w.key("show_accidental");
  w.boolean(p.show_accidental);
  w.end_object();
}

void write_element(JsonWriter& w, const Element& e) {
  w.begin_object();
  w.key("offset");
  write_rational(w, e.offset);
  w.key("duration");
  write_rational(w, e.duration);
  w.key("note_type");
  w.string(note_type_name(e.note_type));
  w.key("dots");
  w.unsigned_integer(e.dots);
  w.key("tuplet");
  tonvel_base::write_optional(w, e.tuplet, [](JsonWriter& ww, const Tuplet& t) {
    ww.begin_object();
    ww.key("actual");
    ww.unsigned_integer(t.actual);
    ww.key("normal");
    ww.unsigned_integer(t.normal);
    ww.end_object();
  });
  w.key("pitches");
  write_array(w, e.pitches, write_pitch);
  w.key("articulation");
  w.string(tonvel_ir::music::articulation_name(e.articulation));
  w.key("span");
  tonvel_ir::diag::write_span(w, e.span);
  w.key("beam");
  w.string(beam_name(e.beam));
  w.key("stem_up");
  w.boolean(e.stem_up);
  w.end_object();
}

void write_part(JsonWriter& w, const Part& p) {
  w.begin_object();
  w.key("id");
  w.string(p.id);
  w.key("name");
  w.string(p.name);
  w.key("track");
  w.unsigned_integer(p.track);
  w.key("clef");
  w.string(clef_name(p.clef));
  w.key("transposition");
  w.integer(p.transposition);
  w.key("measures");
  // A part measure carries only its voices; its start, length and signature live in the score's
  // top-level measures list, which fill_measures gives one part measure each.
  write_array(w, p.measures, [](JsonWriter& ww, const PartMeasure& pm) {
    ww.begin_object();
    ww.key("voices");
    // Each voice is a bare array of elements, so a measure's voices come out as an array of
    // arrays.
    write_array(ww, pm.voices, [](JsonWriter& www, const std::vector<Element>& voice) {
      write_array(www, voice, write_element);
    });
    ww.end_object();
  });
  w.end_object();
}

}  // namespace

void serialize(const Score& score, JsonWriter& w) {
  w.begin_object();
  w.key("title");
  w.string(score.title);
  w.key("fifths");
  w.integer(score.fifths);
  w.key("minor");
  w.boolean(score.minor);
  w.key("measures");
  write_array(w, score.measures, write_measure);
  w.key("parts");
  write_array(w, score.parts, write_part);
  w.key("warnings");
  write_array(w, score.warnings, tonvel_base::write_string);
  w.end_object();
}

}  // namespace tonvel_interop::score
