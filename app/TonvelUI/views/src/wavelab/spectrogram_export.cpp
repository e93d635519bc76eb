/*
 * Turns a spectrogram display list into a PNG: render_spectrogram_canvas replays it onto a
 * transparent image at the export size times the export scale, and encode_png writes that image
 * into bytes. Each reports failure by an empty result, a null image or an empty array.
 */
#include "tonvel_ui/views/wavelab/spectrogram_export.hpp"

#include <QBuffer>
#include <QImageWriter>
#include <QPainter>

#include "tonvel_design/widgets/paint.hpp"
#include "tonvel_ui/core/wavelab/spectrogram_picture.hpp"

namespace tonvel_ui::views {

QImage render_spectrogram_canvas(const tonvel_design::core::DisplayList& canvas) {
  QImage image(static_cast<int>(core::kExportWidth * core::kExportScale),
               static_cast<int>(core::kExportHeight * core::kExportScale), QImage::Format_ARGB32_Premultiplied);
  // A null image means Qt could not allocate it; it is returned unchanged so the caller can report
  // it.
  if (image.isNull()) return image;
  // The device pixel ratio lets the display list draw in export units while the image holds the
  // scaled pixel count.
  image.setDevicePixelRatio(core::kExportScale);
  // Not opaque: what the canvas leaves unpainted stays transparent.
  image.fill(Qt::transparent);
  QPainter painter(&image);
  painter.setRenderHint(QPainter::Antialiasing);
  painter.setRenderHint(QPainter::TextAntialiasing);
  tonvel_design::widgets::replay(painter, canvas);
  return image;
}

QByteArray encode_png(const QImage& image) {
  QByteArray bytes;
  QBuffer buffer(&bytes);
  // Either failure returns an empty array, which callers must treat as nothing to write.
  if (!buffer.open(QIODevice::WriteOnly)) return {};
  QImageWriter writer(&buffer, "png");
  if (!writer.write(image)) return {};
  return bytes;
}

}  // namespace tonvel_ui::views
