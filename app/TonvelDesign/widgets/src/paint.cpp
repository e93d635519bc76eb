#include "tonvel_design/widgets/paint.hpp"
#include "rect_raster.hpp"
#include "tonvel_design/widgets/qt_text.hpp"
#include "tonvel_design/widgets/symbol_icon.hpp"
#include "tonvel_design/widgets/theme.hpp"

#include <QFontMetricsF>
#include <QImage>
#include <QPainter>
#include <QPainterPath>
#include <QWidget>
#include <algorithm>
#include <cmath>
#include <limits>
#include <optional>
#include <vector>

namespace tonvel_design::widgets {
namespace {

using namespace tonvel_design::core;

QRectF to_qrect(const RectF& r) { return {r.x, r.y, r.w, r.h}; }

QPainterPath path_of(const Shape& s, double inset = 0) {
  QRectF r = to_qrect(s.rect).adjusted(inset, inset, -inset, -inset);
  QPainterPath path;
  switch (s.kind) {
    case ShapeKind::rect:
      path.addRect(r);
      break;
    case ShapeKind::rounded: {
      const double radius = std::max(0.0, s.radius - inset);
      path.addRoundedRect(r, radius, radius);
      break;
    }
    case ShapeKind::capsule: {
      const double radius = std::min(r.width(), r.height()) / 2;
      path.addRoundedRect(r, radius, radius);
      break;
    }
  }
  return path;
}

void fill(QPainter& p, const FillOp& op) {
  if (!(op.shape.rect.w > 0) || !(op.shape.rect.h > 0)) return;
  if (op.shape.kind == ShapeKind::rect && !(op.blur > 0)) {
    // The raster engine fills a rectangle many times faster than the same
    // outline as a path, with the same edges.
    p.fillRect(to_qrect(op.shape.rect), to_qcolor(op.color));
    return;
  }
  if (op.blur > 0) {
    // A soft edge: a wider, fainter copy under the shape itself.
    Shape wide = op.shape;
    wide.rect = {wide.rect.x - op.blur / 2, wide.rect.y - op.blur / 2, wide.rect.w + op.blur,
                 wide.rect.h + op.blur};
    wide.radius += op.blur / 2;
    p.fillPath(path_of(wide), to_qcolor(with_opacity(op.color, 0.5)));
  }
  p.fillPath(path_of(op.shape), to_qcolor(op.color));
}

void stroke(QPainter& p, const StrokeOp& op) {
  QPen pen(to_qcolor(op.color), op.width);
  p.strokePath(path_of(op.shape, op.width / 2), pen);
}

void text(QPainter& p, const TextOp& op) {
  QFont font = to_qfont(op.font);
  if (op.letterSpacing != 0) font.setLetterSpacing(QFont::AbsoluteSpacing, op.letterSpacing);
  p.setFont(font);
  p.setPen(to_qcolor(op.color));
  QString s = qt_text(op.text);
  if (op.upperCase) s = s.toUpper();
  const QRectF box = to_qrect(op.box);
  Qt::Alignment align = op.align == TextAlign::center     ? Qt::AlignHCenter
                        : op.align == TextAlign::trailing ? Qt::AlignRight
                                                          : Qt::AlignLeft;
  if (op.wrap) {
    p.drawText(box, static_cast<int>(align | Qt::AlignTop | Qt::TextWordWrap), s);
    return;
  }
  if (op.elide) s = QFontMetricsF(font).elidedText(s, Qt::ElideRight, box.width());
  p.drawText(box, static_cast<int>(align | Qt::AlignVCenter | Qt::TextSingleLine), s);
}

void symbol(QPainter& p, const SymbolOp& op) { paint_symbol(p, to_qrect(op.box), op.name, to_qcolor(op.color)); }

void spinner(QPainter& p, const SpinnerOp& op) {
  // An indeterminate indicator at rest: spokes fading round the circle.
  const QRectF box = to_qrect(op.box);
  const QPointF centre = box.center();
  const double outer = box.width() / 2;
  constexpr int kSpokes = 8;
  for (int i = 0; i < kSpokes; ++i) {
    const double angle = 2 * M_PI * i / kSpokes;
    const QPointF dir(std::cos(angle), std::sin(angle));
    QColor c = to_qcolor(op.color);
    c.setAlphaF(c.alphaF() * (0.25 + 0.75 * i / (kSpokes - 1)));
    p.setPen(QPen(c, 1.5, Qt::SolidLine, Qt::RoundCap));
    p.drawLine(centre + dir * outer * 0.45, centre + dir * outer * 0.95);
  }
}

QPainterPath qpath_of(const Path& path) {
  QPainterPath out;
  const std::vector<PointF>& pts = path.points();
  std::size_t k = 0;
  for (const Path::Verb verb : path.verbs()) {
    switch (verb) {
      case Path::Verb::move:
        out.moveTo(pts[k].x, pts[k].y);
        ++k;
        break;
      case Path::Verb::line:
        out.lineTo(pts[k].x, pts[k].y);
        ++k;
        break;
      case Path::Verb::cubic:
        out.cubicTo(pts[k].x, pts[k].y, pts[k + 1].x, pts[k + 1].y, pts[k + 2].x, pts[k + 2].y);
        k += 3;
        break;
      case Path::Verb::close:
        out.closeSubpath();
        break;
    }
  }
  return out;
}

QPen pen_of(const StrokeStyle& style, Rgba color) {
  QPen pen(to_qcolor(color), style.width);
  switch (style.cap) {
    case LineCap::butt: pen.setCapStyle(Qt::FlatCap); break;
    case LineCap::round: pen.setCapStyle(Qt::RoundCap); break;
    case LineCap::square: pen.setCapStyle(Qt::SquareCap); break;
  }
  switch (style.join) {
    // Past its limit a miter becomes a bevel; Qt's plain miter join would
    // cut the point off at the limit instead.
    case LineJoin::miter: pen.setJoinStyle(Qt::SvgMiterJoin); break;
    case LineJoin::round: pen.setJoinStyle(Qt::RoundJoin); break;
    case LineJoin::bevel: pen.setJoinStyle(Qt::BevelJoin); break;
  }
  // The limit is the miter's length over the width, as in the list; Qt's
  // default (2) would bevel most corners of a plot.
  pen.setMiterLimit(style.miterLimit);
  // Qt measures dashes in pen widths; the list measures them in pixels.
  if (!style.dashes.empty() && style.width > 0) {
    QList<qreal> pattern;
    pattern.reserve(static_cast<qsizetype>(style.dashes.size() + style.dashes.size() % 2));
    for (const double d : style.dashes) pattern.push_back(d / style.width);
    // An odd list repeats itself, so on and off alternate throughout.
    if (style.dashes.size() % 2 != 0)
      for (const double d : style.dashes) pattern.push_back(d / style.width);
    pen.setDashPattern(pattern);
    pen.setDashOffset(style.dashPhase / style.width);
  }
  return pen;
}

// Qt fills a path (or its stroke) as one shape, so parts that overlap never
// darken each other. But its raster engine blends the many small spans of a
// translucent path of many parts slowly (a waveform's 2000 strokes take tens
// of milliseconds) and draws opaque ones quickly: such a path is drawn
// opaquely into a layer, which is laid over the picture once at the colour's
// opacity. The pixels come out the same.
constexpr std::size_t kGroupParts = 32;

template <typename Draw>
void draw_shape(QPainter& p, Rgba color, std::size_t parts, const QRectF& extent, Draw draw) {
  if (color.a >= 1 || parts < kGroupParts) {
    draw(p, to_qcolor(color));
    return;
  }
  if (!(color.a > 0)) return;
  // The layer covers what can show, in whole logical pixels so that its
  // pixels land on the device's.
  // In the painter's own coordinates: a painter moved down (a canvas below
  // a ruler) still sees its whole window.
  const QRectF visible =
      p.hasClipping() ? p.clipBoundingRect() : p.worldTransform().inverted().mapRect(QRectF(p.window()));
  const QRect area = extent.intersected(visible).toAlignedRect();
  if (area.isEmpty()) return;
  const double ratio = p.device() != nullptr ? p.device()->devicePixelRatioF() : 1.0;
  const QSize pixels = area.size() * ratio;
  // The layer's memory is kept for the next group: a fresh image as large
  // as a view for every group costs more (in page faults) than drawing.
  thread_local QImage layer;
  if (layer.width() < pixels.width() || layer.height() < pixels.height()) {
    layer = QImage(pixels.expandedTo(layer.size()), QImage::Format_ARGB32_Premultiplied);
    if (layer.isNull()) return;
  }
  layer.setDevicePixelRatio(ratio);
  const QRectF used(QPointF(0, 0), QSizeF(area.size()));
  {
    QPainter group(&layer);
    group.setCompositionMode(QPainter::CompositionMode_Source);
    group.fillRect(used, Qt::transparent);
    group.setCompositionMode(QPainter::CompositionMode_SourceOver);
    group.setClipRect(used);
    group.setRenderHints(p.renderHints());
    group.translate(-area.topLeft());
    Rgba opaque = color;
    opaque.a = 1;
    draw(group, to_qcolor(opaque));
  }
  p.save();
  p.setOpacity(p.opacity() * color.a);
  p.drawImage(QRectF(area), layer, QRectF(QPointF(0, 0), QSizeF(pixels)));
  p.restore();
}

void rects(QPainter& p, const RectsOp& op);

// A stroke of straight level or upright lines with butt ends, undashed
// (separators, guides), is the rectangles its lines cover: filled as such,
// a list of rectangles filled as one shape, it costs far less than the
// stroker's outline. None when the path has anything else.
std::optional<RectsOp> stroke_as_rects(const PathStrokeOp& op) {
  const auto& verbs = op.path.verbs();
  const auto& points = op.path.points();
  if (op.style.cap != LineCap::butt || !op.style.dashes.empty() || verbs.size() % 2 != 0) return std::nullopt;
  const double w = op.style.width;
  RectsOp out{{}, 0, op.color};
  out.rects.reserve(verbs.size() / 2);
  for (std::size_t i = 0; i < verbs.size(); i += 2) {
    if (verbs[i] != Path::Verb::move || verbs[i + 1] != Path::Verb::line) return std::nullopt;
    const PointF a = points[i];
    const PointF b = points[i + 1];
    if (a.y == b.y) {
      out.rects.push_back({std::fmin(a.x, b.x), a.y - w / 2, std::fabs(b.x - a.x), w});
    } else if (a.x == b.x) {
      out.rects.push_back({a.x - w / 2, std::fmin(a.y, b.y), w, std::fabs(b.y - a.y)});
    } else {
      return std::nullopt;
    }
  }
  return out;
}

void stroke_path(QPainter& p, const PathStrokeOp& op) {
  if (op.path.empty() || !(op.style.width > 0)) return;
  if (const std::optional<RectsOp> lines = stroke_as_rects(op)) {
    rects(p, *lines);
    return;
  }
  const QPainterPath path = qpath_of(op.path);
  // Room for the pen's width and for miters up to their limit.
  const double reach = op.style.width / 2 * std::max(1.0, op.style.miterLimit);
  draw_shape(p, op.color, op.path.verbs().size(), path.controlPointRect().adjusted(-reach, -reach, reach, reach),
             [&](QPainter& q, const QColor& color) {
               QPen pen = pen_of(op.style, op.color);
               pen.setColor(color);
               q.strokePath(path, pen);
             });
}

void fill_path(QPainter& p, const PathFillOp& op) {
  if (op.path.empty()) return;
  QPainterPath path = qpath_of(op.path);
  path.setFillRule(op.rule == FillRule::nonZero ? Qt::WindingFill : Qt::OddEvenFill);
  draw_shape(p, op.color, op.path.verbs().size(), path.controlPointRect().adjusted(-1, -1, 1, 1),
             [&](QPainter& q, const QColor& color) { q.fillPath(path, color); });
}

void dots(QPainter& p, const DotsOp& op) {
  if (op.centres.empty() || !(op.diameter > 0)) return;
  const double r = op.diameter / 2;
  // Each dot is the square about it rounded by half its side: opaque ones
  // are filled straight into an image's pixels, which a painter's path of
  // thousands of crowded circles (a velocity lane from afar) takes tens of
  // milliseconds to fill.
  std::vector<RectF> squares;
  squares.reserve(op.centres.size());
  QRectF extent;
  for (const PointF& c : op.centres) {
    squares.push_back({c.x - r, c.y - r, op.diameter, op.diameter});
    extent |= to_qrect(squares.back());
  }
  draw_shape(p, op.color, op.centres.size(), extent.adjusted(-1, -1, 1, 1), [&](QPainter& q, const QColor& color) {
    if (raster_rounded_rects(q, squares, r, color)) return;
    QPainterPath path;
    path.setFillRule(Qt::WindingFill);
    for (const PointF& c : op.centres) path.addEllipse(QPointF(c.x, c.y), r, r);
    q.fillPath(path, color);
  });
}

// Rectangles that all cover the same rows (grid lines over a whole view)
// are filled one row band at a time: the raster engine pays for every
// span, and a list of tall one-pixel lines is thousands of one-pixel
// spans, so a translucent grid over a tall view takes milliseconds. Every
// row of such a list looks the same, so one short band of the rows is drawn
// into a layer, opaquely as one shape, and laid over the rows again and
// again at the colour's opacity: the pixels of the layered path above,
// with spans as wide as the list.
constexpr int kBandRows = 32;
constexpr double kLeastBandRows = 16;

bool is_whole(double v) { return std::abs(v - std::round(v)) < 1e-6; }

bool fill_columns(QPainter& p, const RectsOp& op) {
  if (op.radius > 0 || op.rects.size() < 2 || p.device() == nullptr) return false;
  const RectF& first = op.rects.front();
  for (const RectF& r : op.rects)
    if (r.y != first.y || r.h != first.h) return false;
  // In device pixels: only a scale and a shift, with the band's rows whole.
  const QTransform to_device = p.deviceTransform();
  if (to_device.type() > QTransform::TxScale || !(to_device.m11() > 0) || !(to_device.m22() > 0)) return false;
  const double top = to_device.m22() * first.y + to_device.dy();
  const double bottom = to_device.m22() * (first.y + first.h) + to_device.dy();
  if (!(bottom - top >= kLeastBandRows) || !is_whole(top) || !is_whole(bottom)) return false;
  double left = std::numeric_limits<double>::infinity();
  double right = -left;
  for (const RectF& r : op.rects) {
    if (!(r.w > 0)) continue;
    left = std::fmin(left, to_device.m11() * r.x + to_device.dx());
    right = std::fmax(right, to_device.m11() * (r.x + r.w) + to_device.dx());
  }
  const QPaintDevice& device = *p.device();
  const double ratio = device.devicePixelRatioF();
  QRectF visible(0, 0, device.width() * ratio, device.height() * ratio);
  if (p.hasClipping()) visible &= to_device.mapRect(p.clipBoundingRect());
  const QRect area = QRectF(QPointF(left, top), QPointF(right, bottom)).intersected(visible).toAlignedRect();
  if (area.isEmpty()) return true;
  if (!(op.color.a > 0)) return true;
  const int rows = std::min(kBandRows, area.height());
  thread_local QImage band;
  if (band.width() < area.width() || band.height() < rows) {
    band = QImage(QSize(area.width(), rows).expandedTo(band.size()), QImage::Format_ARGB32_Premultiplied);
    if (band.isNull()) return false;
  }
  {
    QPainter layer(&band);
    layer.setCompositionMode(QPainter::CompositionMode_Source);
    layer.fillRect(QRect(0, 0, area.width(), rows), Qt::transparent);
    layer.setCompositionMode(QPainter::CompositionMode_SourceOver);
    layer.setRenderHints(p.renderHints());
    layer.setPen(Qt::NoPen);
    Rgba opaque = op.color;
    opaque.a = 1;
    layer.setBrush(to_qcolor(opaque));
    std::vector<QRectF> columns;
    columns.reserve(op.rects.size());
    for (const RectF& r : op.rects)
      if (r.w > 0) columns.emplace_back(to_device.m11() * r.x + to_device.dx() - area.left(), 0, to_device.m11() * r.w, rows);
    layer.drawRects(columns.data(), static_cast<int>(columns.size()));
  }
  p.save();
  // Drawn pixel for pixel: the device's own coordinates.
  p.setWorldTransform(QTransform::fromScale(1 / ratio, 1 / ratio));
  if (!p.deviceTransform().isIdentity()) {
    p.restore();
    return false;
  }
  p.setOpacity(p.opacity() * std::fmin(op.color.a, 1.0));
  for (int y = area.top(); y <= area.bottom(); y += rows) {
    const int h = std::min(rows, area.bottom() + 1 - y);
    p.drawImage(QPoint(area.left(), y), band, QRect(0, 0, area.width(), h));
  }
  p.restore();
  return true;
}

// Corners this small are drawn as square notches: at one or two device
// pixels a notch and a quarter circle differ by less than a pixel's
// coverage, and plain rectangles fill many times faster than curves.
constexpr double kNotchRadius = 1.5;

// The list's rectangles as the painter fills them: notched ones as three
// bands that do not overlap, so a translucent colour stays even.
std::vector<QRectF> rect_shapes(const RectsOp& op, bool notched) {
  std::vector<QRectF> shapes;
  shapes.reserve(op.rects.size() * (notched ? 3 : 1));
  for (const RectF& r : op.rects) {
    if (!(r.w > 0) || !(r.h > 0)) continue;
    const double k = std::fmin(op.radius, std::fmin(r.w, r.h) / 2);
    if (notched && k > 0) {
      shapes.emplace_back(r.x, r.y + k, r.w, r.h - 2 * k);
      shapes.emplace_back(r.x + k, r.y, r.w - 2 * k, k);
      shapes.emplace_back(r.x + k, r.y + r.h - k, r.w - 2 * k, k);
    } else {
      shapes.push_back(to_qrect(r));
    }
  }
  return shapes;
}

void rects(QPainter& p, const RectsOp& op) {
  if (op.rects.empty()) return;
  if (fill_columns(p, op)) return;
  double left = std::numeric_limits<double>::infinity();
  double top = left;
  double right = -left;
  double bottom = -left;
  for (const RectF& r : op.rects) {
    if (!(r.w > 0) || !(r.h > 0)) continue;
    left = std::min(left, r.x);
    top = std::min(top, r.y);
    right = std::max(right, r.x + r.w);
    bottom = std::max(bottom, r.y + r.h);
  }
  if (!(left <= right)) return;
  const QRectF extent(QPointF(left, top), QPointF(right, bottom));
  const bool notched = op.radius > 0 && op.radius <= kNotchRadius;
  const bool curved = op.radius > kNotchRadius;
  draw_shape(p, op.color, op.rects.size(), extent.adjusted(-1, -1, 1, 1), [&](QPainter& q, const QColor& color) {
    if (!curved && raster_rects(q, op.rects, notched ? op.radius : 0, color)) return;
    if (curved && raster_rounded_rects(q, op.rects, op.radius, color)) return;
    const std::vector<QRectF> shapes = rect_shapes(op, notched);
    // Drawn translucently (a few rectangles, not through the layer), the
    // list must be one shape, or overlaps would darken.
    if (curved || color.alpha() < 255) {
      QPainterPath path;
      path.setFillRule(Qt::WindingFill);
      for (const QRectF& r : shapes) {
        const double k = curved ? std::fmin(op.radius, std::fmin(r.width(), r.height()) / 2) : 0;
        if (k > 0) {
          path.addRoundedRect(r, k, k);
        } else {
          path.addRect(r);
        }
      }
      q.fillPath(path, color);
      return;
    }
    q.save();
    q.setPen(Qt::NoPen);
    q.setBrush(color);
    q.drawRects(shapes.data(), static_cast<int>(shapes.size()));
    q.restore();
  });
}

void image(QPainter& p, const ImageOp& op) {
  if (!op.pixels || op.width <= 0 || op.height <= 0) return;
  const auto needed = static_cast<std::size_t>(op.width) * static_cast<std::size_t>(op.height) * 4;
  if (op.pixels->size() < needed) return;
  // A view of the shared bytes: QImage copies nothing here.
  const QImage picture(op.pixels->data(), op.width, op.height, static_cast<qsizetype>(op.width) * 4,
                       QImage::Format_RGBX8888);
  p.save();
  p.setRenderHint(QPainter::SmoothPixmapTransform, false);
  p.drawImage(to_qrect(op.box), picture);
  p.restore();
}

void anchored_text(QPainter& p, const AnchoredTextOp& op) {
  QFont font = to_qfont(op.font);
  // Pixel sizes are whole numbers: a size with a fraction (a score's 2.55
  // staff spaces) is set in points for the device drawn on.
  const double dpi = p.device() != nullptr ? p.device()->logicalDpiY() : 96;
  if (op.font.size != std::round(op.font.size) && op.font.size > 0) font.setPointSizeF(op.font.size * 72.0 / dpi);
  const QFontMetricsF metrics(font, p.device());
  const QString s = qt_text(op.text);
  const double w = metrics.horizontalAdvance(s);
  const double h = metrics.ascent() + metrics.descent();
  double left = op.at.x;
  double top = op.at.y;
  switch (op.anchor) {
    case TextAnchor::leadingMid: top -= h / 2; break;
    case TextAnchor::trailingMid:
      left -= w;
      top -= h / 2;
      break;
    case TextAnchor::topCentre: left -= w / 2; break;
    case TextAnchor::centre:
      left -= w / 2;
      top -= h / 2;
      break;
    case TextAnchor::topLeading: break;
    case TextAnchor::baselineLeading: top -= metrics.ascent(); break;
    case TextAnchor::baselineCentre:
      left -= w / 2;
      top -= metrics.ascent();
      break;
    case TextAnchor::baselineTrailing:
      left -= w;
      top -= metrics.ascent();
      break;
  }
  p.setFont(font);
  p.setPen(to_qcolor(op.color));
  p.drawText(QPointF(left, top + metrics.ascent()), s);
}

}  // namespace

int to_px(double points) { return static_cast<int>(std::lround(points)); }

QMargins to_margins(double all) { return to_margins(all, all); }

QMargins to_margins(double horizontal, double vertical) {
  const int h = to_px(horizontal);
  const int v = to_px(vertical);
  return {h, v, h, v};
}

QColor to_qcolor(Rgba c) {
  QColor q(c.r, c.g, c.b);
  q.setAlphaF(static_cast<float>(std::clamp(c.a, 0.0, 1.0)));
  return q;
}

namespace {

// A colour as a style sheet writes it, its alpha from 0 to 255.
QString css_color(Rgba c) {
  return QStringLiteral("rgba(%1, %2, %3, %4)")
      .arg(c.r)
      .arg(c.g)
      .arg(c.b)
      .arg(static_cast<int>(std::lround(std::clamp(c.a, 0.0, 1.0) * 255.0)));
}

}  // namespace

QColor token_color(ColorToken token, const QWidget& widget, double opacity) {
  return to_qcolor(with_opacity(color(token, appearance_of(widget)), opacity));
}

QString overlay_plate_style() {
  const int v = to_px(overlay::platePadV);
  const int h = to_px(overlay::platePadH);
  return QStringLiteral("color: %1; background: %2; border-radius: %3px; padding: %4px %5px %4px %5px;")
      .arg(css_color(overlay::text), css_color(overlay::plate))
      .arg(to_px(overlay::plateCorner))
      .arg(v)
      .arg(h);
}

QFont to_qfont(const FontSpec& spec) {
  QFont f;
  switch (spec.design) {
    case FontDesign::standard: f.setFamily(QStringLiteral("DejaVu Sans")); break;
    case FontDesign::monospaced:
      f.setFamily(QStringLiteral("DejaVu Sans Mono"));
      f.setStyleHint(QFont::Monospace);
      break;
    // The metrics of Times New Roman.
    case FontDesign::serif:
      f.setFamily(QStringLiteral("Liberation Serif"));
      f.setStyleHint(QFont::Serif);
      break;
    // Clefs and other musical symbols (the Musical Symbols block).
    case FontDesign::musicSymbols: f.setFamily(QStringLiteral("FreeSerif")); break;
  }
  f.setItalic(spec.italic);
  f.setPixelSize(std::max(1, static_cast<int>(std::lround(spec.size))));
  switch (spec.weight) {
    case FontWeight::regular: f.setWeight(QFont::Normal); break;
    case FontWeight::medium: f.setWeight(QFont::Medium); break;
    case FontWeight::semibold: f.setWeight(QFont::DemiBold); break;
    case FontWeight::bold: f.setWeight(QFont::Bold); break;
    case FontWeight::light: f.setWeight(QFont::Light); break;
  }
  return f;
}

void replay(QPainter& p, const DisplayList& list) {
  p.save();
  p.setRenderHint(QPainter::Antialiasing, true);
  p.setRenderHint(QPainter::TextAntialiasing, true);
  int clips = 0;
  for (const DisplayOp& op : list) {
    if (const auto* f = std::get_if<FillOp>(&op)) {
      fill(p, *f);
    } else if (const auto* s = std::get_if<StrokeOp>(&op)) {
      stroke(p, *s);
    } else if (const auto* c = std::get_if<PushClipOp>(&op)) {
      p.save();
      ++clips;
      p.setClipPath(path_of(c->shape), Qt::IntersectClip);
    } else if (std::holds_alternative<PopClipOp>(op)) {
      if (clips > 0) {
        p.restore();
        --clips;
      }
    } else if (const auto* t = std::get_if<TextOp>(&op)) {
      text(p, *t);
    } else if (const auto* y = std::get_if<SymbolOp>(&op)) {
      symbol(p, *y);
    } else if (const auto* n = std::get_if<SpinnerOp>(&op)) {
      spinner(p, *n);
    } else if (const auto* ps = std::get_if<PathStrokeOp>(&op)) {
      stroke_path(p, *ps);
    } else if (const auto* pf = std::get_if<PathFillOp>(&op)) {
      fill_path(p, *pf);
    } else if (const auto* d = std::get_if<DotsOp>(&op)) {
      dots(p, *d);
    } else if (const auto* i = std::get_if<ImageOp>(&op)) {
      image(p, *i);
    } else if (const auto* a = std::get_if<AnchoredTextOp>(&op)) {
      anchored_text(p, *a);
    } else if (const auto* r = std::get_if<RectsOp>(&op)) {
      rects(p, *r);
    }
  }
  while (clips-- > 0) p.restore();
  p.restore();
}

core::Appearance appearance_of(const QWidget& widget) { return appearance_of(widget.palette()); }

}  // namespace tonvel_design::widgets
