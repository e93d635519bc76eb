#pragma once
// A compiler document as an indented, expandable list with a search bar:
// objects and arrays open and close, keys and values are searched and the
// matches stepped through, and a node leads to the code that produced it.
// The list is a QListView over the tree's flat rows with a painted
// delegate; the rows are rebuilt from the tree after every change.
//
// The tree is shared with its owner (the compiler inspector), which keeps
// the expansion across page changes; the search state (query, matches, the
// current match, the selection) belongs to this view and goes with it.

#include <QAbstractListModel>
#include <QListView>
#include <QStyledItemDelegate>
#include <QWidget>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "tonvel_ui/core/json_tree.hpp"

class QLabel;

class QLineEdit;
class QPushButton;
class QToolButton;

namespace tonvel_ui::views {

class TokenLabel;

// The visible rows of a tree; each refill resets the model.
class JSONRowModel final : public QAbstractListModel {
  Q_OBJECT

 public:
  using QAbstractListModel::QAbstractListModel;

  void set_rows(std::vector<core::JSONRow> rows);
  const std::vector<core::JSONRow>& rows() const { return rows_; }
  const core::JSONRow& row(int i) const { return rows_[static_cast<std::size_t>(i)]; }
  // The position of the row with this id, or -1.
  int index_of(const std::string& id) const;

  int rowCount(const QModelIndex& parent = {}) const override;
  // Shown as "key: value" to assistive technology.
  QVariant data(const QModelIndex& index, int role) const override;

 private:
  std::vector<core::JSONRow> rows_;
};

// Paints a row from its core picture; a press on the chevron toggles it, a
// press on its button reveals it, a double click toggles a container.
class JSONRowDelegate final : public QStyledItemDelegate {
  Q_OBJECT

 public:
  JSONRowDelegate(std::function<bool(const core::JSONRow&)> highlighted,
                  std::function<bool(const core::JSONRow&)> has_span, QObject* parent = nullptr);

  void paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const override;
  QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const override;
  bool editorEvent(QEvent* event, QAbstractItemModel* model, const QStyleOptionViewItem& option,
                   const QModelIndex& index) override;
  bool helpEvent(QHelpEvent* event, QAbstractItemView* view, const QStyleOptionViewItem& option,
                 const QModelIndex& index) override;

 signals:
  void toggleRequested(const QString& id);
  void revealRequested(const QString& id);

 private:
  std::function<bool(const core::JSONRow&)> highlighted_;
  std::function<bool(const core::JSONRow&)> has_span_;
};

// Arrow keys open and close the selected row; Return shows it in the code.
// Each is taken as handled, whether or not it changed anything.
class JSONListView final : public QListView {
  Q_OBJECT

 public:
  using QListView::QListView;

 signals:
  void expandRequested();
  void collapseRequested();
  void revealRequested();

 protected:
  void keyPressEvent(QKeyEvent* event) override;
};

class JSONTreeView final : public QWidget {
  Q_OBJECT

 public:
  using RevealAction = std::function<void(const core::JSONSpan&)>;

  JSONTreeView(std::shared_ptr<core::JSONTree> tree, RevealAction on_reveal, QWidget* parent = nullptr);

  // A new tree after a recompile: the search state stays, the matches
  // until the query is edited.
  void set_tree(std::shared_ptr<core::JSONTree> tree);
  const core::JSONTree& tree() const { return *tree_; }

  const std::vector<std::string>& matches() const { return matches_; }
  std::size_t match_index() const { return match_index_; }
  const std::optional<std::string>& selection() const { return selection_; }
  const JSONRowModel& rows() const { return *rows_; }
  JSONListView* list() const { return list_; }
  // Moves the current match by +1 or -1, round the ends.
  void step(int by);

 signals:
  // The tree's expansion changed.
  void expansionChanged();

 private:
  void refill();
  void query_edited(const QString& text);
  void follow_match();
  void update_search_bar();
  void toggle(const std::string& id);
  void reveal(const std::string& id);
  void select_silently(const std::optional<std::string>& id);
  std::optional<std::string> current_match() const;

  std::shared_ptr<core::JSONTree> tree_;
  RevealAction on_reveal_;
  std::vector<std::string> matches_;
  std::size_t match_index_ = 0;
  std::optional<std::string> selection_;

  QLineEdit* search_;
  TokenLabel* counter_;
  QToolButton* previous_;
  QToolButton* next_;
  QPushButton* collapse_;
  TokenLabel* count_;
  JSONRowModel* rows_;
  JSONListView* list_;
};

}  // namespace tonvel_ui::views
