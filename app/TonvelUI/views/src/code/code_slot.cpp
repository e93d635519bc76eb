#include "tonvel_ui/views/code/code_slot.hpp"

#include <QTextDocument>

#include "tonvel_ui/models/compile_cycle.hpp"
#include "tonvel_ui/models/document_model.hpp"
#include "tonvel_ui/models/document_project.hpp"
#include "tonvel_ui/models/source_edits.hpp"

namespace tonvel_ui::views {

CodeSlot::CodeSlot(models::DocumentModel& model, CodeEditor& editor)
    : QObject(&editor), model_(model), editor_(editor) {
  // The typing's history is the document's (its steps act on the model's
  // text), not the text edit's, which goes with the view.
  editor_.document()->setUndoRedoEnabled(false);
  using S = models::SourceEdits;
  for (auto signal : {&S::selectedSourceChanged, &S::externalEditTokenChanged, &S::revealRequestChanged}) {
    connect(&model_.sources(), signal, this, &CodeSlot::push);
  }
  connect(&model_.compile_cycle(), &models::CompileCycle::diagnosticsChanged, this, &CodeSlot::push);
  connect(&model_.project(), &models::DocumentProject::bundleChanged, this, &CodeSlot::push);
  push();
}

void CodeSlot::set_theme(const core::SyntaxTheme& theme) {
  theme_ = theme;
  push();
}

void CodeSlot::set_font_size(double points) {
  font_size_ = points;
  push();
}

void CodeSlot::set_cursor_observer(std::function<void(std::int64_t, std::int64_t)> observer) {
  cursor_observer_ = std::move(observer);
  // The editor may have its caret from a restored place already.
  editor_.report_caret();
}

void CodeSlot::push() {
  CodeEditor::Inputs in;
  const auto& sources = model_.sources();
  in.path = sources.selected_source();
  in.text = model_.project().text(in.path).value_or(std::string());
  in.external_edit_token = sources.external_edit_token();
  in.diagnostics = model_.compile_cycle().diagnostics();
  in.theme = theme_;
  in.font_size = font_size_;
  const auto& request = sources.reveal_request();
  const bool reveals = request && !sources.was_revealed(*request) && request->path == in.path;
  if (reveals) in.reveal = CodeEditor::Reveal{request->path, request->utf8_start, request->utf8_end, request->token};
  // The selected path is read when the change arrives.
  in.on_change = [this](const std::string& text) {
    model_.sources().type_text(text, model_.sources().selected_source());
  };
  in.on_cursor = [this](std::int64_t line, std::int64_t column, std::int64_t offset) {
    model_.sources().set_cursor_offset(offset);
    if (cursor_observer_) cursor_observer_(line, column);
  };
  in.place = sources.place(in.path);
  in.on_place = [this](const core::EditorPlace& place) {
    model_.sources().set_place(model_.sources().selected_source(), place);
  };
  in.completions = [this](std::string text, std::int64_t offset, CodeEditor::CompletionReply reply) {
    ask_completions(std::move(text), offset, std::move(reply));
  };
  editor_.set_inputs(std::move(in));
  // The editor carries out a request for its own path at once.
  if (reveals) model_.sources().mark_revealed(*request);
}

void CodeSlot::ask_completions(std::string text, std::int64_t offset, CodeEditor::CompletionReply reply) {
  // The port answers on the main thread; an answer for a slot that has gone
  // since is dropped.
  model_.compiler().completions(
      std::move(text), offset,
      [alive = alive_, reply = std::move(reply)](std::vector<tonvel_bridge::CompletionItem> items) mutable {
        if (*alive) reply(std::move(items));
      });
}

}  // namespace tonvel_ui::views
