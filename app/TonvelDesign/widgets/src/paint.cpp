#include "tonvel_design/widgets/paint.hpp"
#include "tonvel_design/widgets/theme.hpp"

#include <QFontMetricsF>
#include <QIcon>
#include <QPainter>
#include <QPainterPath>
#include <QWidget>
#include <algorithm>
#include <QPaintDevice>
#include <cmath>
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
  QString s = QString::fromUtf8(op.text.data(), static_cast<qsizetype>(op.text.size()));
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

void symbol(QPainter& p, const SymbolOp& op) {
  const QRectF box = to_qrect(op.box);
  const QIcon icon = QIcon::fromTheme(QString::fromStdString(op.name));
  if (!icon.isNull()) {
    icon.paint(&p, box.toAlignedRect());
    return;
  }
  // No themed icon on this desktop: a plain ring in the symbol's colour.
  p.setPen(QPen(to_qcolor(op.color), std::max(1.0, box.width() / 12)));
  p.setBrush(Qt::NoBrush);
  const double inset = box.width() / 6;
  p.drawEllipse(box.adjusted(inset, inset, -inset, -inset));
}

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

QPainterPath qpath(const Path& path) {
  QPainterPath out;
  std::size_t at = 0;
  auto point = [&]() {
    const PointF& p = path.points[at++];
    return QPointF(p.x, p.y);
  };
  for (PathVerb verb : path.verbs) {
    if (at + static_cast<std::size_t>(point_count(verb)) > path.points.size()) break;
    switch (verb) {
      case PathVerb::move: out.moveTo(point()); break;
      case PathVerb::line: out.lineTo(point()); break;
      case PathVerb::quad: {
        const QPointF c = point();
        out.quadTo(c, point());
        break;
      }
      case PathVerb::cubic: {
        const QPointF c1 = point();
        const QPointF c2 = point();
        out.cubicTo(c1, c2, point());
        break;
      }
      case PathVerb::close: out.closeSubpath(); break;
    }
  }
  return out;
}

void fill_path(QPainter& p, const PathFillOp& op) {
  QPainterPath path = qpath(op.path);
  path.setFillRule(op.rule == FillRule::evenOdd ? Qt::OddEvenFill : Qt::WindingFill);
  p.fillPath(path, to_qcolor(op.color));
}

void stroke_path(QPainter& p, const PathStrokeOp& op) {
  const Qt::PenCapStyle cap = op.cap == LineCap::round    ? Qt::RoundCap
                              : op.cap == LineCap::square ? Qt::SquareCap
                                                          : Qt::FlatCap;
  const Qt::PenJoinStyle join = op.join == LineJoin::round   ? Qt::RoundJoin
                                : op.join == LineJoin::bevel ? Qt::BevelJoin
                                                             : Qt::MiterJoin;
  QPen pen(to_qcolor(op.color), op.width, Qt::SolidLine, cap, join);
  // The miter limit of PDF and of most 2-D libraries (Qt's own is 2).
  pen.setMiterLimit(10);
  p.strokePath(qpath(op.path), pen);
}

// The fonts of text runs, made once per replay.
class RunFonts {
 public:
  explicit RunFonts(const QPainter& painter) : dpi_(painter.device() ? painter.device()->logicalDpiY() : 72) {}

  const QFont& font(const TextRunOp& op) {
    for (const Entry& e : entries_) {
      if (e.face == op.face && e.size == op.size && e.weight == op.weight && e.italic == op.italic) return e.font;
    }
    FontSpec spec{op.size, op.weight, op.face == TextFace::monospaced ? FontDesign::monospaced : FontDesign::standard};
    QFont f = to_qfont(spec);
    if (op.face == TextFace::serif) f.setFamily(QStringLiteral("Liberation Serif"));
    if (op.face == TextFace::musicSymbols) f.setFamily(QStringLiteral("FreeSerif"));
    // A point size that gives `size` units on this device, fractions kept
    // (pixel sizes are whole numbers).
    f.setPointSizeF(std::max(0.01, op.size * 72.0 / dpi_));
    f.setItalic(op.italic);
    entries_.push_back({op.face, op.size, op.weight, op.italic, f});
    return entries_.back().font;
  }

 private:
  struct Entry {
    TextFace face;
    double size;
    FontWeight weight;
    bool italic;
    QFont font;
  };
  int dpi_;
  std::vector<Entry> entries_;
};

void text_run(QPainter& p, RunFonts& fonts, const TextRunOp& op) {
  const QFont& font = fonts.font(op);
  const QString s = QString::fromUtf8(op.text.data(), static_cast<qsizetype>(op.text.size()));
  const double width = op.anchor == 0 ? 0 : QFontMetricsF(font, p.device()).horizontalAdvance(s);
  p.setFont(font);
  p.setPen(to_qcolor(op.color));
  p.drawText(QPointF(op.origin.x - width * op.anchor, op.origin.y), s);
}

}  // namespace

QColor to_qcolor(Rgba c) {
  QColor q(c.r, c.g, c.b);
  q.setAlphaF(static_cast<float>(std::clamp(c.a, 0.0, 1.0)));
  return q;
}

QFont to_qfont(const FontSpec& spec) {
  QFont f(spec.design == FontDesign::monospaced ? QStringLiteral("DejaVu Sans Mono")
                                                : QStringLiteral("DejaVu Sans"));
  if (spec.design == FontDesign::monospaced) f.setStyleHint(QFont::Monospace);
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
  int saves = 0;
  RunFonts fonts(p);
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
    } else if (const auto* pf = std::get_if<PathFillOp>(&op)) {
      fill_path(p, *pf);
    } else if (const auto* ps = std::get_if<PathStrokeOp>(&op)) {
      stroke_path(p, *ps);
    } else if (const auto* r = std::get_if<TextRunOp>(&op)) {
      text_run(p, fonts, *r);
    } else if (std::holds_alternative<SaveOp>(op)) {
      p.save();
      ++saves;
    } else if (std::holds_alternative<RestoreOp>(op)) {
      if (saves > 0) {
        p.restore();
        --saves;
      }
    } else if (const auto* t = std::get_if<TranslateOp>(&op)) {
      p.translate(t->dx, t->dy);
    } else if (const auto* a = std::get_if<RotateOp>(&op)) {
      p.rotate(a->radians * 180.0 / M_PI);
    }
  }
  while (saves-- > 0) p.restore();
  while (clips-- > 0) p.restore();
  p.restore();
}

core::Appearance appearance_of(const QWidget& widget) { return appearance_of(widget.palette()); }

}  // namespace tonvel_design::widgets
