#pragma once
// The detail page of one library item: its header (title, subtitle and
// action buttons), the message line of the last action, and the pane of
// the item's kind (instrument, engine, effect, patch node, example or
// snippet), read-only apart from the instrument pane's "Show the engine".

#include <QWidget>

#include "tonvel_ui/core/library/library_item.hpp"

class QAbstractButton;
class QPushButton;

namespace tonvel_ui::models {
class LibraryModel;
}

namespace tonvel_ui::views {

class TokenLabel;

class LibraryPage : public QWidget {
  Q_OBJECT

 public:
  LibraryPage(const core::LibraryItem& item, models::LibraryModel& model, QWidget* parent = nullptr);

  // The button Return presses: Insert, or Open a Copy for an example; none
  // on a patch node's page.
  QPushButton* first_button() const { return first_; }
  // Insert, when the item has one.
  QPushButton* insert_button() const { return insert_; }

  // Follows the model's message and busy state.
  void sync();

 private:
  QWidget* header(const core::LibraryItem& item);
  void add_pane(const core::LibraryItem& item);

  models::LibraryModel& model_;
  QPushButton* first_ = nullptr;
  QPushButton* insert_ = nullptr;
  TokenLabel* message_ = nullptr;
};

}  // namespace tonvel_ui::views
