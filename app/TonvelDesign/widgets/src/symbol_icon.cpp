/*
 * Makes pictures of named symbols at a given pixel size and colour, for painting and for QIcon.
 * symbol_image looks the name up in the core symbol table and tries a theme icon first, preferring
 * its "-symbolic" variant recoloured by shape. Failing that, it uses the symbol's SVG tinted by
 * darkness, or a plain ring when the name is unknown. paint_symbol sizes the picture in the
 * painter's device pixels and caches it by name, size and colour. SymbolEngine serves QIcon
 * through both, fading the colour when disabled.
 */
#include "tonvel_design/widgets/symbol_icon.hpp"

#include <QIconEngine>
#include <QPainter>
#include <QPixmapCache>
#include <QSvgRenderer>
#include <cmath>
#include <optional>

#include "tonvel_design/core/symbols.hpp"
#include "tonvel_design/widgets/qt_text.hpp"

namespace tonvel_design::widgets {
namespace {

// Ink to `color`: every pixel keeps how dark it was drawn as its coverage,
// so black becomes the colour and white cut-outs become holes.
void tint(QImage& image, const QColor& color) {
  const QRgb c = color.rgba();
  for (int y = 0; y < image.height(); ++y) {
    auto* line = reinterpret_cast<QRgb*>(image.scanLine(y));
    for (int x = 0; x < image.width(); ++x) {
      // Pixels are stored premultiplied; unpremultiplying lets qGray measure the drawn colour
      // rather than one darkened by its alpha.
      const QRgb px = qUnpremultiply(line[x]);
      // Coverage is alpha times darkness: an opaque pixel of grey 128 gives about 0.498, so alpha
      // 127 with an opaque colour.
      const double coverage = qAlpha(px) / 255.0 * (1.0 - qGray(px) / 255.0);
      const int alpha = static_cast<int>(std::lround(coverage * qAlpha(c)));
      line[x] = qPremultiply(qRgba(qRed(c), qGreen(c), qBlue(c), alpha));
    }
  }
}

// Symbolic theme icons are single-colour: only their shape is kept.
void tint_shape(QImage& image, const QColor& color) {
  QPainter p(&image);
  // SourceIn keeps each pixel's alpha and replaces its colour, so the theme's own colours are
  // dropped.
  p.setCompositionMode(QPainter::CompositionMode_SourceIn);
  p.fillRect(image.rect(), color);
}

QImage blank(QSize size) {
  QImage image(size, QImage::Format_ARGB32_Premultiplied);
  image.fill(Qt::transparent);
  return image;
}

std::optional<QImage> themed(const QString& theme, QSize size, const QColor& color) {
  if (theme.isEmpty()) return std::nullopt;
  const QString symbolic = theme + "-symbolic";
  // The symbolic variant is preferred whenever the theme has it.
  const bool is_symbolic = QIcon::hasThemeIcon(symbolic);
  if (!is_symbolic && !QIcon::hasThemeIcon(theme)) return std::nullopt;
  QImage image = blank(size);
  {
    QPainter p(&image);
    // This painter ends with its block, before tint_shape opens another on the same picture.
    QIcon::fromTheme(is_symbolic ? symbolic : theme).paint(&p, image.rect());
  }
  if (is_symbolic) tint_shape(image, color);
  return image;
}

QImage drawn(const core::SymbolRow& row, QSize size, const QColor& color) {
  QImage image = blank(size);
  QSvgRenderer svg(QByteArray::fromStdString(core::symbol_svg(row)));
  {
    QPainter p(&image);
    p.setRenderHint(QPainter::Antialiasing);
    svg.render(&p, QRectF(image.rect()));
  }
  // Tinting rewrites pixels directly, so it comes after the renderer's painter has ended.
  tint(image, color);
  return image;
}

QImage ring(QSize size, const QColor& color) {
  QImage image = blank(size);
  QPainter p(&image);
  p.setRenderHint(QPainter::Antialiasing);
  const double w = image.width();
  // Pen one twelfth of the width, at least 1 pixel, inset a sixth on each side: at 24 pixels, a
  // 2-pixel pen on a circle 16 pixels across.
  p.setPen(QPen(color, std::max(1.0, w / 12)));
  p.drawEllipse(QRectF(image.rect()).adjusted(w / 6, w / 6, -w / 6, -w / 6));
  return image;
}

class SymbolEngine final : public QIconEngine {
 public:
  SymbolEngine(std::string name, QColor color) : name_(std::move(name)), color_(color) {}

  void paint(QPainter* painter, const QRect& rect, QIcon::Mode mode, QIcon::State) override {
    // Every mode but Disabled draws in the full colour; the icon state is ignored.
    paint_symbol(*painter, rect, name_, mode == QIcon::Disabled ? faded() : color_);
  }
  QPixmap pixmap(const QSize& size, QIcon::Mode mode, QIcon::State) override {
    return QPixmap::fromImage(symbol_image(name_, size, mode == QIcon::Disabled ? faded() : color_));
  }
  QIconEngine* clone() const override { return new SymbolEngine(name_, color_); }

 private:
  QColor faded() const {
    QColor c = color_;
    // A disabled symbol keeps 40% of its colour's alpha.
    c.setAlphaF(c.alphaF() * 0.4f);
    return c;
  }

  std::string name_;
  QColor color_;
};

}  // namespace

QImage symbol_image(std::string_view name, QSize size, const QColor& color) {
  // An empty size gives a null image.
  if (size.isEmpty()) return {};
  const core::SymbolRow* row = core::find_symbol(name);
  // An unknown name is tried as a theme icon name itself.
  const QString theme = row ? qt_text(row->theme)
                            : qt_text(name);
  if (auto image = themed(theme, size, color)) return *image;
  return row ? drawn(*row, size, color) : ring(size, color);
}

void paint_symbol(QPainter& painter, const QRectF& box, std::string_view name, const QColor& color) {
  const qreal ratio = painter.device() ? painter.device()->devicePixelRatioF() : 1.0;
  // The box is in points and the picture in device pixels, rounded up: a 10.5-point box at ratio 2
  // is 21 pixels.
  const QSize px(static_cast<int>(std::ceil(box.width() * ratio)), static_cast<int>(std::ceil(box.height() * ratio)));
  if (px.isEmpty()) return;
  // Views redraw their symbols with every frame: each picture is made once.
  const QString key = QStringLiteral("tonvel-symbol:%1:%2x%3:%4")
                          .arg(qt_text(name))
                          .arg(px.width())
                          .arg(px.height())
                          .arg(color.rgba(), 8, 16, QLatin1Char('0'));
  QPixmap pixmap;
  if (!QPixmapCache::find(key, &pixmap)) {
    pixmap = QPixmap::fromImage(symbol_image(name, px, color));
    QPixmapCache::insert(key, pixmap);
  }
  // With the ratio set, the device-pixel picture is drawn at the box's size in points.
  pixmap.setDevicePixelRatio(ratio);
  painter.drawPixmap(box.topLeft(), pixmap);
}

QIcon symbol_icon(std::string_view name, const QColor& color) {
  // QIcon takes ownership of the engine.
  return QIcon(new SymbolEngine(std::string(name), color));
}

}  // namespace tonvel_design::widgets
