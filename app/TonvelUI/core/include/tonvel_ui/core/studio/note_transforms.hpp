#pragma once
// The piano roll's edits as transforms of one note, as the studio's note
// edits apply them to each note in turn: each answers the edit a note is to
// carry from the note and the edit it carries now (none means no edit).
// What the base already holds is kept; the transform changes its own field.

#include <functional>
#include <optional>
#include <vector>

#include "tonvel_bridge/ratio.hpp"
#include "tonvel_bridge/timeline.hpp"
#include "tonvel_ir/overrides/overrides.hpp"
#include "tonvel_ui/core/studio/snap_mode.hpp"

namespace tonvel_ui::core {

using NoteTransform = std::function<std::optional<tonvel_ir::overrides::NoteOverride>(
    const tonvel_bridge::TimelineNote&, const std::optional<tonvel_ir::overrides::NoteOverride>&)>;

// Moves each note by `offset` and `delta_pitch` (see moved()).
NoteTransform move_notes(tonvel_bridge::Ratio offset, int delta_pitch);
// Gives the note the length `length`.
NoteTransform resize_note(tonvel_bridge::Ratio length);
// Gives the note the stored velocity `velocity`.
NoteTransform change_velocity(float velocity);
// Marks each note deleted.
NoteTransform delete_notes();
// Moves each note's pitch by `delta` (see transposed()).
NoteTransform transpose_notes(int delta);
// Puts each note's start on the grid of `bars` (see quantised()); the bars
// are copied, so the transform outlives the timeline it was made from.
NoteTransform quantise_notes(std::vector<tonvel_bridge::TimelineBar> bars, SnapMode snap);

}  // namespace tonvel_ui::core
