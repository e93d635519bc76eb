#pragma once
// The last block of the instrument lab's inspector: the definition the
// active draft makes ("instrument-source"), whether it compiles, the
// compiler's diagnostics, the lab's latest message, and the three file
// actions. Insert and Save… wait for a draft that compiles; Save… stores
// into the project first and asks for a file (window-modal, through the UI
// services) when the document is no project or refuses the name.

#include <QList>
#include <QWidget>

class QPushButton;
class QVBoxLayout;

namespace tonvel_ui::models {
class DocumentModel;
class InstrumentLabModel;
}  // namespace tonvel_ui::models

namespace tonvel_ui::views {

class TokenLabel;
class UiServices;

class InstrumentSourcePanel : public QWidget {
  Q_OBJECT

 public:
  InstrumentSourcePanel(models::InstrumentLabModel& lab, models::DocumentModel& document, UiServices& ui,
                        QWidget* parent = nullptr);

  QPushButton* insert_button() const { return insert_; }
  QPushButton* save_button() const { return save_; }
  QPushButton* open_button() const { return open_; }
  TokenLabel* status_label() const { return status_; }
  TokenLabel* source_label() const { return source_; }
  TokenLabel* message_label() const { return message_; }
  // The diagnostics' lines, in order.
  QList<TokenLabel*> diagnostic_labels() const;

  void save();
  void open();

 private:
  void show_compiles();
  void show_diagnostics();
  void show_message();

  models::InstrumentLabModel& lab_;
  models::DocumentModel& document_;
  UiServices& ui_;
  QWidget* status_box_;
  TokenLabel* status_ = nullptr;
  QPushButton* insert_;
  QPushButton* save_;
  QPushButton* open_;
  TokenLabel* source_;
  QWidget* diagnostics_;
  QVBoxLayout* diagnostic_rows_;
  QList<TokenLabel*> diagnostic_texts_;
  TokenLabel* message_;
};

}  // namespace tonvel_ui::views
