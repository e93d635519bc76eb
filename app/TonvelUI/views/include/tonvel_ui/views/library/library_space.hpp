#pragma once
// The library workspace: a search bar over the catalogue's sections in a
// list, and the detail page of the item shown. Every key press in the
// search field filters at once; Return presses the page's first button.
// The view owns its model, so the workspace starts afresh at every visit.

#include <QWidget>

#include "tonvel_ui/models/library/library_model.hpp"

class QLabel;
class QLineEdit;
class QScrollArea;
class QStackedWidget;
class QTreeWidget;

namespace tonvel_ui::views {

class LibraryPage;
class TokenLabel;

class LibrarySpace : public QWidget {
  Q_OBJECT

 public:
  // Takes the model (made for this view) as its child.
  explicit LibrarySpace(models::LibraryModel* model, QWidget* parent = nullptr);

  models::LibraryModel& model() { return *model_; }
  QLineEdit* search() const { return search_; }
  QTreeWidget* list() const { return list_; }
  // The page of the shown item; none while nothing is shown.
  LibraryPage* page() const { return page_; }

 protected:
  void paintEvent(QPaintEvent* event) override;

 private:
  QWidget* search_bar();
  void refill_list();
  void sync_selection();
  void sync_page();
  void drop_page();
  void press_first_button();

  models::LibraryModel* model_;
  QLineEdit* search_ = nullptr;
  TokenLabel* note_ = nullptr;
  QTreeWidget* list_ = nullptr;
  QStackedWidget* detail_ = nullptr;
  QScrollArea* scroll_ = nullptr;
  LibraryPage* page_ = nullptr;
  std::string page_id_;
  bool syncing_ = false;
};

}  // namespace tonvel_ui::views
