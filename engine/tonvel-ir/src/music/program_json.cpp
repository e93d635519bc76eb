/*
 * Turns a music Program into JSON. write_program writes the top-level members in a fixed order and
 * passes each part to its own writer: tempo map, signatures, tracks, buses, master, markers and
 * stats. Those writers go down to notes, clips, lanes, effects and patches. Variants become
 * objects tagged by "kind" or "from". Enumerations are written by name, and rationals and spans
 * through their shared writers. Most optional members go through write_optional, but preset,
 * patch, tied_from_previous and bend are left out when unset. write_effect_spec is outside the
 * anonymous namespace because graph JSON uses it too.
 */
#include "tonvel_ir/music/program_json.hpp"

#include "tonvel_ir/diag/span_json.hpp"
#include "tonvel_ir/time/rational_json.hpp"

namespace tonvel_ir::music {
namespace {

using diag::write_span;
using time::write_rational;
using tonvel_base::JsonWriter;

using tonvel_base::write_array;
using tonvel_base::write_number;
using tonvel_base::write_optional;

// Writes one key per entry, in the map's iteration order. Each value is a number, an array of
// numbers, or a choice string.
void write_params(JsonWriter& w, const ParamMap& params) {
  w.begin_object();
  for (const auto& [name, value] : params) {
    w.key(name);
    if (const auto* n = std::get_if<NumberValue>(&value)) {
      w.number(*n);
    } else if (const auto* list = std::get_if<ListValue>(&value)) {
      write_array(w, *list, write_number);
    } else {
      // Any value that is neither a number nor a list is read as a ChoiceValue.
      w.string(std::get<ChoiceValue>(value));
    }
  }
  w.end_object();
}

// Writes the patch nodes in order, then the index of the output node, then the optional amp
// envelope node. Node inputs refer to other nodes by these indices.
void write_patch(JsonWriter& w, const patch::PatchSpec& patch) {
  w.begin_object();
  w.key("nodes");
  write_array(w, patch.nodes, [](JsonWriter& ww, const patch::PatchNode& node) {
    ww.begin_object();
    ww.key("name");
    ww.string(node.name);
    ww.key("kind");
    ww.string(node.kind);
    ww.key("inputs");
    ww.begin_object();
    for (const auto& [port, input] : node.inputs) {
      ww.key(port);
      ww.begin_object();
      ww.key("from");
      // Each input is tagged by "from"; for example {"from":"const","value":0.5},
      // {"from":"node","value":2}, or a note control given by name.
      if (const auto* c = std::get_if<patch::PatchInput::Const>(&input.value)) {
        ww.string("const");
        ww.key("value");
        ww.number(c->value);
      } else if (const auto* n = std::get_if<patch::PatchInput::Node>(&input.value)) {
        ww.string("node");
        ww.key("value");
        ww.unsigned_integer(n->index);
      } else {
        ww.string("note");
        ww.key("value");
        ww.string(patch::note_control_name(std::get<patch::PatchInput::Note>(input.value).control));
      }
      ww.end_object();
    }
    ww.end_object();
    ww.key("rate");
    ww.string(registry::rate_name(node.rate));
    ww.key("span");
    write_span(ww, node.span);
    ww.end_object();
  });
  w.key("output");
  w.unsigned_integer(patch.output);
  w.key("amp_envelope");
  // amp_envelope always has its key; its value goes through write_optional as a node index.
  write_optional(w, patch.amp_envelope,
                 [](JsonWriter& ww, std::uint32_t node) { ww.unsigned_integer(node); });
  w.end_object();
}

void write_instrument(JsonWriter& w, const InstrumentSpec& inst) {
  w.begin_object();
  w.key("name");
  w.string(inst.name);
  w.key("model");
  w.string(inst.model);
  w.key("params");
  write_params(w, inst.params);
  // Unlike amp_envelope, "patch" is left out entirely when the instrument has none.
  if (inst.patch) {
    w.key("patch");
    write_patch(w, *inst.patch);
  }
  w.end_object();
}

// A send records the target bus, its gain in dB, and whether it taps before the fader.
void write_send(JsonWriter& w, const Send& send) {
  w.begin_object();
  w.key("bus");
  w.unsigned_integer(send.bus);
  w.key("gain_db");
  w.number(send.gain_db);
  w.key("pre_fader");
  w.boolean(send.pre_fader);
  w.end_object();
}

// Written as {"kind":"bus","bus":2} when routed to a bus; anything else is {"kind":"master"}.
void write_output(JsonWriter& w, const Output& output) {
  w.begin_object();
  w.key("kind");
  if (const auto* bus = std::get_if<Output::ToBus>(&output.value)) {
    w.string("bus");
    w.key("bus");
    w.unsigned_integer(bus->bus);
  } else {
    w.string("master");
  }
  w.end_object();
}

// Gain and pan carry only their kind; an effect target adds the effect's index and the parameter
// name. Any other alternative is taken as an instrument parameter.
void write_target(JsonWriter& w, const AutomationTarget& target) {
  w.begin_object();
  w.key("kind");
  if (std::holds_alternative<AutomationTarget::Gain>(target.value)) {
    w.string("gain");
  } else if (std::holds_alternative<AutomationTarget::Pan>(target.value)) {
    w.string("pan");
  } else if (const auto* e = std::get_if<AutomationTarget::EffectParam>(&target.value)) {
    w.string("effect");
    w.key("index");
    w.unsigned_integer(e->index);
    w.key("param");
    w.string(e->param);
  } else {
    w.string("instrument");
    w.key("param");
    w.string(std::get<AutomationTarget::InstrumentParam>(target.value).param);
  }
  w.end_object();
}

void write_lane(JsonWriter& w, const AutomationLane& lane) {
  w.begin_object();
  w.key("target");
  write_target(w, lane.target);
  w.key("points");
  // Each point carries both its musical position "at" and its time in seconds "at_sec".
  write_array(w, lane.points, [](JsonWriter& ww, const AutomationPoint& p) {
    ww.begin_object();
    ww.key("at");
    write_rational(ww, p.at);
    ww.key("at_sec");
    ww.number(p.at_sec);
    ww.key("value");
    ww.number(p.value);
    ww.key("curve");
    ww.string(curve_name(p.curve));
    ww.end_object();
  });
  w.key("span");
  write_span(w, lane.span);
  w.end_object();
}

// Both the performed and the notated position and length are written, so that edits to one can be
// told from the other.
void write_note(JsonWriter& w, const NoteEvent& note) {
  w.begin_object();
  w.key("id");
  w.unsigned_integer(note.id);
  w.key("start");
  write_rational(w, note.start);
  w.key("duration");
  write_rational(w, note.duration);
  w.key("notated_start");
  write_rational(w, note.notated_start);
  w.key("notated_duration");
  write_rational(w, note.notated_duration);
  w.key("start_sec");
  w.number(note.start_sec);
  w.key("end_sec");
  w.number(note.end_sec);
  w.key("pitch");
  w.number(note.pitch);
  w.key("velocity");
  // Velocity is a float, so it uses the writer's float32 path instead of number.
  w.float32(note.velocity);
  w.key("voice");
  w.unsigned_integer(note.voice);
  w.key("articulation");
  w.string(articulation_name(note.articulation));
  // The key is written only when true; when it is absent, the note is not tied.
  if (note.tied_from_previous) {
    w.key("tied_from_previous");
    w.boolean(true);
  }
  // The key is left out when the curve has no points.
  if (!note.bend.empty()) {
    w.key("bend");
    write_array(w, note.bend, [](JsonWriter& ww, const BendPoint& b) {
      ww.begin_object();
      ww.key("offset_sec");
      ww.number(b.offset_sec);
      ww.key("semitones");
      ww.number(b.semitones);
      ww.end_object();
    });
  }
  w.key("span");
  write_span(w, note.span);
  w.end_object();
}

void write_clip(JsonWriter& w, const AudioClip& clip) {
  w.begin_object();
  w.key("asset");
  w.string(clip.asset);
  w.key("start");
  write_rational(w, clip.start);
  w.key("start_sec");
  w.number(clip.start_sec);
  w.key("offset_sec");
  w.number(clip.offset_sec);
  w.key("length_sec");
  // length_sec always has its key, with its value passed through write_optional.
  write_optional(w, clip.length_sec, write_number);
  w.key("gain_db");
  w.number(clip.gain_db);
  w.key("fade_in_sec");
  w.number(clip.fade_in_sec);
  w.key("fade_out_sec");
  w.number(clip.fade_out_sec);
  w.key("span");
  write_span(w, clip.span);
  w.end_object();
}

// The members a track and a bus share, from "effects" to "output".
void write_routing(JsonWriter& w, const std::vector<EffectSpec>& effects,
                   const std::vector<Send>& sends, const Output& output) {
  // Writes members only; the caller has opened the object and closes it afterwards.
  w.key("effects");
  write_array(w, effects, write_effect_spec);
  w.key("sends");
  write_array(w, sends, write_send);
  w.key("output");
  write_output(w, output);
}

void write_track(JsonWriter& w, const Track& track) {
  w.begin_object();
  w.key("id");
  w.unsigned_integer(track.id);
  w.key("name");
  w.string(track.name);
  w.key("kind");
  w.string(track_kind_name(track.kind));
  w.key("instrument");
  write_optional(w, track.instrument, write_instrument);
  w.key("gain_db");
  w.number(track.gain_db);
  w.key("pan");
  w.number(track.pan);
  w.key("mute");
  w.boolean(track.mute);
  w.key("solo");
  w.boolean(track.solo);
  // The routing members go after solo, in the same object.
  write_routing(w, track.effects, track.sends, track.output);
  w.key("notes");
  write_array(w, track.notes, write_note);
  w.key("clips");
  write_array(w, track.clips, write_clip);
  w.key("automation");
  write_array(w, track.automation, write_lane);
  w.key("score_transposition");
  w.integer(track.score_transposition);
  w.key("span");
  write_span(w, track.span);
  w.end_object();
}

// A bus shares the routing members with a track but has no solo, instrument, notes, clips or
// transposition.
void write_bus(JsonWriter& w, const Bus& bus) {
  w.begin_object();
  w.key("id");
  w.unsigned_integer(bus.id);
  w.key("name");
  w.string(bus.name);
  w.key("gain_db");
  w.number(bus.gain_db);
  w.key("pan");
  w.number(bus.pan);
  w.key("mute");
  w.boolean(bus.mute);
  write_routing(w, bus.effects, bus.sends, bus.output);
  w.key("automation");
  write_array(w, bus.automation, write_lane);
  w.key("span");
  write_span(w, bus.span);
  w.end_object();
}

void write_key(JsonWriter& w, const Key& key) {
  w.begin_object();
  w.key("tonic");
  w.unsigned_integer(key.tonic);
  w.key("tonic_accidental");
  // The accidental is signed, so it uses integer rather than unsigned_integer.
  w.integer(key.tonic_accidental);
  w.key("tonic_letter");
  w.unsigned_integer(key.tonic_letter);
  w.key("mode");
  w.string(mode_name(key.mode));
  w.end_object();
}

void write_tempo_map(JsonWriter& w, const time::TempoMap& map) {
  w.begin_object();
  w.key("points");
  // Each tempo point has a musical position, bpm, the beat unit as a rational, and a ramp flag.
  write_array(w, map.points, [](JsonWriter& ww, const time::TempoPoint& p) {
    ww.begin_object();
    ww.key("at");
    write_rational(ww, p.at);
    ww.key("bpm");
    ww.number(p.bpm);
    ww.key("beat_unit");
    write_rational(ww, p.beat_unit);
    ww.key("ramp");
    ww.boolean(p.ramp);
    ww.end_object();
  });
  w.end_object();
}

void write_master(JsonWriter& w, const MasterSpec& master) {
  w.begin_object();
  w.key("sample_rate");
  w.unsigned_integer(master.sample_rate);
  w.key("gain_db");
  w.number(master.gain_db);
  w.key("peak_limit_db");
  // peak_limit_db always has its key, with its value passed through write_optional.
  write_optional(w, master.peak_limit_db, write_number);
  w.key("effects");
  write_array(w, master.effects, write_effect_spec);
  w.key("automation");
  write_array(w, master.automation, write_lane);
  w.end_object();
}

// Writes the stored stats as they are; nothing is recomputed here.
void write_stats(JsonWriter& w, const ProgramStats& stats) {
  w.begin_object();
  w.key("tracks");
  w.unsigned_integer(stats.tracks);
  w.key("notes");
  w.unsigned_integer(stats.notes);
  w.key("automation_points");
  w.unsigned_integer(stats.automation_points);
  w.key("max_polyphony");
  w.unsigned_integer(stats.max_polyphony);
  w.key("duration_sec");
  w.number(stats.duration_sec);
  w.end_object();
}

}  // namespace

// Used for track, bus and master effects, and also for the "spec" of effect nodes in graph JSON.
// "preset" appears only when one is set.
void write_effect_spec(JsonWriter& w, const EffectSpec& effect) {
  w.begin_object();
  w.key("kind");
  w.string(effect.kind);
  if (effect.preset) {
    w.key("preset");
    w.string(*effect.preset);
  }
  w.key("params");
  write_params(w, effect.params);
  w.key("mix");
  w.number(effect.mix);
  w.key("bypass");
  w.boolean(effect.bypass);
  w.key("span");
  write_span(w, effect.span);
  w.end_object();
}

// The keys go out in a fixed order: versions and identity first, then time structure, strips,
// markers, end and stats.
void write_program(JsonWriter& w, const Program& p) {
  w.begin_object();
  w.key("ir_version");
  w.unsigned_integer(p.ir_version);
  w.key("language_version");
  w.string(p.language_version);
  w.key("title");
  w.string(p.title);
  w.key("seed");
  w.unsigned_integer(p.seed);
  w.key("tuning_hz");
  w.number(p.tuning_hz);
  w.key("key");
  // The key is always written, with its value passed through write_optional.
  write_optional(w, p.key, write_key);
  w.key("tempo_map");
  write_tempo_map(w, p.tempo_map);
  w.key("signatures");
  write_array(w, p.signatures, [](JsonWriter& ww, const time::SignaturePoint& s) {
    ww.begin_object();
    ww.key("at");
    write_rational(ww, s.at);
    ww.key("numerator");
    ww.unsigned_integer(s.numerator);
    ww.key("denominator");
    ww.unsigned_integer(s.denominator);
    ww.end_object();
  });
  w.key("tracks");
  write_array(w, p.tracks, write_track);
  w.key("buses");
  write_array(w, p.buses, write_bus);
  w.key("master");
  write_master(w, p.master);
  w.key("markers");
  write_array(w, p.markers, [](JsonWriter& ww, const Marker& m) {
    ww.begin_object();
    ww.key("name");
    ww.string(m.name);
    ww.key("at");
    write_rational(ww, m.at);
    ww.key("at_sec");
    ww.number(m.at_sec);
    ww.key("span");
    write_span(ww, m.span);
    ww.end_object();
  });
  w.key("end");
  write_rational(w, p.end);
  w.key("end_sec");
  w.number(p.end_sec);
  w.key("stats");
  write_stats(w, p.stats);
  w.end_object();
}

// Builds the whole document into one string with the chosen layout.
std::string program_json(const Program& program, tonvel_base::JsonLayout layout) {
  std::string out;
  JsonWriter w(out, layout);
  write_program(w, program);
  return out;
}

}  // namespace tonvel_ir::music
