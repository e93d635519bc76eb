/*
 * Writes a score as a MusicXML 4.0 partwise document, line by line into one string. A Writer fixes
 * the divisions and one instrument per part up front, then writes the header and the part list.
 * Next, for each part, it writes every measure of the score's measure list: attributes where the
 * metre starts or changes, tempo marks in the first part only, then the voices. Each voice is
 * padded to the measure length with forward moves and rewound with backup. program_to_musicxml
 * builds the score from a program and pairs its parts with the instrument tracks in program order.
 */
#include "tonvel_interop/musicxml/musicxml.hpp"

#include <cmath>
#include <iterator>
#include <string_view>

#include <fmt/format.h>

#include "drum_kit.hpp"
#include "midi/channels.hpp"
#include "musicxml/divisions.hpp"
#include "score/rational_ops.hpp"
#include "tonvel_interop/musicxml/text.hpp"
#include "tonvel_interop/score/build.hpp"

namespace tonvel_interop::musicxml {
namespace {

using score::Element;
using score::Rational;
using tonvel_ir::music::Articulation;

constexpr std::string_view kSoftware = "ZUPH Tonvel 0.1.0";

// Every line of the document: indentation, text, line feed.
class Lines {
 public:
  // Borrows the output string, which must outlive the Lines.
  explicit Lines(std::string& out) : out_(out) {}

  // Writes text as given, with no escaping. Callers pass user-supplied names through esc first.
  void put(int indent, std::string_view text) {
    out_.append(static_cast<std::size_t>(indent), ' ');
    out_ += text;
    out_ += '\n';
  }

  // fmt checks the format string at compile time. The arguments are formatted straight onto the
  // end of the output.
  template <typename... Args>
  void put(int indent, fmt::format_string<Args...> format, Args&&... args) {
    out_.append(static_cast<std::size_t>(indent), ' ');
    fmt::format_to(std::back_inserter(out_), format, std::forward<Args>(args)...);
    out_ += '\n';
  }

