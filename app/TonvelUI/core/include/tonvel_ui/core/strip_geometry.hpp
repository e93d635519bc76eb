#pragma once
// The master strip under the editor: the time it spans, where the playhead
// stands, where a click or drag seeks, and the line it shows while there is
// no waveform to draw.

#include <optional>
#include <string_view>

namespace tonvel_ui::core {

// The playhead's width, points.
inline constexpr double kPlayheadWidth = 1.5;
// The strip's height under the editor, points.
inline constexpr double kMasterStripHeight = 64;

// Seconds the strip spans: the longer of the preview (frames / rate; 0
// without a preview or with a rate that is not positive) and the piece.
double strip_span(std::optional<double> preview_frames, double preview_rate, std::optional<double> duration);

// The playhead's left edge: min(position / span, 1) × width; none while
// nothing is spanned.
std::optional<double> playhead_x(double position, double span, double width);

// The position a click or drag at `x` asks for: span × clamp(x / width, 0,
// 1); none while nothing is spanned or the strip has no width.
std::optional<double> strip_seek(double x, double width, double span);

// The line in place of the waveform: before the first compile, then while
// the preview renders.
std::string_view strip_message(bool has_timeline);

}  // namespace tonvel_ui::core
