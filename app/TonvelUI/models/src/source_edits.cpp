// Edits of the sources: typing, undoable replacements, diagnostic fixes,
// new and removed sources, instrument files, and navigation.

#include "await_future.hpp"
#include "tonvel_bridge/library.hpp"
#include "tonvel_ui/core/source_names.hpp"
#include "tonvel_ui/models/document_model.hpp"

namespace tonvel_ui::models {
namespace {

constexpr std::string_view kSourcesRoot = "src";
constexpr std::string_view kInstrumentsRoot = "instruments";

}  // namespace

void DocumentModel::set_source_text(const std::string& path, std::string text) {
  bundle_.sources[path] = share_text(std::move(text));
  emit bundleChanged();
}

void DocumentModel::set_text(const std::string& text, const std::string& path) {
  const std::string* current = bundle_.source(path);
  if (current && *current == text) return;
  // A path outside src/ would be refused by every save: never take it.
  if (!tonvel_project::TonvelProjectBundle::is_safe_relative_path(path, {kSourcesRoot})) return;
  set_source_text(path, text);
  content_changed();
  schedule_compile(kTypingDelay);
}

void DocumentModel::replace_text(const std::string& text, const std::string& path, const QString& action_name) {
  const std::string* current = bundle_.source(path);
  if (!current || *current == text) return;
  std::string old = *current;
  set_text(text, path);
  renew_external_edit_token();
  QPointer<DocumentModel> self(this);
  register_undo(
      [self, old = std::move(old), path, action_name] {
        if (self) self->replace_text(old, path, action_name);
      },
      action_name, true);
}

void DocumentModel::apply(const tonvel_bridge::DiagnosticFix& fix, const std::string& path) {
  const std::string* current = bundle_.source(path);
  if (!current) return;
  const std::int64_t length = static_cast<std::int64_t>(current->size());
  if (fix.start < 0 || fix.end < fix.start || fix.end > length) return;
  if (!core::is_character_boundary(*current, fix.start) || !core::is_character_boundary(*current, fix.end)) return;
  std::string old = *current;
  std::string edited = old;
  edited.replace(static_cast<std::size_t>(fix.start), static_cast<std::size_t>(fix.end - fix.start), fix.replacement);
  set_text(edited, path);
  renew_external_edit_token();
  QPointer<DocumentModel> self(this);
  // One way: the undo puts the old text back and offers no redo.
  register_undo(
      [self, old = std::move(old), path] {
        if (!self) return;
        self->set_text(old, path);
        self->renew_external_edit_token();
      },
      QString::fromStdString(fix.title), true);
}

void DocumentModel::format_selected_source() {
  const std::string* current = bundle_.source(selected_source_);
  const auto formatted = tonvel_bridge::TonvelLibrary::format(current ? *current : std::string());
  if (!formatted || !formatted->ok) return;
  replace_text(formatted->text, selected_source_, tr("Format"));
}

std::optional<std::string> DocumentModel::add_source(std::string_view name) {
  // A single-file document has nowhere to keep a second source.
  if (!is_project_) return std::nullopt;
  const std::optional<std::string> stem = core::source_stem(name);
  if (!stem) return std::nullopt;
  const std::string path = "src/" + *stem + ".tonvel";
  if (bundle_.sources.contains(path)) return std::nullopt;
  if (!tonvel_project::TonvelProjectBundle::is_safe_relative_path(path, {kSourcesRoot})) return std::nullopt;
  set_source_text(path, "// " + *stem + "\n");
  content_changed();
  set_selected_source(path);
  return path;
}

void DocumentModel::remove_source(const std::string& path) {
  if (path == main_path()) return;
  auto it = bundle_.sources.find(path);
  if (it == bundle_.sources.end()) return;
  SharedText old = it->second;
  bundle_.sources.erase(it);
  emit bundleChanged();
  if (selected_source_ == path) set_selected_source(main_path());
  content_changed();
  (void)compiler_->set_overlay(path, std::nullopt);
  QPointer<DocumentModel> self(this);
  register_undo(
      [self, path, old] {
        if (!self) return;
        self->bundle_.sources[path] = old;
        emit self->bundleChanged();
        self->content_changed();
        self->schedule_compile(kTypingDelay);
      },
      {}, false);
  schedule_compile(kTypingDelay);
}

std::optional<std::string> DocumentModel::save_instrument(std::string_view name, const std::string& source) {
  if (!is_project_) return std::nullopt;
  if (!core::is_instrument_name(name)) return std::nullopt;
  const std::string path = "instruments/" + std::string(name) + ".tonvelinstrument";
  if (!tonvel_project::TonvelProjectBundle::is_safe_relative_path(path, {kInstrumentsRoot})) return std::nullopt;
  auto it = bundle_.instruments.find(path);
  if (it != bundle_.instruments.end() && *it->second == source) return path;
  const SharedText old = it == bundle_.instruments.end() ? nullptr : it->second;
  bundle_.instruments[path] = share_text(source);
  emit bundleChanged();
  content_changed();
  QPointer<DocumentModel> self(this);
  register_undo(
      [self, path, old] {
        if (!self) return;
        if (old) {
          self->bundle_.instruments[path] = old;
        } else {
          self->bundle_.instruments.erase(path);
        }
        emit self->bundleChanged();
        self->content_changed();
      },
      tr("Save Instrument"), true);
  return path;
}

void DocumentModel::reveal(const std::string& file, std::int64_t utf8_start, std::int64_t utf8_end) {
  const std::string path = file == compile_name() ? main_path() : file;
  if (!bundle_.sources.contains(path)) return;
  set_selected_source(path);
  reveal_request_ = RevealRequest{path, utf8_start, utf8_end, tonvel_project::Uuid::random()};
  emit revealRequestChanged();
}

void DocumentModel::reveal(const tonvel_bridge::TonvelDiagnostic& diagnostic) {
  reveal(diagnostic.file, diagnostic.start, diagnostic.end);
}

void DocumentModel::jump_to_definition(std::function<void()> done) {
  const std::string path = selected_source_;
  const std::string source = text(path).value_or(std::string());
  detail::await_on(waiter_, this, compiler_->definition(source, cursor_offset_),
                   [this, path, done](std::optional<tonvel_bridge::SourceLocation> location) {
                     if (location) {
                       const bool own_file = bundle_.sources.contains(location->file);
                       const std::string target = own_file ? location->file : path;
                       if (own_file || !location->file.starts_with("std.")) {
                         reveal(target, location->start, location->end);
                       }
                     }
                     if (done) done();
                   });
}

}  // namespace tonvel_ui::models
