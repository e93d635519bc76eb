#include "tonvel_ui/views/code/code_slot.hpp"

#include <QMetaObject>

#include "tonvel_bridge/serial_worker.hpp"
#include "tonvel_ui/models/document_model.hpp"

namespace tonvel_ui::views {

CodeSlot::CodeSlot(models::DocumentModel& model, CodeEditor& editor)
    : QObject(&editor), model_(model), editor_(editor), waiter_(std::make_unique<tonvel_bridge::SerialWorker>()) {
  using M = models::DocumentModel;
  for (auto signal : {&M::selectedSourceChanged, &M::externalEditTokenChanged, &M::diagnosticsChanged,
                      &M::revealRequestChanged, &M::bundleChanged}) {
    connect(&model_, signal, this, &CodeSlot::push);
  }
  push();
}

CodeSlot::~CodeSlot() { waiter_.reset(); }

void CodeSlot::set_theme(const core::SyntaxTheme& theme) {
  theme_ = theme;
  push();
}

void CodeSlot::set_font_size(double points) {
  font_size_ = points;
  push();
}

void CodeSlot::push() {
  CodeEditor::Inputs in;
  in.path = model_.selected_source();
  in.text = model_.text(in.path).value_or(std::string());
  in.external_edit_token = model_.external_edit_token();
  in.diagnostics = model_.diagnostics();
  in.theme = theme_;
  in.font_size = font_size_;
  if (const auto& request = model_.reveal_request()) {
    in.reveal = CodeEditor::Reveal{request->path, request->utf8_start, request->utf8_end, request->token};
  }
  in.on_change = [this, path = in.path](const std::string& text) { model_.set_text(text, path); };
  in.on_cursor = [this](std::int64_t, std::int64_t, std::int64_t offset) { model_.set_cursor_offset(offset); };
  in.completions = [this](std::string text, std::int64_t offset, CodeEditor::CompletionReply reply) {
    ask_completions(std::move(text), offset, std::move(reply));
  };
  editor_.set_inputs(std::move(in));
}

void CodeSlot::ask_completions(std::string text, std::int64_t offset, CodeEditor::CompletionReply reply) {
  auto answer = model_.compiler().completions(std::move(text), offset);
  waiter_->submit([this, answer = std::move(answer), reply = std::move(reply)]() mutable {
    std::vector<tonvel_bridge::CompletionItem> items;
    try {
      items = answer.get();
    } catch (...) {
      // A failed query offers nothing; the editor shows no list.
    }
    QMetaObject::invokeMethod(
        this, [reply = std::move(reply), items = std::move(items)]() mutable { reply(std::move(items)); },
        Qt::QueuedConnection);
  });
}

}  // namespace tonvel_ui::views
