/*
 * Helpers for an envelope lab: choosing the timeline track to inspect, building a key string and a
 * note label, cutting a note's samples out of a decoded stem, and reading a track's ADSR shape out
 * of the program JSON. track_adsr parses the JSON, finds the named track with
 * envelope_program_track, fills an InstrumentDraft from that track's instrument params, and hands
 * the draft to engine_envelope_adsr for the engine that the registry gives for the model. The
 * track helpers return pointers into the timeline they are given, so those pointers live only as
 * long as the timeline.
 */
#include "tonvel_ui/core/wavelab/envelope_lab.hpp"

#include <algorithm>
#include <cmath>

#include "../instrument_lab/program_json.hpp"
#include "tonvel_design/core/format.hpp"
#include "tonvel_ui/core/instrument_lab/theoretical_adsr.hpp"

namespace tonvel_ui::core {

namespace {

using tonvel_base::JsonKind;
using tonvel_base::JsonValue;

// The first object of the program's "tracks" whose "name" is `name`; none
// when "tracks" is not an array of objects.
std::optional<JsonValue> envelope_program_track(JsonValue root, std::string_view name) {
  // A missing or non-array "tracks" means no track.
  const auto tracks = program_json::member(root, "tracks");
  if (!tracks || tracks->kind() != JsonKind::Array) return std::nullopt;
  // The whole array is refused if any element is not an object, even one after the named track.
  for (JsonValue track : tracks->children())
    if (track.kind() != JsonKind::Object) return std::nullopt;
  for (JsonValue track : tracks->children()) {
    const auto named = program_json::member(track, "name");
    if (named && named->kind() == JsonKind::String && named->text() == name) return track;
  }
  return std::nullopt;
}

}  // namespace

// Joins the three numbers with dashes: revision 12, track id 3 and note 5 give "12-3-5"; a null
// track is written as id -1, giving "12--1-5".
std::string envelope_lab_key(std::int64_t preview_revision, const tonvel_bridge::TimelineTrack* track,
                             std::int64_t note_index) {
  return std::to_string(preview_revision) + "-" + std::to_string(track ? track->id : -1) + "-" +
         std::to_string(note_index);
}

// Only tracks with at least one note are listed, in timeline order.
std::vector<const tonvel_bridge::TimelineTrack*> envelope_lab_tracks(const tonvel_bridge::Timeline& timeline) {
  std::vector<const tonvel_bridge::TimelineTrack*> tracks;
  for (const auto& track : timeline.tracks)
    if (!track.notes.empty()) tracks.push_back(&track);
  return tracks;
}

// A picked id that matches wins even when that track has no notes; an absent or unmatched pick
// falls back to the first track that has notes.
const tonvel_bridge::TimelineTrack* envelope_lab_track(const std::optional<tonvel_bridge::Timeline>& timeline,
                                                       std::optional<std::int64_t> picked) {
  if (!timeline) return nullptr;
  if (picked)
    for (const auto& track : timeline->tracks)
      if (track.id == *picked) return &track;
  for (const auto& track : timeline->tracks)
    if (!track.notes.empty()) return &track;
  return nullptr;
}

std::string envelope_lab_note_label(std::size_t index, const tonvel_bridge::TimelineNote& note) {
  namespace format = tonvel_design::core::format;
  // The index is zero-based and the label one-based, so index 0 reads "1: ".
  return std::to_string(index + 1) + ": " + format::note_name(note.pitch) + " at " + format::time(note.start_sec);
}

std::optional<std::vector<float>> envelope_note_cut(const tonvel_bridge::DecodedAudio& stem,
                                                    const tonvel_bridge::TimelineNote& note) {
  const double rate = stem.sample_rate();
  // The cast truncates toward zero, so a start between frames rounds down to the earlier frame.
  const auto start = static_cast<std::int64_t>(note.start_sec * rate);
  // Example: at 48000 Hz, a note starting at 1.0 s has start 48000; in a stem of 60000 frames only
  // 12000 are available, and that caps the cut whatever the note length plus tail asks for.
  const std::int64_t available = stem.frames() - start;
  const auto length = static_cast<std::int64_t>(rate * (note.end_sec - note.start_sec + kEnvelopeTailSec));
  const std::int64_t count = std::min(available, length);
  // Also catches a start at or past the stem's end, where available and count go zero or negative;
  // the cut must be strictly longer than kEnvelopeMinCut.
  if (count <= kEnvelopeMinCut) return std::nullopt;
  // A mono stem's samples are returned as read, signs included.
  std::vector<float> buffer = stem.samples(0, start, count);
  if (stem.channels() >= 2) {
    // The analysis works on magnitudes, so the louder side stands for the
    // frame.
    const std::vector<float> right = stem.samples(1, start, count);
    // The shorter of the two channel reads bounds the merge, so a short right channel is never
    // read past its end.
    const std::size_t common = std::min(buffer.size(), right.size());
    for (std::size_t i = 0; i < common; ++i) buffer[i] = std::max(std::fabs(buffer[i]), std::fabs(right[i]));
  }
  return buffer;
}

std::optional<ADSRSpec> track_adsr(std::string_view program_json, std::string_view track_name,
                                   std::string_view model, const LabRegistry& registry) {
  // Each missing step (bad JSON, no such track, no instrument object, unknown model) gives none
  // rather than a partial spec.
  const auto doc = tonvel_base::JsonDocument::parse(program_json);
  if (!doc) return std::nullopt;
  const auto track = envelope_program_track(doc->root(), track_name);
  if (!track) return std::nullopt;
  const auto instrument = program_json::object_member(*track, "instrument");
  if (!instrument) return std::nullopt;
  const LabEngine* engine = registry.engine(model);
  if (!engine) return std::nullopt;

  // The program's parameters as a draft over the engine: the named preset,
  // the chosen envelope kind and the numbers (booleans are not numbers).
  // A repeated key keeps its first value.
  InstrumentDraft draft;
  // The draft takes the engine's own model string, not the model text that was looked up.
  draft.model = engine->model;
  if (const auto params = program_json::object_member(*instrument, "params")) {
    for (JsonValue entry : params->children()) {
      const std::string key(entry.key());
      if (entry.kind() == JsonKind::String) {
        // Only the "preset" and "envelope" string keys are used; any other string parameter is
        // ignored.
        if (key == "preset" && !draft.preset) draft.preset = std::string(entry.text());
        if (key == "envelope") draft.choices.try_emplace(key, std::string(entry.text()));
      } else if (const auto n = program_json::number(entry)) {
        draft.values.try_emplace(key, *n);
      }
    }
  }
  return engine_envelope_adsr(draft, *engine);
}

}  // namespace tonvel_ui::core
