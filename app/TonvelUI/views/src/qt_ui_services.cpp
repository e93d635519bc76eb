/*
 * Qt side of the application's UI services: message boxes, the save/discard/cancel question, file
 * dialogs that start in the home folder, the clipboard, and showing folders or web pages through
 * the desktop. A dialog that returns an empty string counts as cancelled and comes back as nullopt
 * or an empty vector, and chosen paths come back as std::filesystem paths. The keychain-backed
 * secret store is built on first use and kept, while a new HTTP transport sharing the scheduler is
 * made on each request.
 */
#include "tonvel_ui/views/qt_ui_services.hpp"

#include <QApplication>
#include <QClipboard>
#include <QDesktopServices>
#include <QDir>
#include <QFileDialog>
#include <QMessageBox>
#include <QPushButton>
#include <QUrl>

#include "tonvel_ui/core/assistant/provider_constants.hpp"
#include "tonvel_ui/models/assistant/qt_keychain_store.hpp"
#include "tonvel_ui/models/assistant/url_session_transport.hpp"
#include "tonvel_ui/views/qt_text.hpp"

namespace tonvel_ui::views {

namespace {

// Dialog answers reach the filesystem API through their std::string form.
std::filesystem::path local_path(const QString& text) { return std::filesystem::path(text.toStdString()); }

}  // namespace

// Does not block: open() returns at once, and the box deletes itself when it is closed.
void QtUiServices::alert(QWidget* window, AlertStyle style, const QString& title, const QString& text) {
  auto* box = new QMessageBox(style == AlertStyle::warning ? QMessageBox::Warning : QMessageBox::Information, title,
                              text, QMessageBox::Ok, window);
  // Texts come from files and the engine: never read them as markup.
  box->setTextFormat(Qt::PlainText);
  box->setAttribute(Qt::WA_DeleteOnClose);
  // With a parent window the box blocks only that window. Without one it blocks the whole
  // application.
  box->setWindowModality(window ? Qt::WindowModal : Qt::ApplicationModal);
  box->open();
}

// Blocks in exec() until the user answers. Any answer other than Save or Don't Save, including
// closing the box, gives cancel.
UiServices::SaveAnswer QtUiServices::ask_to_save(QWidget* window, const QString& document) {
  QMessageBox box(QMessageBox::Warning, QObject::tr("Save changes"),
                  QObject::tr("Do you want to save the changes made to the document \u201C%1\u201D?").arg(document),
                  QMessageBox::NoButton, window);
  box.setTextFormat(Qt::PlainText);
  box.setInformativeText(QObject::tr("Your changes will be lost if you don\u2019t save them."));
  QPushButton* save = box.addButton(QObject::tr("Save"), QMessageBox::AcceptRole);
  QPushButton* discard = box.addButton(QObject::tr("Don\u2019t Save"), QMessageBox::DestructiveRole);
  box.addButton(QObject::tr("Cancel"), QMessageBox::RejectRole);
  // Return saves.
  box.setDefaultButton(save);
  box.setWindowModality(Qt::WindowModal);
  box.exec();
  if (box.clickedButton() == save) return SaveAnswer::save;
  if (box.clickedButton() == discard) return SaveAnswer::dontSave;
  return SaveAnswer::cancel;
}

// Every save panel of the application (Save As, exports, renders) comes
// here: it proposes the suggested name in the home folder.
std::optional<std::filesystem::path> QtUiServices::save_path(QWidget* window, const QString& title,
                                                             const QString& suggested_name, const QString& filter) {
  const QString start = QDir::home().filePath(suggested_name);
  const QString chosen = QFileDialog::getSaveFileName(window, title, start, filter);
  // An empty answer means the panel was cancelled.
  if (chosen.isEmpty()) return std::nullopt;
  return local_path(chosen);
}

// Several files can be chosen. Cancelling gives an empty vector.
std::vector<std::filesystem::path> QtUiServices::open_paths(QWidget* window) {
  const QStringList chosen = QFileDialog::getOpenFileNames(
      window, QObject::tr("Open"), QDir::homePath(),
      QObject::tr("Tonvel sources and projects (*.tonvel project.json);;All files (*)"));
  std::vector<std::filesystem::path> paths;
  for (const QString& p : chosen) paths.push_back(local_path(p));
  return paths;
}

std::optional<std::filesystem::path> QtUiServices::open_file(QWidget* window, const QString& title,
                                                             const QString& filter) {
  const QString chosen = QFileDialog::getOpenFileName(window, title, QDir::homePath(), filter);
  if (chosen.isEmpty()) return std::nullopt;
  return local_path(chosen);
}

void QtUiServices::set_clipboard_text(const QString& text) { QGuiApplication::clipboard()->setText(text); }

void QtUiServices::show_in_folder(const std::filesystem::path& path) {
  // A directory opens as itself. For a file, its parent folder opens, for example /a/b/mix.wav
  // opens /a/b.
  const std::filesystem::path folder = std::filesystem::is_directory(path) ? path : path.parent_path();
  QDesktopServices::openUrl(QUrl::fromLocalFile(QString::fromStdString(folder.string())));
}

void QtUiServices::open_web_address(const QString& address) {
  // Only web pages: anything else is not the browser's to open.
  const QUrl url(address, QUrl::StrictMode);
  if (!url.isValid() || (url.scheme() != QLatin1String("http") && url.scheme() != QLatin1String("https"))) return;
  QDesktopServices::openUrl(url);
}

QtUiServices::QtUiServices() = default;
QtUiServices::~QtUiServices() = default;

// Built on the first call. Every later call returns the same store, owned by this object.
models::SecretStore& QtUiServices::secret_store() {
  if (!keychain_) {
    keychain_ = std::make_unique<models::QtKeychainStore>(qt_text(core::provider_constants::kKeychainService));
  }
  return *keychain_;
}

// Each call makes a fresh transport. All of them share this object's scheduler.
std::unique_ptr<models::HTTPTransport> QtUiServices::make_transport() {
  return std::make_unique<models::URLSessionTransport>(scheduler_);
}

}  // namespace tonvel_ui::views
