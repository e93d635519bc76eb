// The code editor's input: the keys of the editing rules, the window's
// command keys it leaves alone, completions, the clipboard, tooltips and
// the forwarding of its undo history to the window's undo manager.

#include <QAbstractItemView>
#include <QAction>
#include <QCompleter>
#include <QContextMenuEvent>
#include <QHelpEvent>
#include <QKeyEvent>
#include <QMenu>
#include <QMimeData>
#include <QScrollBar>
#include <QStringListModel>
#include <QTextBlock>
#include <QToolTip>
#include <algorithm>
#include <array>
#include <memory>
#include <optional>
#include <span>

#include "tonvel_ui/core/code/completion_filter.hpp"
#include "tonvel_ui/core/code/editing.hpp"
#include "tonvel_ui/models/undo_manager.hpp"
#include "tonvel_ui/views/code/code_editor.hpp"
#include "tonvel_ui/views/code/find_field.hpp"
#include "tonvel_ui/views/plain_tooltip.hpp"
#include "tonvel_ui/views/window_shortcuts.hpp"

namespace tonvel_ui::views {
namespace {

bool is_plain_or_shifted(const QKeyEvent& event) {
  // The keypad flag is ignored, so keypad keys count as plain.
  const Qt::KeyboardModifiers mods = event.modifiers() & ~Qt::KeypadModifier;
  return mods == Qt::NoModifier || mods == Qt::ShiftModifier;
}

// Ctrl+Tab moves the focus forwards (true), Ctrl+Shift+Tab backwards.
std::optional<bool> focus_move(const QKeyEvent& event) {
  const Qt::KeyboardModifiers mods = event.modifiers() & ~Qt::KeypadModifier;
  // Alt or Meta alongside Ctrl means some other key combination.
  if (!(mods & Qt::ControlModifier) || (mods & (Qt::AltModifier | Qt::MetaModifier))) return std::nullopt;
  // Shift+Tab arrives as Backtab, so Ctrl+Shift+Tab lands here and moves the focus backwards.
  if (event.key() == Qt::Key_Backtab) return false;
  if (event.key() == Qt::Key_Tab) return !(mods & Qt::ShiftModifier);
  return std::nullopt;
}

QString qstring(std::u16string_view s) {
  // The view's UTF-16 units are copied into a new QString.
  return QString(reinterpret_cast<const QChar*>(s.data()), static_cast<qsizetype>(s.size()));
}

}  // namespace

bool CodeEditor::event(QEvent* e) {
  // Ignoring the override for a window shortcut lets the window's shortcut run instead of the text
  // edit claiming the key.
  if (e->type() == QEvent::ShortcutOverride && is_window_shortcut(*static_cast<QKeyEvent*>(e))) {
    e->ignore();
    return false;
  }
  return QPlainTextEdit::event(e);
}

bool CodeEditor::viewportEvent(QEvent* e) {
  // The pointer's scrolling and clicks are the user's: a restored first line
  // no longer holds.
  if (e->type() == QEvent::Wheel || e->type() == QEvent::MouseButtonPress) pending_first_line_.reset();
  // The tooltip event is consumed either way, so the text edit shows none of its own.
  if (e->type() == QEvent::ToolTip) {
    const auto* help = static_cast<QHelpEvent*>(e);
    const QTextCursor at = cursorForPosition(help->pos());
    // The character under the pointer: after the nearest boundary, or
    // before it when the pointer is left of it.
    const int position = help->pos().x() < cursorRect(at).x() ? at.position() - 1 : at.position();
    const QString tip = tooltip_at(position);
    if (tip.isEmpty()) {
      QToolTip::hideText();
      e->ignore();
    } else {
      QToolTip::showText(help->globalPos(), plain_tooltip(tip), viewport());
    }
    return true;
  }
  return QPlainTextEdit::viewportEvent(e);
}

QString CodeEditor::tooltip_at(int position) const {
  // Only diagnostic marks from the last restyle give tooltips. A position with no mark gives an
  // empty string.
  const core::DiagnosticMark* mark = core::mark_at(marks_, position);
  return mark != nullptr ? QString::fromStdString(mark->tooltip) : QString();
}

void CodeEditor::keyPressEvent(QKeyEvent* e) {
  // Any key counts as the user's own move, so a held first line is released.
  pending_first_line_.reset();
  // While the completion list is open it takes these keys.
  if (completer_->popup()->isVisible()) {
    switch (e->key()) {
      case Qt::Key_Return:
      case Qt::Key_Enter:
      case Qt::Key_Escape:
      case Qt::Key_Tab:
      case Qt::Key_Backtab:
        // Once ignored, these keys go to the completer, which chooses or closes, instead of into
        // the text.
        e->ignore();
        return;
      default:
        break;
    }
  }
  // Tab indents, so the keyboard leaves the editor as in every editor of
  // the toolkit that takes Tab: Ctrl+Tab to the next control, Ctrl+Shift+Tab
  // to the previous one.
  if (const auto direction = focus_move(*e)) {
    // QWidget's version is called directly, bypassing the text edit's own override.
    QWidget::focusNextPrevChild(*direction);
    return;
  }
  // The text edit would take some of the window's keys for itself (Ctrl+K
  // deletes to the end of the line): they go to the window.
  if (is_window_shortcut(*e)) {
    e->ignore();
    return;
  }
  // Without a manager, these keys fall through to the text edit's own undo and redo.
  if (undo_ && e->matches(QKeySequence::Undo)) {
    undo_->undo();
    return;
  }
  if (undo_ && e->matches(QKeySequence::Redo)) {
    undo_->redo();
    return;
  }
  if (e->matches(QKeySequence::Find)) {
    find_->open();
    return;
  }
  // Keys that neither handler takes get the text edit's default behaviour.
  if (handle_editing_key(e) || handle_line_end_key(e)) return;
  QPlainTextEdit::keyPressEvent(e);
}

bool CodeEditor::handle_editing_key(QKeyEvent* e) {
  // Each case returns true when the key is handled here, which ends keyPressEvent.
  const Snapshot& s = snapshot();
  switch (e->key()) {
    case Qt::Key_Return:
    case Qt::Key_Enter:
      // Shift+Return too: the text edit would insert a line separator.
      if (!is_plain_or_shifted(*e)) return false;
      apply(core::insert_newline(s.text, selection()));
      return true;
    case Qt::Key_Tab:
      // Tab with any modifier is left alone. Plain Tab returns true even when nothing is indented,
      // so no tab character is typed.
      if ((e->modifiers() & ~Qt::KeypadModifier) != Qt::NoModifier) return false;
      if (auto edit = core::indent_selection(s.text, selection(), false)) apply(*edit);
      return true;
    case Qt::Key_Backtab:
      // Shift+Tab outdents the selection.
      if (auto edit = core::indent_selection(s.text, selection(), true)) apply(*edit);
      return true;
    case Qt::Key_Escape:
      // Escape asks for completions only with no modifiers; an open list has already taken it.
      if (e->modifiers() != Qt::NoModifier) return false;
      request_completions();
      return true;
    case Qt::Key_Space:
      // Ctrl+Space, the completion key Linux editors share.
      if ((e->modifiers() & ~Qt::KeypadModifier) != Qt::ControlModifier) return false;
      request_completions();
      return true;
    default:
      break;
  }
  // Typed text may produce an edit from core::closing_brace. Without one, the key goes on to the
  // default path.
  if (!e->text().isEmpty() && is_plain_or_shifted(*e)) {
    const QString typed = e->text();
    const std::u16string_view view(reinterpret_cast<const char16_t*>(typed.constData()), static_cast<std::size_t>(typed.size()));
    if (auto edit = core::closing_brace(s.text, selection(), view)) {
      apply(*edit);
      return true;
    }
  }
  return false;
}

bool CodeEditor::handle_line_end_key(QKeyEvent* e) {
  // "\r\n" is one line ending: the caret steps over it as a whole and
  // deleting it deletes both halves.
  QTextCursor c = textCursor();
  const QTextBlock block = c.block();
  const int at = c.position();
  const int block_end = block.position() + block.length() - 1;
  // before_crlf means the caret sits on the carriage return that ends a block with a successor; in
  // a block "ab\r" at 0, that is position 2. after_crlf means the caret starts a block whose
  // predecessor ends in one, at at - 2, past the separator at at - 1.
  const bool before_crlf = at == block_end - 1 && block.next().isValid() &&
                           codec_.is_carriage_return(document()->characterAt(at).unicode());
  const QTextBlock previous = block.previous();
  const bool after_crlf = at == block.position() && previous.isValid() && previous.length() >= 2 &&
                          codec_.is_carriage_return(document()->characterAt(at - 2).unicode());
  if (before_crlf && (e->matches(QKeySequence::MoveToNextChar) || e->matches(QKeySequence::SelectNextChar))) {
    // Moving right steps over the carriage return and the separator at once, keeping the anchor
    // when selecting.
    c.movePosition(QTextCursor::NextCharacter,
                   e->matches(QKeySequence::SelectNextChar) ? QTextCursor::KeepAnchor : QTextCursor::MoveAnchor, 2);
    setTextCursor(c);
    return true;
  }
  // With a selection, deleting is left to the text edit.
  if (c.hasSelection()) return false;
  if ((before_crlf && e->matches(QKeySequence::Delete)) ||
      (after_crlf && e->key() == Qt::Key_Backspace && e->modifiers() == Qt::NoModifier)) {
    // Delete removes from the caret and Backspace from two back, so both remove the carriage
    // return together with the separator.
    const int from = before_crlf && e->matches(QKeySequence::Delete) ? at : at - 2;
    apply({{from, 2}, u"", std::nullopt});
    return true;
  }
  return false;
}

void CodeEditor::apply(const core::TextEdit& edit) {
  QTextCursor c = textCursor();
  // The replacement runs in one edit block, so the document records a single undo command for it.
  // Without an explicit selection, the caret stays after the inserted text.
  c.beginEditBlock();
  c.setPosition(static_cast<int>(edit.range.location));
  c.setPosition(static_cast<int>(edit.range.location + edit.range.length), QTextCursor::KeepAnchor);
  c.insertText(qstring(edit.replacement));
  c.endEditBlock();
  if (edit.selection) {
    c.setPosition(static_cast<int>(edit.selection->location));
    c.setPosition(static_cast<int>(edit.selection->location + edit.selection->length), QTextCursor::KeepAnchor);
  }
  setTextCursor(c);
  ensureCursorVisible();
}

void CodeEditor::request_completions() {
  const Snapshot& s = snapshot();
  // The text is shared with the reply, which compares it with the editor's text when the answer
  // arrives.
  auto text = std::make_shared<const std::string>(s.utf8);
  // The caret offset goes out in UTF-8 bytes, the unit of the text that is sent.
  const std::int64_t offset = s.map.utf8_from_utf16(textCursor().selectionStart());
  // The generation rises before the check for a missing callback, so any older reply is dropped
  // even then.
  const std::uint64_t generation = ++completion_generation_;
  if (!inputs_.completions) return;
  inputs_.completions(*text, offset, [self = QPointer<CodeEditor>(this), generation, text](auto items) {
    // A newer request, a changed text or an empty answer shows nothing and
    // keeps the previous items.
    if (!self || generation != self->completion_generation_ || items.empty() || self->text() != *text) return;
    self->show_completions(std::move(items));
  });
}

QStringList CodeEditor::completion_strings() const {
  const Snapshot& s = snapshot();
  const int caret = textCursor().position();
  // The partial word runs from its start to the caret and filters the last items received.
  const std::int64_t start = core::partial_word_start(s.text, caret);
  const QString partial = qstring(s.text.substr(static_cast<std::size_t>(start),
                                                                     static_cast<std::size_t>(caret - start)));
  QStringList out;
  for (const std::string& candidate : core::completion_candidates(completion_items_, partial.toStdString())) {
    out.push_back(QString::fromStdString(candidate));
  }
  return out;
}

void CodeEditor::show_completions(std::vector<tonvel_bridge::CompletionItem> items) {
  completion_items_ = std::move(items);
  const QStringList strings = completion_strings();
  completion_model_->setStringList(strings);
  if (strings.isEmpty()) return;
  // cursorRect is in viewport coordinates, so shifting by the viewport's position places the list
  // at the caret in the editor. The list's width fits the widest item plus a scroll bar.
  QRect at = cursorRect();
  at.translate(viewport()->pos());
  at.setWidth(completer_->popup()->sizeHintForColumn(0) + completer_->popup()->verticalScrollBar()->sizeHint().width());
  completer_->complete(at);
  // Nothing is chosen until the composer picks.
  completer_->popup()->setCurrentIndex(QModelIndex());
}

void CodeEditor::refilter_completions() {
  // This runs on each edit: an open list is narrowed to the new partial word and hides when
  // nothing matches.
  if (!completer_->popup()->isVisible()) return;
  const QStringList strings = completion_strings();
  completion_model_->setStringList(strings);
  if (strings.isEmpty()) {
    completer_->popup()->hide();
  } else {
    completer_->popup()->setCurrentIndex(QModelIndex());
  }
}

void CodeEditor::insert_completion(const QString& chosen) {
  const Snapshot& s = snapshot();
  const int caret = textCursor().position();
  const std::int64_t start = core::partial_word_start(s.text, caret);
  std::u16string replacement(reinterpret_cast<const char16_t*>(chosen.constData()), static_cast<std::size_t>(chosen.size()));
  // The chosen item replaces the partial word up to the caret.
  apply({{start, caret - start}, std::move(replacement), std::nullopt});
}

void CodeEditor::insertFromMimeData(const QMimeData* source) {
  if (source == nullptr || !source->hasText()) return;
  QString pasted = source->text();
  // Pasted text is encoded like loaded text, with the codec of the open file.
  codec_.encode({reinterpret_cast<char16_t*>(pasted.data()), static_cast<std::size_t>(pasted.size())});
  QTextCursor c = textCursor();
  c.insertText(pasted);
  setTextCursor(c);
  ensureCursorVisible();
}

QMimeData* CodeEditor::createMimeDataFromSelection() const {
  QString selected = textCursor().selectedText();
  // Copied text is decoded with the same codec, so copying reverses the encoding that load and
  // paste apply.
  codec_.decode({reinterpret_cast<char16_t*>(selected.data()), static_cast<std::size_t>(selected.size())});
  auto* data = new QMimeData;
  data->setText(selected);
  return data;
}

void CodeEditor::contextMenuEvent(QContextMenuEvent* e) {
  std::unique_ptr<QMenu> menu(createStandardContextMenu(e->pos()));
  if (undo_) {
    // Undo and redo go through the window's history, never the text's own.
    const std::array<std::pair<const char*, bool>, 2> entries{{{"edit-undo", true}, {"edit-redo", false}}};
    for (const auto& [name, is_undo] : entries) {
      const QString wanted = QString::fromLatin1(name);
      const QList<QAction*> actions = menu->actions();
      const auto found = std::find_if(actions.begin(), actions.end(),
                                      [&](const QAction* a) { return a->objectName() == wanted; });
      if (found == actions.end()) continue;
      QAction* action = *found;
      // The text edit's own connections are cut before the manager's are added, so a click acts
      // once, through the manager.
      QObject::disconnect(action, &QAction::triggered, nullptr, nullptr);
      action->setEnabled(is_undo ? undo_->can_undo() : undo_->can_redo());
      connect(action, &QAction::triggered, this, [this, undo = is_undo] {
        if (!undo_) return;
        if (undo) {
          undo_->undo();
        } else {
          undo_->redo();
        }
      });
    }
  }
  // exec blocks until the menu closes, and the unique_ptr then deletes the menu.
  menu->exec(e->globalPos());
}

void CodeEditor::forward_undo_command() {
  // Each command the document records becomes an undo step registered with the manager under this
  // editor.
  if (undo_) undo_->register_undo(undo_step(), this);
}

std::function<void()> CodeEditor::undo_step() {
  // Undoing runs the text edit's own undo and then registers the matching redo step, so the two
  // kinds of step alternate each time the manager calls one. QPointer makes a step for a destroyed
  // editor do nothing.
  return [self = QPointer<CodeEditor>(this)] {
    if (!self) return;
    self->QPlainTextEdit::undo();
    if (self->undo_) self->undo_->register_undo(self->redo_step(), self.data());
  };
}

std::function<void()> CodeEditor::redo_step() {
  return [self = QPointer<CodeEditor>(this)] {
    if (!self) return;
    self->QPlainTextEdit::redo();
    if (self->undo_) self->undo_->register_undo(self->undo_step(), self.data());
  };
}

}  // namespace tonvel_ui::views
