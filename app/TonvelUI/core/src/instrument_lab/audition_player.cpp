/*
 * Turns computer-key and pointer events into note-on and note-off events for the audition
 * keyboard. Held letter keys are kept in keyed_ without duplicates, and the pointer holds at most
 * one note in pressed_. release_all sends the offs for both and empties them.
 */
#include "tonvel_ui/core/instrument_lab/audition_player.hpp"

#include <algorithm>

#include "tonvel_ui/core/instrument_lab/audition_keyboard.hpp"

namespace tonvel_ui::core {

// A repeated key-down sends another note-on but adds the pitch to keyed_ only once.
std::optional<AuditionPlayer::Notes> AuditionPlayer::key_down(std::string_view key_text, int octave) {
  const auto semitone = AuditionKeyboard::key_semitone(key_text);
  if (!semitone) return std::nullopt;
  const std::int64_t pitch = AuditionKeyboard::base_note(octave) + *semitone;
  if (std::find(keyed_.begin(), keyed_.end(), pitch) == keyed_.end()) keyed_.push_back(pitch);
  return Notes{{true, pitch}};
}

// Reports a note-off for any mapped key, even one that was not held.
std::optional<AuditionPlayer::Notes> AuditionPlayer::key_up(std::string_view key_text, int octave) {
  const auto semitone = AuditionKeyboard::key_semitone(key_text);
  if (!semitone) return std::nullopt;
  const std::int64_t pitch = AuditionKeyboard::base_note(octave) + *semitone;
  std::erase(keyed_, pitch);
  return Notes{{false, pitch}};
}

// Moving onto the same pitch sends nothing. Moving onto a new pitch sends the old pitch's off
// before the new pitch's on.
AuditionPlayer::Notes AuditionPlayer::pointer_at(std::int64_t pitch) {
  if (pressed_ == pitch) return {};
  Notes notes;
  if (pressed_) notes.push_back({false, *pressed_});
  pressed_ = pitch;
  notes.push_back({true, pitch});
  return notes;
}

AuditionPlayer::Notes AuditionPlayer::pointer_released() {
  Notes notes;
  if (pressed_) notes.push_back({false, *pressed_});
  pressed_.reset();
  return notes;
}

AuditionPlayer::Notes AuditionPlayer::release_all() {
  Notes notes;
  for (std::int64_t pitch : keyed_) notes.push_back({false, pitch});
  keyed_.clear();
  // The pointer's note, if any, is released after the keyed notes.
  for (Note& n : pointer_released()) notes.push_back(n);
  return notes;
}

}  // namespace tonvel_ui::core