 private:
  std::string& out_;
};

struct ClefText {
  std::string_view sign;
  int line;
};

ClefText clef_text(score::Clef clef) {
  switch (clef) {
    case score::Clef::Treble: return {"G", 2};
    case score::Clef::Bass: return {"F", 4};
    case score::Clef::Alto: return {"C", 3};
    case score::Clef::Percussion: return {"percussion", 2};
  }
  // Reached only for a value outside the enum's named cases, which falls back to treble.
  return {"G", 2};
}

std::string_view type_text(score::NoteType type) {
  switch (type) {
    case score::NoteType::Whole: return "whole";
    case score::NoteType::Half: return "half";
    case score::NoteType::Quarter: return "quarter";
    case score::NoteType::Eighth: return "eighth";
    case score::NoteType::Sixteenth: return "16th";
    case score::NoteType::ThirtySecond: return "32nd";
    case score::NoteType::SixtyFourth: return "64th";
    case score::NoteType::OneTwentyEighth: return "128th";
  }
  // Any value outside the named cases is written as a quarter.
  return "quarter";
}

// None gives an empty view. notes never writes it, since it checks for Beam::None first.
std::string_view beam_text(score::Beam beam) {
  switch (beam) {
    case score::Beam::None: return {};
    case score::Beam::Begin: return "begin";
    case score::Beam::Continue: return "continue";
    case score::Beam::End: return "end";
  }
  return {};
}

// The empty element written under <articulations>; none for normal, legato
// and the tremolo (an ornament).
std::string_view articulation_text(Articulation a) {
  switch (a) {
    case Articulation::Staccato:
    // Pizzicato has no mark of its own here and shares staccato's.
    case Articulation::Pizzicato: return "staccato";
    case Articulation::Staccatissimo: return "staccatissimo";
    case Articulation::Tenuto: return "tenuto";
    // The attribute travels inside the text, since notes writes it as an empty element built from
    // this text.
    case Articulation::Marcato: return "strong-accent type=\"up\"";
    case Articulation::Accent: return "accent";
    case Articulation::Normal:
    case Articulation::Legato:
    case Articulation::Tremolo: return {};
  }
  return {};
}

// A quarter-tone sign whenever the alteration is fractional; an integral
// sign from double flat to double sharp only where the engraving shows one.
std::string_view accidental_text(const score::NotatedPitch& p) {
  // Example: alter 0.5 gives quarter-sharp and -0.5 gives quarter-flat, even when no accidental is
  // to be shown.
  const double nearest = std::round(p.alter);
  if (!(std::fabs(p.alter - nearest) <= kIntegerTolerance)) {
    return p.alter > 0 ? "quarter-sharp" : "quarter-flat";
  }
  if (!p.show_accidental) return {};
  switch (static_cast<int>(nearest)) {
    case -2: return "flat-flat";
    case -1: return "flat";
    case 0: return "natural";
    case 1: return "sharp";
    case 2: return "double-sharp";
    // Integral alterations beyond ±2 get no sign.
    default: return {};
  }
}

struct BeatUnitText {
  std::string_view unit;
  bool dotted;
};

// The beat unit as a fraction of a whole note. A dotted unit is three halves of the plain one, so
// 3/8 is a dotted quarter. Any unit not listed, 1/4 included, is written as a plain quarter.
BeatUnitText beat_unit_text(Rational unit) {
  if (unit == Rational{1, 2}) return {"half", false};
  if (unit == Rational{1, 8}) return {"eighth", false};
  if (unit == Rational{3, 4}) return {"half", true};
  if (unit == Rational{3, 8}) return {"quarter", true};
  if (unit == Rational{3, 16}) return {"eighth", true};
  return {"quarter", false};
}

// Indexed by step modulo 7, so every step value lands on a letter.
constexpr std::string_view kStepLetters = "CDEFGAB";

// A voice that holds no note in the measure; importers show its rests
// beside the other voices' notes, so it is left out.
bool silent(const std::vector<Element>& voice) {
  // An empty voice counts as silent too.
  for (const Element& e : voice) {
    if (!e.is_rest()) return false;
  }
  return true;
}

// One entry per part: the given ones when they fit, else each part named by
// itself, pitched, on the channels in turn.
std::vector<PartInstrument> instruments_of(const score::Score& score, std::span<const PartInstrument> given) {
  // The given entries are used only when there is exactly one per part; any other count discards
  // them all.
  if (given.size() == score.parts.size()) return {given.begin(), given.end()};
  std::vector<PartInstrument> out;
  midi::ChannelCounter channels;
  // Channels are taken in turn with none as a drum, and the last field is left empty.
  for (const auto& part : score.parts) out.push_back({part.name, channels.next(false), {}});
  return out;
}

// A rest filling the measure on its own: at offset 0, a plain whole with no dots or tuplet. It is
// written as a measure rest with no type or dots.
bool is_whole_measure_rest(const Element& e) {
  return e.is_rest() && e.offset == Rational{} && !e.tuplet && e.dots == 0 &&
         e.note_type == score::NoteType::Whole;
}

class Writer {
 public:
  // The instruments are copied through instruments_of, so the span need not outlive the call.
  // Members start in declaration order, and divisions are fixed before anything is written because
  // the first measure states them.
  Writer(const score::Score& score, std::span<const PartInstrument> instruments, std::string& out)
      : score_(score), instruments_(instruments_of(score, instruments)), lines_(out),
        divisions_(divisions_of(score)) {}

