#pragma once
// Opaque axis-aligned rectangles filled straight into an image's pixels.
// The raster engine pays for every rectangle a path's worth of set-up; the
// notes of a zoomed-out timeline are tens of thousands of rectangles a few
// pixels in size, which this fills many times faster. Each pixel is
// covered by the exact area of the rectangle over it (edges antialiased as
// the painter's), and a notched rectangle (its corners cut square, see
// `replay`) is one shape, so its pieces never blend twice.

#include <span>

#include "tonvel_design/core/display_list.hpp"

class QColor;
class QPainter;

namespace tonvel_design::widgets {

// Fills the rectangles (corners notched by `notch`, 0 for none) in an
// opaque colour through `painter` when it draws on a 32-bit premultiplied
// image, plainly (source over, full opacity), scaled and moved at most,
// and clipped to a whole-pixel rectangle at most. Says false, having drawn
// nothing, otherwise.
bool raster_rects(QPainter& painter, std::span<const core::RectF> rects, double notch, const QColor& color);

// The same for rectangles whose corners are rounded by `radius` (quarter
// circles, at most half a rectangle's width and height: a capsule, or a dot
// when it is square), under the same conditions.
bool raster_rounded_rects(QPainter& painter, std::span<const core::RectF> rects, double radius,
                          const QColor& color);

}  // namespace tonvel_design::widgets
