/*
 * Writes a program as the timeline JSON document through one shared JsonWriter. timeline_json
 * emits a single object with keys in byte order. Tracks, buses and the master hand their effects,
 * automation, clips and notes to small writers below. Musical positions appear exactly as den/num
 * pairs in bars and notes, or as doubles in signatures and tempo points, while times come in
 * seconds through the tempo map. Source spans become file names through a SpanFileName callback,
 * which source_list_names builds over a SourceList.
 */
#include "tonvel_driver/timeline/timeline_json.hpp"

#include <cmath>
#include <limits>
#include <variant>

#include <fmt/format.h>

#include "timeline/bars.hpp"

namespace tonvel_driver::timeline {

namespace music = tonvel_ir::music;
using tonvel_base::JsonWriter;

namespace {

// Added notes carry bit 31 in their index within the track.
constexpr std::uint32_t kAddedBit = 0x80000000u;

// A compact note object with a short file name and full-length times is
// about 260 bytes; the rest of a document is small beside its notes, except
// for the bar list (at most 20,000 bars).
constexpr std::size_t kNoteBytes = 288;
// Covers everything that is not a note, including the bar list.
constexpr std::size_t kBaseBytes = 65536;

// The range a piano roll opens on when a track has no pitched notes.
constexpr double kDefaultLowestPitch = 60.0;
constexpr double kDefaultHighestPitch = 72.0;

// An output routed to a bus yields that bus's id; every other kind of output yields nullopt, which
// output_name writes as "master".
std::optional<std::uint32_t> output_bus(const music::Output& output) {
  if (const auto* to_bus = std::get_if<music::Output::ToBus>(&output.value)) return to_bus->bus;
  return std::nullopt;
}

// The visitor needs an overload for each alternative of target.value or std::visit will not
// compile; for example an effect parameter at index 2 named cutoff reads "effect 2: cutoff".
std::string target_text(const music::AutomationTarget& target) {
  struct Text {
    std::string operator()(const music::AutomationTarget::Gain&) const { return "gain"; }
    std::string operator()(const music::AutomationTarget::Pan&) const { return "pan"; }
    std::string operator()(const music::AutomationTarget::EffectParam& p) const {
      return fmt::format("effect {}: {}", p.index, p.param);
    }
    std::string operator()(const music::AutomationTarget::InstrumentParam& p) const {
      return fmt::format("instrument: {}", p.param);
    }
  };
  return std::visit(Text{}, target.value);
}

void write_effects(JsonWriter& w, const std::vector<music::EffectSpec>& effects) {
  tonvel_base::write_array(w, effects, [](JsonWriter& ww, const music::EffectSpec& e) {
    ww.begin_object();
    ww.key("bypass");
    ww.boolean(e.bypass);
    ww.key("kind");
    ww.string(e.kind);
    ww.key("mix");
    ww.number(e.mix);
    ww.key("params");
    // The map is already in byte order of the names; lists and choices have
    // no place on a timeline.
    ww.begin_object();
    for (const auto& [name, value] : e.params) {
      if (const double* number = std::get_if<music::NumberValue>(&value)) {
        ww.key(name);
        ww.number(*number);
      }
    }
    ww.end_object();
    ww.key("preset");
    tonvel_base::write_optional(ww, e.preset, tonvel_base::write_string);
    ww.end_object();
  });
}

void write_automation(JsonWriter& w, const std::vector<music::AutomationLane>& lanes) {
  tonvel_base::write_array(w, lanes, [](JsonWriter& ww, const music::AutomationLane& lane) {
    ww.begin_object();
    ww.key("points");
    tonvel_base::write_array(ww, lane.points, [](JsonWriter& pw, const music::AutomationPoint& p) {
      pw.begin_object();
      pw.key("at_sec");
      pw.number(p.at_sec);
      pw.key("step");
      // The curve is reduced to a flag: true only for Step, false for every other curve.
      pw.boolean(p.curve == music::Curve::Step);
      pw.key("value");
      pw.number(p.value);
      pw.end_object();
    });
    ww.key("target");
    ww.string(target_text(lane.target));
    ww.end_object();
  });
}

void write_clips(JsonWriter& w, const std::vector<music::AudioClip>& clips) {
  tonvel_base::write_array(w, clips, [](JsonWriter& ww, const music::AudioClip& c) {
    ww.begin_object();
    ww.key("asset");
    ww.string(c.asset);
    ww.key("gain_db");
    ww.number(c.gain_db);
    ww.key("length_sec");
    tonvel_base::write_optional(ww, c.length_sec, tonvel_base::write_number);
    ww.key("offset_sec");
    ww.number(c.offset_sec);
    ww.key("start_sec");
    ww.number(c.start_sec);
    ww.end_object();
  });
}

void write_note(JsonWriter& w, const music::NoteEvent& n, const SpanFileName& file_name) {
  // The note id is cut to 32 bits and written whole, bit 31 included, so 0x80000005 writes index
  // 2147483653 with added true.
  const auto index = static_cast<std::uint32_t>(n.id);
  w.begin_object();
  w.key("added");
  w.boolean((index & kAddedBit) != 0);
  w.key("duration");
  write_exact(w, n.notated_duration);
  w.key("end_sec");
  w.number(n.end_sec);
  w.key("index");
  w.unsigned_integer(index);
  w.key("pitch");
  w.number(n.pitch);
  w.key("span_end");
  w.unsigned_integer(n.span.end);
  w.key("span_file");
  // The callback turns the span into its file's name; source_list_names gives an empty string for
  // an unknown file index.
  w.string(file_name(n.span));
  w.key("span_start");
  w.unsigned_integer(n.span.start);
  w.key("start");
  write_exact(w, n.notated_start);
  w.key("start_sec");
  w.number(n.start_sec);
  w.key("velocity");
  w.number(static_cast<double>(n.velocity));
  w.key("voice");
  w.unsigned_integer(n.voice);
  w.end_object();
}

// Lowest and highest pitch of a track; NaN pitches are skipped.
std::pair<double, double> pitch_range(const music::Track& track) {
  // Starting from ±infinity lets the first pitch replace both. fmin and fmax return the other
  // operand when one is NaN, so NaN never gets in. Pitches 64, NaN, 67 give {64, 67}; no notes, or
  // only NaN ones, leave infinity and take the default range.
  double lowest = std::numeric_limits<double>::infinity();
  double highest = -std::numeric_limits<double>::infinity();
  for (const music::NoteEvent& n : track.notes) {
    lowest = std::fmin(lowest, n.pitch);
    highest = std::fmax(highest, n.pitch);
  }
  if (!std::isfinite(lowest)) return {kDefaultLowestPitch, kDefaultHighestPitch};
  return {lowest, highest};
}

void write_track(JsonWriter& w, const music::Program& program, const music::Track& t,
                 const SpanFileName& file_name) {
  const auto [lowest, highest] = pitch_range(t);
  w.begin_object();
  w.key("automation");
  write_automation(w, t.automation);
  w.key("clips");
  write_clips(w, t.clips);
  w.key("effects");
  write_effects(w, t.effects);
  w.key("gain_db");
  w.number(t.gain_db);
  w.key("highest_pitch");
  w.number(highest);
  w.key("id");
  w.unsigned_integer(t.id);
  w.key("instrument");
  // A track without an instrument writes empty strings for both instrument and model.
  w.string(t.instrument ? std::string_view(t.instrument->name) : std::string_view());
  w.key("kind");
  w.string(music::track_kind_name(t.kind));
  w.key("lowest_pitch");
  w.number(lowest);
  w.key("model");
  w.string(t.instrument ? std::string_view(t.instrument->model) : std::string_view());
  w.key("mute");
  w.boolean(t.mute);
  w.key("name");
  w.string(t.name);
  w.key("notes");
  w.begin_array();
  for (const music::NoteEvent& n : t.notes) write_note(w, n, file_name);
  w.end_array();
  w.key("output");
  // The bus id is looked up among the program's buses by id; an id with no bus is written as "bus
  // N".
  w.string(output_name(program, output_bus(t.output)));
  w.key("pan");
  w.number(t.pan);
  w.key("solo");
  w.boolean(t.solo);
  w.key("span_end");
  w.unsigned_integer(t.span.end);
  w.key("span_start");
  w.unsigned_integer(t.span.start);
  w.end_object();
}

void write_bus(JsonWriter& w, const music::Program& program, const music::Bus& b) {
  w.begin_object();
  w.key("effects");
  write_effects(w, b.effects);
  w.key("gain_db");
  w.number(b.gain_db);
  w.key("id");
  w.unsigned_integer(b.id);
  w.key("mute");
  w.boolean(b.mute);
  w.key("name");
  w.string(b.name);
  w.key("output");
  w.string(output_name(program, output_bus(b.output)));
  w.key("pan");
  w.number(b.pan);
  w.end_object();
}

void write_master(JsonWriter& w, const music::MasterSpec& m) {
  w.begin_object();
  w.key("effects");
  write_effects(w, m.effects);
  w.key("gain_db");
  w.number(m.gain_db);
  w.key("peak_limit_db");
  tonvel_base::write_optional(w, m.peak_limit_db, tonvel_base::write_number);
  w.key("sample_rate");
  w.unsigned_integer(m.sample_rate);
  w.end_object();
}

}  // namespace

void timeline_json(JsonWriter& w, const music::Program& program, const SpanFileName& file_name) {
  const tonvel_ir::time::TempoMap& tempo = program.tempo_map;
  w.begin_object();
  w.key("bars");
  // Keys are written in byte order, so bars come first.
  write_bars(w, program);
  w.key("buses");
  tonvel_base::write_array(w, program.buses, [&](JsonWriter& ww, const music::Bus& b) { write_bus(ww, program, b); });
  w.key("duration_sec");
  w.number(program.end_sec);
  w.key("key");
  tonvel_base::write_optional(w, key_name(program), tonvel_base::write_string);
  w.key("markers");
  tonvel_base::write_array(w, program.markers, [](JsonWriter& ww, const music::Marker& m) {
    ww.begin_object();
    ww.key("at_sec");
    ww.number(m.at_sec);
    ww.key("name");
    ww.string(m.name);
    ww.end_object();
  });
  w.key("master");
  write_master(w, program.master);
  w.key("seed");
  w.unsigned_integer(program.seed);
  w.key("signatures");
  tonvel_base::write_array(w, program.signatures, [&](JsonWriter& ww, const tonvel_ir::time::SignaturePoint& s) {
    ww.begin_object();
    ww.key("at_sec");
    // Signatures and tempo points give their position as a double, unlike the exact den/num form
    // in bars and notes.
    ww.number(tempo.seconds_at(s.at));
    ww.key("denominator");
    ww.unsigned_integer(s.denominator);
    ww.key("numerator");
    ww.unsigned_integer(s.numerator);
    ww.key("position");
    ww.number(s.at.to_double());
    ww.end_object();
  });
  w.key("tempo");
  tonvel_base::write_array(w, tempo.points, [&](JsonWriter& ww, const tonvel_ir::time::TempoPoint& t) {
    ww.begin_object();
    ww.key("at_sec");
    ww.number(tempo.seconds_at(t.at));
    ww.key("beat_unit");
    ww.number(t.beat_unit.to_double());
    ww.key("bpm");
    ww.number(t.bpm);
    ww.key("position");
    ww.number(t.at.to_double());
    ww.key("ramp");
    ww.boolean(t.ramp);
    ww.end_object();
  });
  w.key("title");
  w.string(program.title);
  w.key("tracks");
  tonvel_base::write_array(w, program.tracks, [&](JsonWriter& ww, const music::Track& t) {
    write_track(ww, program, t, file_name);
  });
  w.end_object();
}

std::size_t timeline_size_hint(const music::Program& program) {
  std::size_t notes = 0;
  for (const music::Track& t : program.tracks) notes += t.notes.size();
  // For example, 1000 notes give 65536 + 1000 × 288 = 353536 bytes.
  return kBaseBytes + notes * kNoteBytes;
}

std::string timeline_json(const music::Program& program, const SpanFileName& file_name,
                          tonvel_base::JsonLayout layout) {
  std::string out;
  // The hint is sized for compact output, so other layouts reserve nothing and let the string grow
  // as it is written.
  if (layout == tonvel_base::JsonLayout::Compact) out.reserve(timeline_size_hint(program));
  JsonWriter w(out, layout);
  timeline_json(w, program, file_name);
  return out;
}

SpanFileName source_list_names(const SourceList& sources) {
  // The lambda holds sources by reference, so the SourceList must outlive the returned callable.
  return [&sources](const tonvel_ir::diag::Span& span) {
    return span.file < sources.size() ? sources[span.file].name : std::string();
  };
}

}  // namespace tonvel_driver::timeline
