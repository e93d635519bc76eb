/*
 * Builds NoteTransform callables that capture an edit's parameters and, given a timeline note and
 * the override it already has (possibly none), return the override to store. Every transform
 * starts from the existing override, or a default one when none exists, so fields set by earlier
 * edits survive. Move, transpose and quantise hand off to the piano-roll edit functions, while
 * resize, velocity and delete set a single field directly. Only quantise can return no override.
 */
#include "tonvel_ui/core/studio/note_transforms.hpp"

#include <utility>

#include "tonvel_ui/core/studio/musical_grid.hpp"
#include "tonvel_ui/core/studio/piano_roll_edits.hpp"

namespace tonvel_ui::core {

namespace {

using tonvel_ir::overrides::NoteOverride;

// An absent override becomes a default NoteOverride, so fields this edit does not touch stay unset
// rather than copying the compiled note.
NoteOverride edit_base(const std::optional<NoteOverride>& base) { return base.value_or(NoteOverride{}); }

}  // namespace

NoteTransform move_notes(tonvel_bridge::Ratio offset, int delta_pitch) {
  // Every note gets the same musical offset, so a group keeps its spacing; the pitch change
  // applies to each note's compiled pitch.
  return [offset, delta_pitch](const tonvel_bridge::TimelineNote& n, const std::optional<NoteOverride>& base) {
    return std::optional(moved(n, edit_base(base), offset, delta_pitch));
  };
}

NoteTransform resize_note(tonvel_bridge::Ratio length) {
  return [length](const tonvel_bridge::TimelineNote&, const std::optional<NoteOverride>& base) {
    NoteOverride out = edit_base(base);
    // The length is stored as given, with no check that it is positive.
    out.duration = tonvel_ir::overrides::RationalValue{length.num, length.den};
    return std::optional(out);
  };
}

NoteTransform change_velocity(float velocity) {
  return [velocity](const tonvel_bridge::TimelineNote&, const std::optional<NoteOverride>& base) {
    NoteOverride out = edit_base(base);
    out.velocity = velocity;
    return std::optional(out);
  };
}

NoteTransform delete_notes() {
  return [](const tonvel_bridge::TimelineNote&, const std::optional<NoteOverride>& base) {
    NoteOverride out = edit_base(base);
    out.deleted = true;
    return std::optional(out);
  };
}

NoteTransform transpose_notes(int delta) {
  return [delta](const tonvel_bridge::TimelineNote& n, const std::optional<NoteOverride>& base) {
    return std::optional(transposed(n, edit_base(base), delta));
  };
}

NoteTransform quantise_notes(std::vector<tonvel_bridge::TimelineBar> bars, SnapMode snap) {
  // The bars are moved into the closure and the grid is built over that owned copy for each note,
  // so the grid's view of them stays valid for as long as the transform lives.
  return [bars = std::move(bars), snap](const tonvel_bridge::TimelineNote& n, const std::optional<NoteOverride>& base) {
    return quantised(n, edit_base(base), MusicalGrid(bars), snap);
  };
}

}  // namespace tonvel_ui::core
