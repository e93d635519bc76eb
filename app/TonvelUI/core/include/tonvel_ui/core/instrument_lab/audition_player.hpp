#pragma once
// What the audition keyboard asks of the lab for each gesture: which notes
// to start and end as computer keys go down and up and the pointer presses,
// drags and lets go. It remembers the notes its own keys and pointer
// started, so that when the keyboard loses focus or disappears (a key's
// release then goes elsewhere) it can end exactly those.

#include <cstdint>
#include <optional>
#include <string_view>
#include <vector>

namespace tonvel_ui::core {

class AuditionPlayer {
 public:
  struct Note {
    // Start the note, or end it.
    bool on = true;
    std::int64_t pitch = 0;

    bool operator==(const Note&) const = default;
  };
  using Notes = std::vector<Note>;

  // A computer key, by its text. None for a key that plays nothing (it goes
  // on to the window's shortcuts); the note of the octave at that moment
  // otherwise.
  std::optional<Notes> key_down(std::string_view key_text, int octave);
  // The release ends the note of the octave at the moment of the release.
  std::optional<Notes> key_up(std::string_view key_text, int octave);

  // The pointer pressed or dragged onto a note: moving within one key
  // starts nothing; onto another, the old note ends before the new starts.
  Notes pointer_at(std::int64_t pitch);
  Notes pointer_released();

  // Focus lost or keyboard hidden: every note its keys and pointer started.
  Notes release_all();

  std::optional<std::int64_t> pressed() const { return pressed_; }

 private:
  // Notes started by computer keys and not yet ended by one.
  std::vector<std::int64_t> keyed_;
  std::optional<std::int64_t> pressed_;
};

}  // namespace tonvel_ui::core
