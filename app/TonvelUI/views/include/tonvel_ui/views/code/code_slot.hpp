#pragma once
// The code workspace's editor over a window's document model. The selected
// source, its text, the external edit token, the diagnostics and the reveal
// requests go into the editor whenever one of them changes; the editor's
// typing, its caret and its completion requests go back to the model and
// its compiler session. The slot lives as a child of the editor and goes
// with it.

#include <QObject>
#include <cstdint>
#include <functional>
#include <memory>

#include "tonvel_ui/core/code/syntax_theme.hpp"
#include "tonvel_ui/views/code/code_editor.hpp"

namespace tonvel_ui::models {
class DocumentModel;
}

namespace tonvel_ui::views {

class CodeSlot final : public QObject {
  Q_OBJECT

 public:
  // Binds `editor` to `model` (which outlives the editor) and loads the
  // selected source at once.
  CodeSlot(models::DocumentModel& model, CodeEditor& editor);
  ~CodeSlot() override { *alive_ = false; }

  void set_theme(const core::SyntaxTheme& theme);
  void set_font_size(double points);
  // Told of every caret position the editor reports (lines and columns
  // from 1), after the model has its offset.
  void set_cursor_observer(std::function<void(std::int64_t line, std::int64_t column)> observer);

 private:
  // Gives the editor the model's current state.
  void push();
  void ask_completions(std::string text, std::int64_t offset, CodeEditor::CompletionReply reply);

  models::DocumentModel& model_;
  CodeEditor& editor_;
  core::SyntaxTheme theme_ = core::SyntaxTheme::aurora();
  double font_size_ = 13;
  std::function<void(std::int64_t, std::int64_t)> cursor_observer_;
  // Cleared when the slot goes, so a completion answered later is dropped.
  std::shared_ptr<bool> alive_ = std::make_shared<bool>(true);
};

}  // namespace tonvel_ui::views
