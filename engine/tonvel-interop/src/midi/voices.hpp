#pragma once
// The lines of one imported track: notes gathered into groups (a note or a
// chord) and groups spread over as few voices as a first-fit pass needs.

#include <cstddef>
#include <cstdint>
#include <vector>

#include "tonvel_interop/midi/midi_file.hpp"

namespace tonvel_interop::midi {

// A run of consecutive notes of the track with the same start, length and
// velocity; their keys ascend because the track's notes are in (start,
// key) order.
struct Group {
  std::size_t first = 0;
  std::size_t count = 0;
};

// Each note joins the group made last when start, length and velocity
// match, else it opens a new one. Channels play no part.
std::vector<Group> group_notes(const std::vector<MidiNote>& notes);

// Gives each group, in order, to the first voice (lowest number) whose last
// group has ended by the group's start, or to a new voice. Returns the
// groups of every voice, in order.
std::vector<std::vector<Group>> assign_voices(const std::vector<MidiNote>& notes,
                                              const std::vector<Group>& groups);

}  // namespace tonvel_interop::midi
