#include "rect_raster.hpp"

#include <QColor>
#include <QImage>
#include <QPainter>
#include <QRegion>
#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>
#include <optional>

#include "tonvel_base/saturate.hpp"

namespace tonvel_design::widgets {
namespace {

using tonvel_base::saturating_cast;
using core::RectF;

// Plain comparisons, not fmin and fmax: the coordinates are finite, and
// those are calls into the maths library in this loop.
double overlap(double a0, double a1, double b0, double b1) {
  return std::max(std::min(a1, b1) - std::max(a0, b0), 0.0);
}

// A cover from 0 to 1 in 255ths, rounded.
std::uint32_t alpha_of(double cover) {
  return static_cast<std::uint32_t>(std::clamp(cover, 0.0, 1.0) * 255 + 0.5);
}

// `s` over `d` at coverage `a` of 255, both premultiplied: the raster
// engine's own interpolation.
std::uint32_t blend(std::uint32_t d, std::uint32_t s, std::uint32_t a) {
  const std::uint32_t ia = 255 - a;
  std::uint32_t rb = (s & 0xff00ffu) * a + (d & 0xff00ffu) * ia;
  rb = ((rb + ((rb >> 8) & 0xff00ffu) + 0x800080u) >> 8) & 0xff00ffu;
  std::uint32_t ag = ((s >> 8) & 0xff00ffu) * a + ((d >> 8) & 0xff00ffu) * ia;
  ag = (ag + ((ag >> 8) & 0xff00ffu) + 0x800080u) & 0xff00ff00u;
  return rb | ag;
}

// The colour over one background at every coverage, worked out as asked:
// the notes of a lane lie mostly on the lane's own plain background, and a
// look-up is far cheaper than the blend. Other pixels are blended as ever.
class BlendOverBackground {
 public:
  explicit BlendOverBackground(std::uint32_t colour) : colour_(colour) { done_.fill(0); }

  std::uint32_t blend(std::uint32_t d, std::uint32_t a) {
    if (!has_background_) {
      background_ = d;
      has_background_ = true;
    }
    if (d != background_) return widgets::blend(d, colour_, a);
    // An opaque colour over anything is never 0: 0 marks an entry not yet
    // worked out.
    std::uint32_t& out = done_[a];
    if (out == 0) out = widgets::blend(d, colour_, a);
    return out;
  }

