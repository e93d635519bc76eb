#pragma once
// The spectrogram's PNG export as pixels and bytes: the export canvas (a
// display list of 1400 × 760 points) replayed into a bitmap at scale 2, and
// that bitmap encoded as PNG in memory, so that the file is written whole by
// the atomic writer or not at all.

#include <QByteArray>
#include <QImage>

#include "tonvel_design/core/display_list.hpp"

namespace tonvel_ui::views {

// 2800 × 1520 pixels at a device pixel ratio of 2; a null image when no
// bitmap of that size can be made.
QImage render_spectrogram_canvas(const tonvel_design::core::DisplayList& canvas);

// The image as PNG; empty when the encoder gives nothing.
QByteArray encode_png(const QImage& image);

}  // namespace tonvel_ui::views
