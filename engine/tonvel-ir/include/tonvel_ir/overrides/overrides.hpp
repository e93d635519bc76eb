#pragma once
// Studio overrides: edits the user makes to a compiled composition without
// touching its source (fader, pan, mute and solo of strips; moved,
// re-pitched or deleted notes; notes added in the piano roll). They are
// stored beside the code and applied to each freshly compiled program before
// it is shared. A note edit carries the note's original position and pitch,
// so an edit made against older code is refused, not applied to the wrong
// note. Times are kept as they were given (RationalValue): the studio writes
// its files back with the fractions it read; applying uses their reduced
// values.

#include <cstdint>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "tonvel_ir/music/program.hpp"
#include "tonvel_ir/time/rational_value.hpp"

namespace tonvel_ir::overrides {

using time::RationalValue;

// A mixer edit of a track or bus by name, or of "master". An absent field
// leaves the compiled value alone.
struct StripOverride {
  StripOverride() = default;
  // A strip with the first fields given, the others absent.
  explicit StripOverride(std::string name, std::optional<double> gain_db_ = std::nullopt,
                         std::optional<double> pan_ = std::nullopt, std::optional<bool> mute_ = std::nullopt)
      : StripOverride(std::move(name), gain_db_, pan_, mute_, std::nullopt) {}
  // Every field, as a braced list too.
  StripOverride(std::string name, std::optional<double> gain_db_, std::optional<double> pan_,
                std::optional<bool> mute_, std::optional<bool> solo_)
      : strip(std::move(name)), gain_db(gain_db_), pan(pan_), mute(mute_), solo(solo_) {}

  std::string strip;
  std::optional<double> gain_db;
  std::optional<double> pan;
  std::optional<bool> mute;
  std::optional<bool> solo;

  bool is_empty() const { return !gain_db && !pan && !mute && !solo; }
  bool operator==(const StripOverride&) const = default;
};

// An edit of one compiled note.
struct NoteOverride {
  std::string track;
  // The lower 32 bits of the note's id: its number within the track.
  std::uint32_t index = 0;
  // The note's notated_start and pitch when the edit was made.
  RationalValue original_start;
  double original_pitch = 0.0;
  std::optional<RationalValue> start;
  std::optional<RationalValue> duration;
  std::optional<double> pitch;
  std::optional<float> velocity;
  bool deleted = false;

  bool operator==(const NoteOverride&) const = default;
};

// A note added in the studio.
struct AddedNote {
  std::string track;
  RationalValue start;
  RationalValue duration;
  double pitch = 60.0;
  float velocity = 0.8f;

  bool operator==(const AddedNote&) const = default;
};

// An override that no longer fits the code and was not applied.
struct OverrideConflict {
  // "strip", "note" or "added": the list the override came from.
  std::string kind;
  // Its position in that list.
  std::uint32_t index = 0;
  std::string reason;

  bool operator==(const OverrideConflict&) const = default;
};

struct Overrides {
  std::vector<StripOverride> strips;
  std::vector<NoteOverride> notes;
  std::vector<AddedNote> added;

  // Applies every override that still fits, recomputes the seconds of edited
  // and added notes from the tempo map, orders the notes again when notes
  // were edited or added, and refreshes the statistics (always). Returns the
  // conflicts of strips, then notes, then added notes, each in list order.
  // Never fails. Runs in time linear in the program plus n log n sorts.
  // A time that does not reduce (a zero denominator) cannot match or place a
  // note: it makes its note edit a conflict, or is ignored as a new start or
  // length, and makes its added note a conflict.
  std::vector<OverrideConflict> apply(music::Program& program) const;

  bool is_empty() const { return strips.empty() && notes.empty() && added.empty(); }
  bool operator==(const Overrides&) const = default;
};

}  // namespace tonvel_ir::overrides