  void document() {
    lines_.put(0, R"(<?xml version="1.0" encoding="UTF-8" standalone="no"?>)");
    lines_.put(0,
               R"(<!DOCTYPE score-partwise PUBLIC "-//Recordare//DTD MusicXML 4.0 Partwise//EN" )"
               R"("http://www.musicxml.org/dtds/partwise.dtd">)");
    lines_.put(0, R"(<score-partwise version="4.0">)");
    lines_.put(2, "<work>");
    lines_.put(4, "<work-title>{}</work-title>", esc(score_.title));
    lines_.put(2, "</work>");
    lines_.put(2, "<identification>");
    lines_.put(4, "<encoding>");
    lines_.put(6, "<software>{}</software>", kSoftware);
    lines_.put(4, "</encoding>");
    lines_.put(2, "</identification>");
    lines_.put(2, "<part-list>");
    // instruments_ has one entry per part, so index p is always in range here.
    for (std::size_t p = 0; p < score_.parts.size(); ++p) score_part(score_.parts[p], instruments_[p]);
    lines_.put(2, "</part-list>");
    for (std::size_t p = 0; p < score_.parts.size(); ++p) {
      const auto& part = score_.parts[p];
      // Set before each part's measures, since notes reads drum_ and instrument_id_ for every
      // note.
      drum_ = drum_by_model(instruments_[p].drum);
      instrument_id_ = instrument_id(part);
      lines_.put(2, R"(<part id="{}">)", part.id);
      // Tempo marks belong to the score, not to each staff: importers show
      // one per part they are written in.
      for (std::size_t i = 0; i < score_.measures.size(); ++i) measure(part, i, p == 0);
      lines_.put(2, "</part>");
    }
    lines_.put(0, "</score-partwise>");
  }

 private:
  // Example: a quarter, 1/4, with 6 divisions gives 1 × 4 × 6 / 4 = 6.
  std::int64_t units(Rational length) const { return in_divisions(length, divisions_); }

  // The part list and each drum note's instrument element both use this id, so both must build it
  // here.
  static std::string instrument_id(const score::Part& part) { return fmt::format("{}-I1", part.id); }

  // The part's entry in the part list, with its one instrument.
  void score_part(const score::Part& part, const PartInstrument& instrument) {
    const std::string id = instrument_id(part);
    lines_.put(4, R"(<score-part id="{}">)", part.id);
    lines_.put(6, "<part-name>{}</part-name>", esc(part.name));
    lines_.put(6, R"(<score-instrument id="{}">)", id);
    lines_.put(8, "<instrument-name>{}</instrument-name>", esc(instrument.name));
    lines_.put(6, "</score-instrument>");
    lines_.put(6, R"(<midi-instrument id="{}">)", id);
    // MusicXML counts channels and keys from 1.
    lines_.put(8, "<midi-channel>{}</midi-channel>", instrument.midi_channel + 1);
    if (const Drum* drum = drum_by_model(instrument.drum)) {
      // Counted from 1 as well; for example, key 36 is written as 37.
      lines_.put(8, "<midi-unpitched>{}</midi-unpitched>", drum->key + 1);
    }
    lines_.put(6, "</midi-instrument>");
    lines_.put(4, "</score-part>");
  }

  // Every part writes every measure of the score. Where a part has fewer measures, the rest carry
  // only attributes, tempo and the final barline.
  void measure(const score::Part& part, std::size_t index, bool with_tempo) {
    const score::MeasureInfo& m = score_.measures[index];
    lines_.put(4, R"(<measure number="{}">)", m.number);
    // Attributes open the first measure and any measure whose metre changes. Key, divisions and
    // clef appear in the first only.
    if (index == 0 || m.signature_change) attributes(part, m, index == 0);
    if (with_tempo) {
      for (const auto& t : m.tempos) tempo(t);
    }
    if (index < part.measures.size()) {
      // The first voice is always written, so that every measure is filled;
      // the others only where they play.
      const auto& voices = part.measures[index].voices;
      for (std::size_t v = 0; v < voices.size(); ++v) {
        if (v > 0 && silent(voices[v])) continue;
        // Each voice ends at the measure's end, because voice pads with forward, so a backup by
        // the whole length returns to the start for the next voice.
        if (v > 0) move("backup", m.length);
        voice(voices[v], v + 1, m.length);
      }
    }
    // The light-heavy barline goes on the last measure only.
    if (index + 1 == score_.measures.size()) {
      lines_.put(6, R"(<barline location="right">)");
      lines_.put(8, "<bar-style>light-heavy</bar-style>");
      lines_.put(6, "</barline>");
    }
    lines_.put(4, "</measure>");
  }

  void attributes(const score::Part& part, const score::MeasureInfo& m, bool first) {
    lines_.put(6, "<attributes>");
    if (first) {
      lines_.put(8, "<divisions>{}</divisions>", divisions_);
      lines_.put(8, "<key>");
      lines_.put(10, "<fifths>{}</fifths>", static_cast<int>(score_.fifths));
      lines_.put(10, "<mode>{}</mode>", score_.minor ? "minor" : "major");
      lines_.put(8, "</key>");
    }
    lines_.put(8, "<time>");
    lines_.put(10, "<beats>{}</beats>", m.numerator);
    lines_.put(10, "<beat-type>{}</beat-type>", m.denominator);
    lines_.put(8, "</time>");
    if (first) {
      const ClefText clef = clef_text(part.clef);
      lines_.put(8, "<clef>");
      lines_.put(10, "<sign>{}</sign>", clef.sign);
      lines_.put(10, "<line>{}</line>", clef.line);
      lines_.put(8, "</clef>");
      if (part.transposition != 0) {
        // MusicXML states the interval from written to sounding pitch.
        lines_.put(8, "<transpose>");
        lines_.put(10, "<chromatic>{}</chromatic>", -static_cast<std::int64_t>(part.transposition));
        lines_.put(8, "</transpose>");
      }
    }
    lines_.put(6, "</attributes>");
  }

  // per-minute counts the mark's own beat unit, while sound tempo converts to quarters. Example:
  // 60 per dotted quarter gives 60 × 3/8 × 4 = 90.
  void tempo(const score::TempoMark& t) {
    const BeatUnitText unit = beat_unit_text(t.beat_unit);
    lines_.put(6, R"(<direction placement="above">)");
    lines_.put(8, "<direction-type>");
    lines_.put(10, "<metronome>");
    // The dot element is appended with its own line feed and twelve spaces, so it lines up with
    // beat-unit in the same call.
    lines_.put(12, "<beat-unit>{}</beat-unit>{}", unit.unit,
               unit.dotted ? "\n            <beat-unit-dot/>" : "");
    lines_.put(12, "<per-minute>{}</per-minute>", fmt_num(t.bpm));
    lines_.put(10, "</metronome>");
    lines_.put(8, "</direction-type>");
    // Sound tempo counts quarter notes per minute.
    lines_.put(8, R"(<sound tempo="{}"/>)", fmt_num(t.bpm * t.beat_unit.to_double() * 4.0));
    lines_.put(6, "</direction>");
  }

  void move(std::string_view kind, Rational length) {
    lines_.put(6, "<{}>", kind);
    lines_.put(8, "<duration>{}</duration>", units(length));
    lines_.put(6, "</{}>", kind);
  }

  // cursor is the end of the last element written. A gap before an element, and the tail up to
  // length, become forward moves. Example: length 1 and one element at 1/4 lasting 1/2 give
  // forward 1/4, the element, then forward 1/4.
  void voice(const std::vector<Element>& elements, std::size_t number, Rational length) {
    Rational cursor;
    for (std::size_t i = 0; i < elements.size(); ++i) {
      const Element& e = elements[i];
      if (cursor < e.offset) move("forward", score::sub_or(e.offset, cursor, Rational{}));
      const auto* prev = i > 0 ? &elements[i - 1] : nullptr;
      const auto* next = i + 1 < elements.size() ? &elements[i + 1] : nullptr;
      // A tuplet starts at the first element of a run with equal tuplet values and stops at its
      // last. A lone element does both.
      const bool tuplet_starts = e.tuplet && (!prev || prev->tuplet != e.tuplet);
      const bool tuplet_stops = e.tuplet && (!next || next->tuplet != e.tuplet);
      notes(e, number, tuplet_starts, tuplet_stops);
      cursor = score::add_or(e.offset, e.duration, e.offset);
    }
    if (cursor < length) move("forward", score::sub_or(length, cursor, Rational{}));
  }

  // Writes one note element per pitch, with <chord/> on every pitch after the first, and a rest as
  // one note with no pitch. Beam, articulation, tremolo and tuplet marks go on the first only,
  // while ties are per pitch.
  void notes(const Element& e, std::size_t voice, bool tuplet_starts, bool tuplet_stops) {
    const bool measure_rest = is_whole_measure_rest(e);
    const std::size_t count = e.is_rest() ? 1 : e.pitches.size();
    for (std::size_t k = 0; k < count; ++k) {
      const score::NotatedPitch* p = e.is_rest() ? nullptr : &e.pitches[k];
      const bool first = k == 0;
      lines_.put(6, "<note>");
      if (k > 0) lines_.put(8, "<chord/>");
      // A drum note shows the kit's fixed staff position, not the notated pitch.
      if (p && drum_) {
        lines_.put(8, "<unpitched>");
        lines_.put(10, "<display-step>{}</display-step>", kStepLetters[drum_->display_step % 7]);
        lines_.put(10, "<display-octave>{}</display-octave>", static_cast<int>(drum_->display_octave));
        lines_.put(8, "</unpitched>");
      } else if (p) {
        lines_.put(8, "<pitch>");
        lines_.put(10, "<step>{}</step>", kStepLetters[p->step % 7]);
        // The alter element appears only when the alteration is not within kIntegerTolerance of
        // zero.
        if (!(std::fabs(p->alter) <= kIntegerTolerance)) {
          lines_.put(10, "<alter>{}</alter>", fmt_num(p->alter));
        }
        lines_.put(10, "<octave>{}</octave>", static_cast<int>(p->octave));
        lines_.put(8, "</pitch>");
      } else {
        lines_.put(8, measure_rest ? R"(<rest measure="yes"/>)" : "<rest/>");
      }
      // Every pitch of a chord carries the element's full duration.
      lines_.put(8, "<duration>{}</duration>", units(e.duration));
      const bool tie_stop = p && p->tie_stop;
      const bool tie_start = p && p->tie_start;
      // The stop is written before the start, so a note tied on both sides closes the earlier tie
      // first.
      if (tie_stop) lines_.put(8, R"(<tie type="stop"/>)");
      if (tie_start) lines_.put(8, R"(<tie type="start"/>)");
      if (p && drum_) lines_.put(8, R"(<instrument id="{}"/>)", instrument_id_);
      lines_.put(8, "<voice>{}</voice>", voice);
      // A measure rest gets no type or dots.
      if (!measure_rest) {
        lines_.put(8, "<type>{}</type>", type_text(e.note_type));
        for (int d = 0; d < e.dots; ++d) lines_.put(8, "<dot/>");
      }
      // A drum has no pitch to alter.
      if (p && !drum_) {
        const std::string_view accidental = accidental_text(*p);
        if (!accidental.empty()) lines_.put(8, "<accidental>{}</accidental>", accidental);
      }
      if (e.tuplet) {
        lines_.put(8, "<time-modification>");
        lines_.put(10, "<actual-notes>{}</actual-notes>", e.tuplet->actual);
        lines_.put(10, "<normal-notes>{}</normal-notes>", e.tuplet->normal);
        lines_.put(8, "</time-modification>");
      }
      // Rests and whole notes get no stem.
      if (p && e.note_type != score::NoteType::Whole) {
        lines_.put(8, "<stem>{}</stem>", e.stem_up ? "up" : "down");
      }
      if (p && drum_ && !drum_->notehead.empty()) lines_.put(8, "<notehead>{}</notehead>", drum_->notehead);
      if (first && e.beam != score::Beam::None) {
        lines_.put(8, R"(<beam number="1">{}</beam>)", beam_text(e.beam));
      }
      // Pitches after the first get no articulation.
      const std::string_view articulation = first ? articulation_text(e.articulation) : "";
      const bool tremolo = first && p && e.articulation == Articulation::Tremolo;
      const bool tuplet_marks = first && (tuplet_starts || tuplet_stops);
      // The notations element is opened only when something goes inside it.
      if (tie_stop || tie_start || tuplet_marks || !articulation.empty() || tremolo) {
        lines_.put(8, "<notations>");
        if (tie_stop) lines_.put(10, R"(<tied type="stop"/>)");
        if (tie_start) lines_.put(10, R"(<tied type="start"/>)");
        if (first && tuplet_stops) lines_.put(10, R"(<tuplet type="stop"/>)");
        if (first && tuplet_starts) lines_.put(10, R"(<tuplet type="start"/>)");
        if (tremolo) {
          lines_.put(10, "<ornaments>");
          // A single-note tremolo of three strokes.
          lines_.put(12, R"(<tremolo type="single">3</tremolo>)");
          lines_.put(10, "</ornaments>");
        }
        if (!articulation.empty()) {
          lines_.put(10, "<articulations>");
          lines_.put(12, "<{}/>", articulation);
          lines_.put(10, "</articulations>");
        }
        lines_.put(8, "</notations>");
      }
      lines_.put(6, "</note>");
    }
  }

  const score::Score& score_;
  // One entry per part, by index.
  const std::vector<PartInstrument> instruments_;
  Lines lines_;
  // Fixed for the whole document.
  std::int64_t divisions_;
  // Of the part being written: its drum (null when pitched) and the id of
  // its instrument.
  const Drum* drum_ = nullptr;
  std::string instrument_id_;
};

}  // namespace

std::string score_to_musicxml(const score::Score& score, std::span<const PartInstrument> instruments) {
  std::string out;
  // The Writer lives only for this call and fills out through its Lines.
  Writer(score, instruments, out).document();
  return out;
}

MusicXmlExport program_to_musicxml(const tonvel_ir::music::Program& program) {
  score::Score score = score::build_score(program);
  // The score has one part per instrument track, in program order.
  std::vector<PartInstrument> instruments;
  midi::ChannelCounter channels;
  for (const auto& track : program.tracks) {
    // Only instrument tracks, in program order, so entry i pairs with part i. When the counts
    // differ, instruments_of discards the list.
    if (track.kind != tonvel_ir::music::TrackKind::Instrument) continue;
    const Drum* drum = drum_of(track);
    PartInstrument& entry = instruments.emplace_back();
    // The instrument's name when it has a non-empty one, else the track's name.
    entry.name = track.instrument && !track.instrument->name.empty() ? track.instrument->name : track.name;
    // Drum tracks ask the counter for a drum channel.
    entry.midi_channel = channels.next(drum != nullptr);
    if (drum) entry.drum = drum->model;
  }
  MusicXmlExport out;
  out.text = score_to_musicxml(score, instruments);
  // The warnings come from building the score; the writer adds none.
  out.warnings = std::move(score.warnings);
  return out;
}

}  // namespace tonvel_interop::musicxml
