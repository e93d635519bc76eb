#pragma once
// Where the picture tests of the app's widget binaries write their PNG
// files: the "pictures" folder beside the running test binary, made when
// first asked for, so that a person can look at every view in the build
// folder.

#include <QString>
#include <QStringList>

class QImage;
class QWidget;

namespace tonvel_ui::testing {

// The picture folder, made if missing.
QString picture_folder();
// `name` inside the picture folder.
QString picture_path(const QString& name);
// Writes `image` as `name` in the picture folder; false when it is empty or
// cannot be written.
bool save_picture(const QImage& image, const QString& name);
// Grabs `widget` as it is drawn now and writes it as `name`.
bool save_picture(QWidget& widget, const QString& name);
// Writes the pictures `parts`, two to a row, as one picture `name`, once
// every part has been written by this run of the tests (so that it never
// shows a part left from an earlier run); until then it does nothing.
// False when the tiled picture cannot be written.
bool save_tiled_picture(const QStringList& parts, const QString& name);

}  // namespace tonvel_ui::testing
