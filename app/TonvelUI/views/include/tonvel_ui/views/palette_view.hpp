#pragma once
// The command palette: a window-modal dialog with one query field over the
// list of entries of its mode. Down and Up move the selection (Down stops at
// the last row shown), Return closes the palette and then runs the selected
// entry (nothing on an empty list), Escape closes it. The entries, their
// filtering and their actions come from the core; the widget only shows
// them.

#include <QDialog>
#include <functional>
#include <memory>
#include <string_view>
#include <vector>

#include "tonvel_ui/core/palette.hpp"

class QFrame;
class QLabel;
class QLineEdit;
class QListWidget;

namespace tonvel_ui::views {

class PaletteView final : public QDialog {
  Q_OBJECT

 public:
  // The entries of the mode for a query, before filtering (search mode uses
  // the query; the others ignore it).
  using Entries = std::function<std::vector<core::PaletteItem>(std::string_view query)>;

  PaletteView(core::PaletteMode mode, Entries entries, QWidget* parent = nullptr);

  core::PaletteMode mode() const { return mode_; }
  int selection() const { return selection_; }
  // The entries shown (at most 100 rows of them).
  const std::vector<core::PaletteItem>& filtered() const { return filtered_; }
  QLineEdit* field() const { return field_; }
  QListWidget* list() const { return list_; }

  // The entries changed (the symbols of every source arrived): rebuild the
  // list, keeping the selection.
  void refresh();
  // Closes the palette, then runs the selected entry; nothing when there is
  // none.
  void run();

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;
  void keyPressEvent(QKeyEvent* event) override;
  void changeEvent(QEvent* event) override;

 private:
  void apply_colours();
  void rebuild();
  void show_selection();

  core::PaletteMode mode_;
  Entries entries_;
  std::vector<core::PaletteItem> filtered_;
  int selection_ = 0;
  QLineEdit* field_;
  QListWidget* list_;
  QLabel* message_;
  QLabel* symbol_;
  QFrame* divider_;
  bool applying_ = false;
};

// Presents at most one palette over a window: a request in the mode shown
// keeps it, a request in another mode replaces it.
class PaletteHost final : public QObject {
  Q_OBJECT

 public:
  using Factory = std::function<PaletteView*(core::PaletteMode mode, QWidget* parent)>;
  PaletteHost(QWidget* window, Factory factory);

  void request(core::PaletteMode mode);
  PaletteView* current() const { return current_; }

 private:
  QWidget* window_;
  Factory factory_;
  PaletteView* current_ = nullptr;
};

}  // namespace tonvel_ui::views
