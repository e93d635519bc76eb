#include "tonvel_design/widgets/paint.hpp"
#include "tonvel_design/widgets/symbol_icon.hpp"
#include "tonvel_design/widgets/theme.hpp"

#include <QFontMetricsF>
#include <QPainter>
#include <QPainterPath>
#include <QWidget>
#include <algorithm>
#include <cmath>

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
    }
  }
  while (clips-- > 0) p.restore();
  p.restore();
}

core::Appearance appearance_of(const QWidget& widget) { return appearance_of(widget.palette()); }

}  // namespace tonvel_design::widgets
