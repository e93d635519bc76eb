/*
 * Writes picture-test images as PNG files into a "pictures" folder beside the test binary, noting
 * in one process-wide set each name saved during this run. The tiled save reads those parts back
 * from disk, so it acts only once every part was saved by this run, and lays them two to a row in
 * cells as large as the largest part.
 */
#include "tonvel_ui/testing/pictures.hpp"

#include <QCoreApplication>
#include <QDir>
#include <QImage>
#include <QPainter>
#include <QPixmap>
#include <QSet>
#include <QWidget>
#include <algorithm>
#include <vector>

namespace tonvel_ui::testing {

QString picture_folder() {
  const QString folder = QCoreApplication::applicationDirPath() + QStringLiteral("/pictures");
  // mkpath makes any missing parent folders and does nothing when the folder already exists, so
  // every call may ask for it.
  QDir().mkpath(folder);
  return folder;
}

QString picture_path(const QString& name) { return picture_folder() + QLatin1Char('/') + name; }

namespace {

// The names written by this run, for the tiled pictures.
QSet<QString>& written_this_run() {
  // A function-local static: one set for the whole test process, so a tiled picture sees parts
  // saved by earlier tests of the same run.
  static QSet<QString> written;
  return written;
}

}  // namespace

bool save_picture(const QImage& image, const QString& name) {
  if (image.isNull() || !image.save(picture_path(name))) return false;
  written_this_run().insert(name);
  return true;
}

bool save_picture(QWidget& widget, const QString& name) {
  return save_picture(widget.grab().toImage(), name);
}

bool save_tiled_picture(const QStringList& parts, const QString& name) {
  std::vector<QImage> images;
  for (const QString& part : parts) {
    // A part not yet saved this run returns true with nothing written, so a later call can make
    // the tiled picture.
    if (!written_this_run().contains(part)) return true;
    images.emplace_back(picture_path(part));
    if (images.back().isNull()) return false;
  }
  int cell_width = 0;
  int cell_height = 0;
  for (const QImage& image : images) {
    cell_width = std::max(cell_width, image.width());
    cell_height = std::max(cell_height, image.height());
  }
  const int columns = std::min<int>(2, static_cast<int>(images.size()));
  // Three parts give two columns and (3+1)/2 = 2 rows, the fourth cell left black; one part gives
  // a single cell.
  const int rows = (static_cast<int>(images.size()) + 1) / 2;
  QImage tiled(cell_width * columns, cell_height * rows, QImage::Format_ARGB32_Premultiplied);
  tiled.fill(Qt::black);
  QPainter painter(&tiled);
  for (std::size_t i = 0; i < images.size(); ++i) {
    const int at = static_cast<int>(i);
    painter.drawImage((at % 2) * cell_width, (at / 2) * cell_height, images[i]);
  }
  painter.end();
  return save_picture(tiled, name);
}

}  // namespace tonvel_ui::testing
