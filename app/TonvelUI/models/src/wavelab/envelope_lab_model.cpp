/*
 * Measures the amplitude envelope of one picked note on a worker thread and pairs it with the ADSR
 * the program states for that track. The note's audio is cut from its track's rendered stem. key_
 * combines the preview revision, the track and the note index, and every reply checks it, so a
 * result from an older pick or render is dropped. Timeline and preview changes arrive through
 * follow(), which measures again only when the key changed or there is no note to measure.
 */
#include "tonvel_ui/models/wavelab/envelope_lab_model.hpp"

#include "tonvel_bridge/decoded_audio.hpp"
#include "tonvel_ui/core/wavelab/envelope_lab.hpp"
#include "tonvel_ui/models/compile_cycle.hpp"
#include "tonvel_ui/models/compiler_port.hpp"
#include "tonvel_ui/models/executor.hpp"
#include "tonvel_ui/models/preview_export.hpp"

namespace tonvel_ui::models {

namespace envelope_text = core::envelope_lab_text;

EnvelopeLabModel::EnvelopeLabModel(Parts parts, const core::LabRegistry& registry, QObject* parent)
    : QObject(parent), parts_(parts), registry_(registry) {
  connect(&parts_.cycle, &CompileCycle::timelineChanged, this, &EnvelopeLabModel::follow);
  connect(&parts_.preview, &PreviewExport::previewRevisionChanged, this, &EnvelopeLabModel::follow);
  connect(&parts_.preview, &PreviewExport::stemsChanged, this, &EnvelopeLabModel::follow);
  measure();
}

EnvelopeLabModel::~EnvelopeLabModel() { inbox_.close(); }

const std::optional<tonvel_bridge::Timeline>& EnvelopeLabModel::timeline() const {
  return parts_.cycle.timeline();
}

const tonvel_bridge::TimelineTrack* EnvelopeLabModel::track() const {
  return core::envelope_lab_track(timeline(), track_id_);
}

void EnvelopeLabModel::pick_track(std::int64_t id) {
  track_id_ = id;
  // A new track restarts at its first note, since the old index may lie past its note list.
  note_index_ = 0;
  emit changed();
  follow();
}

void EnvelopeLabModel::pick_note(std::int64_t index) {
  note_index_ = index;
  emit changed();
  follow();
}

bool EnvelopeLabModel::has_picked_note() const {
  const tonvel_bridge::TimelineTrack* picked = track();
  // An index outside the track's notes, e.g. 5 on a track with 3 notes, counts as no pick.
  return picked && note_index_ >= 0 && note_index_ < static_cast<std::int64_t>(picked->notes.size());
}

void EnvelopeLabModel::follow() {
  const std::string key = core::envelope_lab_key(parts_.preview.preview_revision(), track(), note_index_);
  // Without a note to measure the message follows the timeline (the first
  // compile of a composition without notes keeps the key "no track").
  if (key != key_ || !has_picked_note()) return measure();
  // The same key over a new timeline: only the pickers' lists changed.
  emit changed();
}

void EnvelopeLabModel::measure() {
  const tonvel_bridge::TimelineTrack* picked = track();
  key_ = core::envelope_lab_key(parts_.preview.preview_revision(), picked, note_index_);
  // Cleared before any early return, so an old envelope never shows beside a new message.
  measurement_.reset();
  const auto stop = [this](std::optional<std::string> message) {
    message_ = std::move(message);
    emit changed();
  };
  // With no timeline yet the message is empty rather than asking for a note.
  if (!has_picked_note()) return stop(timeline() ? std::optional<std::string>(envelope_text::kNoNote) : std::nullopt);
  const auto& stems = parts_.preview.stems();
  const auto stem = stems.find(picked->name);
  if (stem == stems.end() || !stem->second) return stop(std::string(envelope_text::kStemNotReady));
  const tonvel_bridge::TimelineNote& note = picked->notes[static_cast<std::size_t>(note_index_)];
  auto buffer = core::envelope_note_cut(*stem->second, note);
  if (!buffer) return stop(std::string(envelope_text::kOutsideAudio));
  // The gate is the note's written length in seconds, e.g. start 1.5 and end 2.0 give 0.5, and it
  // is passed to the measurement along with the cut.
  gate_ = note.end_sec - note.start_sec;
  emit changed();

  const double rate = stem->second->sample_rate();
  auto reply = inbox_.reply<std::optional<tonvel_bridge::EnvelopeMeasurement>>(
      [this, key = key_, name = picked->name, engine = picked->model](auto result) {
        measured(key, std::move(result), name, engine);
      });
  parts_.executor.post([buffer = std::move(*buffer), rate, gate = gate_, reply = std::move(reply)] {
    auto result = tonvel_bridge::TonvelLab::envelope(buffer, rate, gate, core::kEnvelopeHop);
    reply(result ? std::optional(std::move(*result)) : std::nullopt);
  });
}

void EnvelopeLabModel::measured(const std::string& key, std::optional<tonvel_bridge::EnvelopeMeasurement> result,
                                std::string track_name, std::string track_model) {
  // An overtaken run writes nothing: the newer run owns the screen.
  if (key != key_) return;
  measurement_ = std::move(result);
  // A missing result, or one without a peak, shows the silence message; the result itself is still
  // stored.
  if (!measurement_ || !measurement_->peak) message_ = std::string(envelope_text::kSilent);
  emit changed();
  // The stated envelope comes from the exported program, read after the measurement lands; the key
  // check repeats because a newer pick can arrive while the export runs.
  parts_.compiler.export_json(
      "program", inbox_.reply<std::string>([this, key, name = std::move(track_name),
                                            engine = std::move(track_model)](std::string program) {
        if (key != key_) return;
        theory_ = core::track_adsr(program, name, engine, registry_);
        emit changed();
      }));
}

}  // namespace tonvel_ui::models
