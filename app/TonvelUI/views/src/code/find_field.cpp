/*
 * Provides a Find line edit that floats at the top right of a plain text editor's viewport. Typing
 * searches from the start of the current selection, so the match grows as the query grows. Return
 * or Enter searches from the cursor for the next match, and Shift searches backward. Each search
 * wraps once to the other end. found_ records the outcome, and a miss turns the text to the danger
 * colour. Escape hides the field and gives focus back to the editor.
 */
#include "tonvel_ui/views/code/find_field.hpp"

#include <QKeyEvent>
#include <QPlainTextEdit>
#include <QTextDocument>

#include "tonvel_design/core/tokens.hpp"
#include "tonvel_design/widgets/paint.hpp"

namespace tonvel_ui::views {
namespace {

constexpr int kFieldWidth = 220;

}  // namespace

// Parented to the editor so it floats over it; it stays hidden until open().
FindField::FindField(QPlainTextEdit& editor) : QLineEdit(&editor), editor_(editor) {
  setObjectName("code-find");
  setAccessibleName("Find");
  setPlaceholderText("Find");
  setClearButtonEnabled(true);
  setFont(tonvel_design::widgets::to_qfont(tonvel_design::core::fonts::label));
  setFixedWidth(kFieldWidth);
  hide();
  // textEdited fires only for user edits, not for programmatic setText.
  connect(this, &QLineEdit::textEdited, this, [this] { find(false, true); });
}

void FindField::open() {
  const QRect area = editor_.viewport()->geometry();
  constexpr int kMargin = 6;
  // Right-aligned inside the viewport. Example: a right edge at 799 with a width of 220 puts the
  // left edge at 573.
  move(area.right() - width() - kMargin, area.top() + kMargin);
  show();
  raise();
  setFocus(Qt::ShortcutFocusReason);
  // Selecting the old query lets new typing replace it.
  selectAll();
}

void FindField::find(bool backward, bool from_start_of_selection) {
  // An empty query counts as found and leaves the cursor and the palette untouched.
  if (text().isEmpty()) {
    found_ = true;
    return;
  }
  QTextCursor from = editor_.textCursor();
  // Starting at the selection's start finds the current match again while typing extends it. From
  // the cursor, which is the selection's end, the search moves on to the next match.
  if (from_start_of_selection) from.setPosition(from.selectionStart());
  QTextDocument::FindFlags flags;
  if (backward) flags |= QTextDocument::FindBackward;
  QTextCursor match = editor_.document()->find(text(), from, flags);
  if (match.isNull()) {
    // Wrap around to the other end.
    QTextCursor end(editor_.document());
    end.movePosition(backward ? QTextCursor::End : QTextCursor::Start);
    match = editor_.document()->find(text(), end, flags);
  }
  // If the wrapped search also fails, there is no match anywhere in the document.
  found_ = !match.isNull();
  if (found_) {
    editor_.setTextCursor(match);
    editor_.ensureCursorVisible();
  }
  // A field that finds nothing says so in the danger colour; otherwise it
  // takes the window's colours again.
  if (found_) {
    setPalette(QPalette());
    return;
  }
  QPalette p = palette();
  p.setColor(QPalette::Text, tonvel_design::widgets::to_qcolor(tonvel_design::core::color(
                                 tonvel_design::core::ColorToken::danger, tonvel_design::widgets::appearance_of(*this))));
  setPalette(p);
}

void FindField::keyPressEvent(QKeyEvent* event) {
  switch (event->key()) {
    case Qt::Key_Return:
    case Qt::Key_Enter:
      // Shift held means search backward.
      find((event->modifiers() & Qt::ShiftModifier) != 0, false);
      return;
    case Qt::Key_Escape:
      hide();
      editor_.setFocus(Qt::OtherFocusReason);
      return;
    default:
      QLineEdit::keyPressEvent(event);
  }
}

}  // namespace tonvel_ui::views
