#pragma once
// The code workspace of a document window: the project's sources as tabs
// (each with its error count), the code editor of the selected source, a
// footer with the caret position and the theme and text-size menu, and
// under a divider the console. Projects get a "New module" button beside
// the tabs; every tab but the main file's can be removed from the project.
//
// The workspace keeps no document data: the tabs, badges, editor and
// footer follow the document model and the settings ("editorTheme",
// "editorFontSize", read-only "consoleHeight") on every change, in every
// window at once. What it keeps is the caret position last reported, and
// the popover's name field.

#include <QFrame>
#include <QWidget>
#include <cstdint>
#include <string>
#include <vector>

#include "tonvel_ui/core/code/code_space_texts.hpp"
#include "tonvel_ui/core/code/syntax_theme.hpp"

class QHBoxLayout;
class QLineEdit;
class QMenu;
class QPushButton;
class QScrollArea;
class QSplitter;
class QToolButton;

namespace tonvel_ui::models {
class DocumentModel;
class SettingsStore;
class SourceEdits;
}  // namespace tonvel_ui::models

namespace tonvel_ui::views {

class CodeEditor;
class CodeSlot;
class ConsoleView;
class SourceTabButton;
class TokenLabel;

// The "New module" popover: a name field whose Return (and the "Create"
// button, disabled while the field is empty) runs the create step. A step
// the model refuses leaves it open with the typed text, without a message.
class NewModulePopover final : public QFrame {
  Q_OBJECT

 public:
  NewModulePopover(models::SourceEdits& sources, QWidget* parent);

  QLineEdit& name_field() const { return *name_; }
  QPushButton& create_button() const { return *create_; }
  // Shows the popover under `anchor`, with an empty name.
  void open_under(QWidget& anchor);
  // Asks the model for a source of the typed name; closes on success.
  void create();

 protected:
  // Escape closes the popover, as a click elsewhere does.
  void keyPressEvent(QKeyEvent* event) override;

 private:
  models::SourceEdits& sources_;
  QLineEdit* name_;
  QPushButton* create_;
};

class CodeSpace final : public QWidget {
  Q_OBJECT

 public:
  CodeSpace(models::DocumentModel& model, models::SettingsStore& settings, QWidget* parent = nullptr);

  CodeEditor& editor() const { return *editor_; }
  ConsoleView& console() const { return *console_; }
  QSplitter& splitter() const { return *splitter_; }
  // The tabs, in order.
  std::vector<SourceTabButton*> tabs() const;
  QToolButton* add_button() const { return add_; }
  NewModulePopover& popover() const { return *popover_; }
  TokenLabel& caret_label() const { return *caret_; }
  QToolButton& theme_menu_button() const { return *menu_button_; }

  // What the settings hold now, as the editor gets it.
  const core::SyntaxTheme& theme() const;
  double font_size() const;

  // The context menu of a tab ("Remove from Project" for all but the main
  // file's); the caller owns it.
  QMenu* tab_menu(const std::string& path, QWidget* parent) const;

 protected:
  void paintEvent(QPaintEvent* event) override;

 private:
  void sync_tabs();
  void sync_settings();
  void setting_changed(const QString& key);
  void set_font_size(double size);
  void fill_menu();

  models::DocumentModel& model_;
  models::SettingsStore& settings_;
  QSplitter* splitter_;
  QScrollArea* tab_scroll_;
  QWidget* tab_row_widget_;
  QHBoxLayout* tab_row_;
  std::vector<std::string> tab_paths_;
  std::vector<SourceTabButton*> tabs_;
  QToolButton* add_ = nullptr;
  NewModulePopover* popover_;
  CodeEditor* editor_;
  CodeSlot* slot_;
  TokenLabel* caret_;
  QToolButton* menu_button_;
  QMenu* menu_;
  ConsoleView* console_;
};

}  // namespace tonvel_ui::views
