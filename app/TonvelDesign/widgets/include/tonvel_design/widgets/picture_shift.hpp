#pragma once
// A kept picture (a canvas's last replay) moved instead of drawn anew: when
// a view scrolls along its time axis at the same zoom, or up and down, what
// it showed moves by whole pixels, and only the strip the move uncovers has
// to be replayed. Listing and replaying a fitted piece's thousands of notes
// takes milliseconds; moving the pixels and replaying a narrow strip takes
// a fraction of that.

#include <QRect>
#include <optional>

#include "tonvel_design/core/display_list.hpp"

class QImage;

namespace tonvel_design::widgets {

// Moves the picture's pixels `dx` points to the right (left when negative)
// or `dy` points down (up when negative), one of them 0, and clears the
// strip that uncovers (to transparent); says which strip, in device pixels.
// Only a move of a premultiplied 32-bit picture, and only one of whole
// points that are whole device pixels (a whole pixel ratio) and shorter
// than the picture is made: otherwise nothing changes, and the caller draws
// the picture anew.
std::optional<QRect> shift_picture(QImage& picture, double dx, double dy = 0);

// Replays `list` onto the picture within `strip` (device pixels, as
// `shift_picture` gives it) only: the pixels a replay of the whole picture
// would draw there.
void replay_strip(QImage& picture, const core::DisplayList& list, const QRect& strip);

}  // namespace tonvel_design::widgets
