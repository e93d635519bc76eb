/*
 * Keeps track of at most one auditioned note, from a press to its release. press asks StudioEdits
 * to sound a note and gets the note's id later through a callback; release ends the note at once
 * if the id has arrived, or marks the shared Press so the callback ends it when the id comes.
 * current_ and the callback share that one Press object.
 */
#include "tonvel_ui/models/studio/audition_record.hpp"

namespace tonvel_ui::models {

void AuditionRecord::press(std::int64_t track, double pitch) {
  // A press while another note is held, or with no StudioEdits to use, is ignored.
  if (current_ || !edits_) return;
  auto record = std::make_shared<Press>();
  record->track = track;
  current_ = record;
  // The QPointer makes a late answer do nothing once StudioEdits is gone.
  QPointer<StudioEdits> edits = edits_;
  edits_->audition(track, pitch, kVelocity, [record, edits](std::optional<std::uint64_t> id) {
    record->id = id;
    // Released before the answer: the note ends as soon as it started.
    if (record->released && id && edits) edits->end_audition(record->track, *id);
  });
}

void AuditionRecord::release() {
  if (!current_) return;
  current_->released = true;
  if (current_->id && edits_) edits_->end_audition(current_->track, *current_->id);
  // Forgetting the record here is fine: the pending callback still holds it through its own shared
  // pointer.
  current_.reset();
}

// Gives nullopt both when nothing is pressed and while the id has not yet arrived.
std::optional<std::uint64_t> AuditionRecord::sounding() const {
  if (!current_) return std::nullopt;
  return current_->id;
}

}  // namespace tonvel_ui::models
