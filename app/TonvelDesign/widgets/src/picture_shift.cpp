/*
 * Moves a premultiplied ARGB picture by whole device pixels along one axis, so that only the strip
 * it uncovers needs repainting. shift_picture moves rows or columns in place, clears the pixels
 * left behind and returns the cleared strip in device pixels. It returns nullopt for any move it
 * cannot make exactly, and an empty rectangle when nothing moved. replay_strip then repaints that
 * strip from a display list.
 */
#include "tonvel_design/widgets/picture_shift.hpp"

#include <QImage>
#include <QPainter>
#include <cmath>
#include <cstdint>
#include <cstring>

#include "tonvel_design/widgets/paint.hpp"

namespace tonvel_design::widgets {

namespace {

// Moves of whole points are told from their sums' rounding errors by this.
constexpr double kWholeTolerance = 1e-6;

bool is_whole_number(double v) { return std::abs(v - std::round(v)) < kWholeTolerance; }

}  // namespace

std::optional<QRect> shift_picture(QImage& picture, double dx, double dy) {
  if (picture.format() != QImage::Format_ARGB32_Premultiplied || !std::isfinite(dx) || !std::isfinite(dy)) return std::nullopt;
  // One axis at a time, so the uncovered part is always one rectangle.
  if (dx != 0 && dy != 0) return std::nullopt;
  const double ratio = picture.devicePixelRatio();
  const bool across = dx != 0;
  const double points = across ? dx : dy;
  if (!is_whole_number(ratio) || !is_whole_number(points)) return std::nullopt;
  // Rounding both factors drops the tolerance's residue before they are multiplied: 3 points at
  // ratio 2 is 6 device pixels.
  const double pixels = std::round(points) * std::round(ratio);
  const int width = picture.width();
  const int height = picture.height();
  // The move must be shorter than the picture along its axis, so at least one row or column is
  // kept.
  if (!(std::abs(pixels) < (across ? width : height))) return std::nullopt;
  const int n = static_cast<int>(pixels);
  if (n == 0) return QRect();
  if (!across) {
    // Whole rows: the picture's rows lie one after another.
    const auto line = static_cast<std::size_t>(picture.bytesPerLine());
    const auto moved = static_cast<std::size_t>(std::abs(n));
    const std::size_t kept = static_cast<std::size_t>(height) - moved;
    uchar* bits = picture.bits();
    if (n > 0) {
      // memmove, as source and destination overlap; a downward move fills from the top, and the
      // top rows become the strip.
      std::memmove(bits + moved * line, bits, kept * line);
      std::memset(bits, 0, moved * line);
      return QRect(0, 0, width, n);
    }
    // Example: height 100 and n = -6 move rows 6 to 99 into rows 0 to 93, clear rows 94 to 99 and
    // return (0, 94, width, 6).
    std::memmove(bits, bits + moved * line, kept * line);
    std::memset(bits + kept * line, 0, moved * line);
    return QRect(0, static_cast<int>(kept), width, -n);
  }
  const int kept = width - std::abs(n);
  const auto bytes = [](int count) { return static_cast<std::size_t>(count) * sizeof(std::uint32_t); };
  for (int y = 0; y < height; ++y) {
    // Across, each row shifts within itself, reached through scanLine rather than one block of the
    // whole picture.
    auto* row = reinterpret_cast<std::uint32_t*>(picture.scanLine(y));
    if (n > 0) {
      std::memmove(row + n, row, bytes(kept));
      std::memset(row, 0, bytes(n));
    } else {
      // Here n < 0, so row - n is |n| pixels into the row.
      std::memmove(row, row - n, bytes(kept));
      std::memset(row + kept, 0, bytes(-n));
    }
  }
  return n > 0 ? QRect(0, 0, n, height) : QRect(kept, 0, -n, height);
}

void replay_strip(QImage& picture, const core::DisplayList& list, const QRect& strip) {
  // An empty strip means nothing moved, so there is nothing to repaint.
  if (strip.isEmpty()) return;
  const double ratio = picture.devicePixelRatio();
  QPainter p(&picture);
  // In points: whole ones, as the move was whole device pixels of a whole
  // ratio, so the clip is one whole-pixel rectangle.
  p.setClipRect(QRectF(strip.x() / ratio, strip.y() / ratio, strip.width() / ratio, strip.height() / ratio));
  // The whole list is replayed and the clip keeps it inside the strip; at ratio 2, a strip of (0,
  // 94, w, 6) pixels is (0, 47, w/2, 3) points.
  replay(p, list);
}

}  // namespace tonvel_design::widgets
