#pragma once
// The lower pane of the code workspace: how the last compile went. A header
// with the error and warning counts and, after a successful compile, its
// statistics; the model's last error; then the list of skipped studio edits
// and diagnostics ("diagnostics-list"), or a line saying why there is none.
//
// Choosing another diagnostic in the list (a click, the arrow keys) reveals
// it in the editor, switching to its file; a double click reveals it again.
// A click takes the keys to the editor; the arrow keys keep them in the
// list. A refill after a compile keeps the chosen row chosen and never
// reveals. The chosen row's fix is a button the keys reach too: Tab from the
// list, then Space or Return applies it.

#include <QWidget>
#include <optional>
#include <string>

class QLabel;
class QListView;
class QModelIndex;

namespace tonvel_ui::models {
class DocumentModel;
}

namespace tonvel_ui::views {

class DiagnosticList;
class DiagnosticListModel;
class DiagnosticRow;
class SymbolLabel;
class TokenLabel;

class ConsoleView final : public QWidget {
  Q_OBJECT

 public:
  explicit ConsoleView(models::DocumentModel& model, QWidget* parent = nullptr);

  QListView& list() const;
  DiagnosticListModel& rows() const { return *rows_; }
  DiagnosticRow& row_delegate() const { return *delegate_; }
  // The id of the chosen diagnostic row.
  const std::optional<std::string>& selection() const { return selection_; }

  // Takes the model's diagnostics, conflicts and figures again.
  void refill();

 protected:
  void paintEvent(QPaintEvent* event) override;

 private:
  void sync_header();
  void selection_changed();
  void reveal_row(const QModelIndex& index);

  models::DocumentModel& model_;
  TokenLabel* errors_;
  SymbolLabel* errors_symbol_;
  TokenLabel* warnings_;
  SymbolLabel* warnings_symbol_;
  TokenLabel* stats_;
  QWidget* last_error_;
  TokenLabel* last_error_text_;
  DiagnosticList* list_;
  DiagnosticListModel* rows_;
  DiagnosticRow* delegate_;
  TokenLabel* empty_;
  std::optional<std::string> selection_;
};

}  // namespace tonvel_ui::views
