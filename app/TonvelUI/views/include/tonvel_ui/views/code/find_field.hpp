#pragma once
// The code editor's small find field (Ctrl+F): it floats over the top right
// of the text. Typing selects the next match from where the selection
// starts, so a growing word stays on its match; Return finds the next one,
// Shift+Return the previous, both wrapping around; Escape closes the field
// and gives the focus back to the text.

#include <QLineEdit>

class QPlainTextEdit;

namespace tonvel_ui::views {

class FindField final : public QLineEdit {
  Q_OBJECT

 public:
  explicit FindField(QPlainTextEdit& editor);

  // Shows the field with its text selected and takes the focus.
  void open();
  // Whether the last search found something.
  bool found() const { return found_; }

 protected:
  void keyPressEvent(QKeyEvent* event) override;

 private:
  void find(bool backward, bool from_start_of_selection);

  QPlainTextEdit& editor_;
  bool found_ = true;
};

}  // namespace tonvel_ui::views
