#include "tonvel_ui/testing/pictures.hpp"

#include <QCoreApplication>
#include <QDir>
#include <QImage>
#include <QPixmap>
#include <QWidget>

namespace tonvel_ui::testing {

QString picture_folder() {
  const QString folder = QCoreApplication::applicationDirPath() + QStringLiteral("/pictures");
  QDir().mkpath(folder);
  return folder;
}

QString picture_path(const QString& name) { return picture_folder() + QLatin1Char('/') + name; }

bool save_picture(const QImage& image, const QString& name) {
  return !image.isNull() && image.save(picture_path(name));
}

bool save_picture(QWidget& widget, const QString& name) {
  return save_picture(widget.grab().toImage(), name);
}

}  // namespace tonvel_ui::testing