 private:
  std::uint32_t colour_;
  std::uint32_t background_ = 0;
  bool has_background_ = false;
  std::array<std::uint32_t, 256> done_;
};

// The image a raster fills directly: its pixels, the opaque colour, the
// device transform (a scale and a shift) and the whole-pixel bounds of the
// image and the clip.
struct RasterTarget {
  uchar* bits = nullptr;
  qsizetype stride = 0;
  std::uint32_t colour = 0;
  QTransform transform;
  double left = 0;
  double top = 0;
  double right = 0;
  double bottom = 0;
};

// None when the painter must draw: not a 32-bit image, a translucent colour
// or painter, another composition, a turn or shear, or a clip that is not
// one whole-pixel rectangle.
std::optional<RasterTarget> raster_target(QPainter& p, const QColor& color) {
  QPaintDevice* device = p.device();
  if (device == nullptr || device->devType() != QInternal::Image) return std::nullopt;
  if (color.alpha() < 255 || p.opacity() < 1 || p.compositionMode() != QPainter::CompositionMode_SourceOver)
    return std::nullopt;
  auto& image = *static_cast<QImage*>(device);
  if (image.format() != QImage::Format_ARGB32_Premultiplied && image.format() != QImage::Format_RGB32)
    return std::nullopt;
  const QTransform t = p.deviceTransform();
  if (t.type() > QTransform::TxScale || !(t.m11() > 0) || !(t.m22() > 0)) return std::nullopt;
  QRectF bounds(0, 0, image.width(), image.height());
  if (p.hasClipping()) {
    const QRegion region = p.clipRegion();
    if (region.rectCount() != 1 || QRectF(region.boundingRect()) != p.clipBoundingRect()) return std::nullopt;
    bounds &= t.mapRect(QRectF(region.boundingRect()));
  }
  const std::uint32_t colour = 0xff000000u | (static_cast<std::uint32_t>(color.red()) << 16) |
                               (static_cast<std::uint32_t>(color.green()) << 8) | static_cast<std::uint32_t>(color.blue());
  return RasterTarget{image.bits(), image.bytesPerLine(), colour, t,
                      bounds.left(), bounds.top(), bounds.right(), bounds.bottom()};
}

// Rectangles at most this many pixels wide take the short way below.
constexpr int kFewColumns = 8;

}  // namespace

bool raster_rects(QPainter& p, std::span<const RectF> rects, double notch, const QColor& color) {
  const std::optional<RasterTarget> target = raster_target(p, color);
  if (!target) return false;
  const QTransform& t = target->transform;
  const std::uint32_t colour = target->colour;
  const double left = target->left;
  const double top = target->top;
  const double right = target->right;
  const double bottom = target->bottom;
  const double pixel_left = std::floor(left);
  const double pixel_top = std::floor(top);
  const double pixel_right = std::ceil(right);
  const double pixel_bottom = std::ceil(bottom);
  auto* bits = target->bits;
  BlendOverBackground over(colour);
  const auto stride = target->stride;
  for (const RectF& r : rects) {
    if (!(r.w > 0) || !(r.h > 0) || !std::isfinite(r.x + r.y + r.w + r.h)) continue;
    const double k = std::min(notch, std::min(r.w, r.h) / 2);
    const double x0 = t.m11() * r.x + t.dx();
    const double y0 = t.m22() * r.y + t.dy();
    const double x1 = x0 + t.m11() * r.w;
    const double y1 = y0 + t.m22() * r.h;
    const double kx = k > 0 ? t.m11() * k : 0;
    const double ky = k > 0 ? t.m22() * k : 0;
    // Wholly off the pixels that may be drawn (a strip of a moved picture
    // is replayed with a list of the whole view): nothing to fill.
    if (x1 <= pixel_left || x0 >= pixel_right || y1 <= pixel_top || y0 >= pixel_bottom) continue;
    // The notched shape is a band across (its full width, short of the
    // notches' height at top and bottom) and a band down (its full height,
    // short of their width at both ends). A pixel's cover is its share of
    // the band across, plus its share of the band down outside the band
    // across.
    const int ix0 = saturating_cast<int>(std::floor(std::max(x0, left)));
    const int iy0 = saturating_cast<int>(std::floor(std::max(y0, top)));
    const int ix1 = saturating_cast<int>(std::ceil(std::min(x1, right)));
    const int iy1 = saturating_cast<int>(std::ceil(std::min(y1, bottom)));
    if (ix1 <= ix0 || iy1 <= iy0) continue;
    // Columns wholly inside both bands.
    const int ia = std::clamp(saturating_cast<int>(std::ceil(x0 + kx)), ix0, ix1);
    const int ib = std::clamp(saturating_cast<int>(std::floor(x1 - kx)), ia, ix1);
    if (ix1 - ix0 <= kFewColumns) {
      // A rectangle a few pixels wide (a note seen from afar): every column's
      // shares of the two bands, worked out once, the same on every row.
      // Columns inside both bands have whole shares.
      std::array<double, kFewColumns> full;
      std::array<double, kFewColumns> inner;
      const int n = ix1 - ix0;
      for (int j = 0; j < n; ++j) {
        const double px = ix0 + j;
        const bool whole = ix0 + j >= ia && ix0 + j < ib;
        full[static_cast<std::size_t>(j)] = whole ? 1.0 : overlap(x0, x1, px, px + 1);
        inner[static_cast<std::size_t>(j)] = whole ? 1.0 : overlap(x0 + kx, x1 - kx, px, px + 1);
      }
      for (int y = iy0; y < iy1; ++y) {
        const double py = y;
        const double across = overlap(y0 + ky, y1 - ky, py, py + 1);
        const double outside = overlap(y0, y1, py, py + 1) - across;
        std::uint32_t* row = reinterpret_cast<std::uint32_t*>(bits + static_cast<qsizetype>(y) * stride) + ix0;
        for (std::size_t j = 0; j < static_cast<std::size_t>(n); ++j) {
          const std::uint32_t a = alpha_of(full[j] * across + inner[j] * outside);
          if (a == 255) {
            row[j] = colour;
          } else if (a > 0) {
            row[j] = over.blend(row[j], a);
          }
        }
      }
      continue;
    }
    for (int y = iy0; y < iy1; ++y) {
      const double py = y;
      const double across = overlap(y0 + ky, y1 - ky, py, py + 1);
      const double outside = overlap(y0, y1, py, py + 1) - across;
      auto* row = reinterpret_cast<std::uint32_t*>(bits + static_cast<qsizetype>(y) * stride);
      const auto put = [&](int x, double cover) {
        const std::uint32_t a = alpha_of(cover);
        if (a == 255) {
          row[x] = colour;
        } else if (a > 0) {
          row[x] = blend(row[x], colour, a);
        }
      };
      const auto edge = [&](int x) {
        const double px = x;
        put(x, overlap(x0, x1, px, px + 1) * across + overlap(x0 + kx, x1 - kx, px, px + 1) * outside);
      };
      for (int x = ix0; x < ia; ++x) edge(x);
      const std::uint32_t inner = alpha_of(across + outside);
      if (inner == 255) {
        std::fill(row + ia, row + ib, colour);
      } else if (inner > 0) {
        for (int x = ia; x < ib; ++x) row[x] = blend(row[x], colour, inner);
      }
      for (int x = ib; x < ix1; ++x) edge(x);
    }
  }
  return true;
}

namespace {

// Rows of pixels through a rounded corner are measured at this many heights
// each: the cover of a pixel on a curved edge is then within about a
// sixteenth of the exact area, far under what an eye tells apart.
constexpr int kCornerSamples = 8;

}  // namespace

bool raster_rounded_rects(QPainter& p, std::span<const RectF> rects, double radius, const QColor& color) {
  const std::optional<RasterTarget> target = raster_target(p, color);
  if (!target) return false;
  const RasterTarget& g = *target;
  const QTransform& t = g.transform;
  for (const RectF& r : rects) {
    if (!(r.w > 0) || !(r.h > 0) || !std::isfinite(r.x + r.y + r.w + r.h)) continue;
    const double k = std::min(std::max(radius, 0.0), std::min(r.w, r.h) / 2);
    const double x0 = t.m11() * r.x + t.dx();
    const double y0 = t.m22() * r.y + t.dy();
    const double x1 = x0 + t.m11() * r.w;
    const double y1 = y0 + t.m22() * r.h;
    // The corners in device pixels: quarter ellipses when the scale is not
    // the same both ways.
    const double kx = t.m11() * k;
    const double ky = t.m22() * k;
    const int ix0 = saturating_cast<int>(std::floor(std::max(x0, g.left)));
    const int iy0 = saturating_cast<int>(std::floor(std::max(y0, g.top)));
    const int ix1 = saturating_cast<int>(std::ceil(std::min(x1, g.right)));
    const int iy1 = saturating_cast<int>(std::ceil(std::min(y1, g.bottom)));
    if (ix1 <= ix0 || iy1 <= iy0) continue;
    for (int y = iy0; y < iy1; ++y) {
      const double top = std::max(static_cast<double>(y), y0);
      const double bottom = std::min(static_cast<double>(y) + 1, y1);
      if (!(bottom > top)) continue;
      auto* row = reinterpret_cast<std::uint32_t*>(g.bits + static_cast<qsizetype>(y) * g.stride);
      const auto put = [&](int x, double cover) {
        const std::uint32_t a = alpha_of(cover);
        if (a == 255) {
          row[x] = g.colour;
        } else if (a > 0) {
          row[x] = blend(row[x], g.colour, a);
        }
      };
      // The row's extent at each height measured: the whole width between
      // the corners, drawn in by the corner's curve above and below them.
      const bool straight = !(k > 0) || (top >= y0 + ky && bottom <= y1 - ky);
      const int samples = straight ? 1 : kCornerSamples;
      const double step = (bottom - top) / samples;
      double lefts[kCornerSamples];
      double rights[kCornerSamples];
      double outer_left = x1;
      double outer_right = x0;
      double inner_left = x0;
      double inner_right = x1;
      for (int s = 0; s < samples; ++s) {
        double inset = 0;
        if (!straight) {
          const double at = top + (s + 0.5) * step;
          const double d = at < y0 + ky ? (y0 + ky - at) / ky : at > y1 - ky ? (at - (y1 - ky)) / ky : 0;
          inset = kx * (1 - std::sqrt(std::max(1 - d * d, 0.0)));
        }
        lefts[s] = x0 + inset;
        rights[s] = x1 - inset;
        outer_left = std::min(outer_left, lefts[s]);
        outer_right = std::max(outer_right, rights[s]);
        inner_left = std::max(inner_left, lefts[s]);
        inner_right = std::min(inner_right, rights[s]);
      }
      const int cx0 = std::max(ix0, saturating_cast<int>(std::floor(outer_left)));
      const int cx1 = std::min(ix1, saturating_cast<int>(std::ceil(outer_right)));
      // Columns inside the extent at every height are covered by the row's
      // whole height.
      const int ia = std::clamp(saturating_cast<int>(std::ceil(inner_left)), cx0, std::max(cx0, cx1));
      const int ib = std::clamp(saturating_cast<int>(std::floor(inner_right)), ia, std::max(ia, cx1));
      const auto edge = [&](int x) {
        const double px = x;
        double cover = 0;
        for (int s = 0; s < samples; ++s) cover += overlap(lefts[s], rights[s], px, px + 1);
        put(x, cover * step);
      };
      for (int x = cx0; x < ia; ++x) edge(x);
      const std::uint32_t inner = alpha_of(bottom - top);
      if (inner == 255) {
        std::fill(row + ia, row + ib, g.colour);
      } else if (inner > 0) {
        for (int x = ia; x < ib; ++x) row[x] = blend(row[x], g.colour, inner);
      }
      for (int x = ib; x < cx1; ++x) edge(x);
    }
  }
  return true;
}

}  // namespace tonvel_design::widgets
