// Edits of the sources: typing, undoable replacements, diagnostic fixes,
// new and removed sources, instrument files, and navigation.

#include "tonvel_ui/models/source_edits.hpp"

#include <QPointer>

#include "assign.hpp"
#include "tonvel_bridge/library.hpp"
#include "tonvel_ui/core/code/text_change.hpp"
#include "tonvel_ui/core/source_names.hpp"
#include "tonvel_ui/models/compile_cycle.hpp"
#include "tonvel_ui/models/compiler_port.hpp"
#include "tonvel_ui/models/document_project.hpp"

namespace tonvel_ui::models {
namespace {

// The folders that sources and instrument files must stay inside.
constexpr std::string_view kSourcesRoot = "src";
constexpr std::string_view kInstrumentsRoot = "instruments";

}  // namespace

// The main source is selected first, and the token starts as a fresh random value.
SourceEdits::SourceEdits(DocumentProject& project, CompileCycle& cycle, CompilerPort& compiler)
    : project_(project),
      cycle_(cycle),
      compiler_(compiler),
      selected_source_(project.main_path()),
      external_edit_token_(tonvel_project::Uuid::random()) {}

void SourceEdits::set_selected_source(std::string path) {
  detail::assign(this, selected_source_, std::move(path), &SourceEdits::selectedSourceChanged);
}

// A new token is drawn after each replacement, fix or undo of a fix, and externalEditTokenChanged
// announces it.
void SourceEdits::renew_external_edit_token() {
  external_edit_token_ = tonvel_project::Uuid::random();
  emit externalEditTokenChanged();
}

// Stores text without any undo step: unchanged text and paths outside src/ are ignored, and any
// real change schedules a compile after the typing delay.
void SourceEdits::set_text(const std::string& text, const std::string& path) {
  const std::string* current = project_.bundle().source(path);
  if (current && *current == text) return;
  // A path outside src/ would be refused by every save: never take it.
  if (!tonvel_project::TonvelProjectBundle::is_safe_relative_path(path, {kSourcesRoot})) return;
  project_.set_source(path, share_text(text));
  cycle_.schedule_compile(CompileCycle::kTypingDelay);
}

// Gives nullopt for a source whose editor place was never recorded.
std::optional<core::EditorPlace> SourceEdits::place(const std::string& path) const {
  const auto it = places_.find(path);
  return it == places_.end() ? std::nullopt : std::optional(it->second);
}

void SourceEdits::set_place(const std::string& path, const core::EditorPlace& place) { places_[path] = place; }

// Groups consecutive typing in one source into a single undo step. Example: typing "a", then "ab",
// then "abc" into an empty source with no other step in between leaves one step whose undo brings
// back "".
void SourceEdits::type_text(const std::string& text, const std::string& path) {
  const std::string* current = project_.bundle().source(path);
  // Typing into a path with no source is ignored.
  if (!current || *current == text) return;
  const UndoManager* undo = project_.undo_manager();
  // The run goes on while its step is the newest and nothing waits to be
  // redone (new typing must clear that).
  if (undo && undo->newest_undo_owner() == this && !undo->can_redo() && typing_path_ == path) {
    set_text(text, path);
    return;
  }
  // The text before the run is kept only when a new run starts.
  std::string old = *current;
  set_text(text, path);
  typing_path_ = path;
  // The QPointer makes the undo do nothing once this object is destroyed.
  QPointer<SourceEdits> self(this);
  // Undo puts the text before the run back; its redo is a replacement.
  project_.register_undo(
      [self, old = std::move(old), path] {
        if (self) self->replace_text(old, path, QString());
      },
      std::nullopt, this);
}

// Makes one undoable step named action_name; unknown paths and unchanged text are ignored.
void SourceEdits::replace_text(const std::string& text, const std::string& path, const QString& action_name) {
  const std::string* current = project_.bundle().source(path);
  if (!current || *current == text) return;
  std::string old = *current;
  set_text(text, path);
  renew_external_edit_token();
  const UndoManager* undo = project_.undo_manager();
  // During undo or redo the editor is sent to the changed text, so the user sees what came back.
  if (undo && (undo->is_undoing() || undo->is_redoing())) show_change(path, old);
  QPointer<SourceEdits> self(this);
  // Undo replaces the text back, registering the redo in turn.
  project_.register_undo(
      [self, old = std::move(old), path, action_name] {
        if (self) self->replace_text(old, path, action_name);
      },
      action_name);
}

// Applies a diagnostic's suggested fix as one undoable step.
void SourceEdits::apply(const tonvel_bridge::DiagnosticFix& fix, const std::string& path) {
  const std::string* current = project_.bundle().source(path);
  if (!current) return;
  const std::int64_t length = static_cast<std::int64_t>(current->size());
  // The byte range must lie inside the text: with a length of 10, a fix from 4 to 12 is refused.
  if (fix.start < 0 || fix.end < fix.start || fix.end > length) return;
  // Both ends must fall on character boundaries, so a fix never splits a multi-byte character.
  if (!core::is_character_boundary(*current, fix.start) || !core::is_character_boundary(*current, fix.end)) return;
  std::string old = *current;
  std::string edited = old;
  // Replaces the bytes from start up to, but not including, end.
  edited.replace(static_cast<std::size_t>(fix.start), static_cast<std::size_t>(fix.end - fix.start), fix.replacement);
  set_text(edited, path);
  renew_external_edit_token();
  QPointer<SourceEdits> self(this);
  // One way: the undo puts the old text back and offers no redo.
  project_.register_undo(
      [self, old = std::move(old), path] {
        if (!self) return;
        // The text as it stands now, after the fix, is read so that the reveal below can place the
        // caret on the difference.
        const std::string fixed = self->project_.text(path).value_or(std::string());
        // set_text registers nothing, so this undo has no redo.
        self->set_text(old, path);
        self->renew_external_edit_token();
        self->show_change(path, fixed);
      },
      QString::fromStdString(fix.title));
}

void SourceEdits::format_selected_source() {
  const std::string* current = project_.bundle().source(selected_source_);
  // With no selected source the empty string is formatted; a failed or unsuccessful format leaves
  // the text untouched.
  const auto formatted = tonvel_bridge::TonvelLibrary::format(current ? *current : std::string());
  if (!formatted || !formatted->ok) return;
  // Going through replace_text makes formatting one undoable "Format" step, and nothing happens
  // when the text is already formatted.
  replace_text(formatted->text, selected_source_, tr("Format"));
}

// Adds a source built from a name: a stem of "drums" gives "src/drums.tonvel" with the text "//
// drums\n", and the new source is selected.
std::optional<std::string> SourceEdits::add_source(std::string_view name) {
  DocumentProject& project = project_;
  // A single-file document has nowhere to keep a second source.
  if (!project.is_project()) return std::nullopt;
  const std::optional<std::string> stem = core::source_stem(name);
  // A name that yields no stem adds nothing.
  if (!stem) return std::nullopt;
  const std::string path = "src/" + *stem + ".tonvel";
  // An existing path is never overwritten.
  if (project.bundle().sources.contains(path)) return std::nullopt;
  if (!tonvel_project::TonvelProjectBundle::is_safe_relative_path(path, {kSourcesRoot})) return std::nullopt;
  project.set_source(path, share_text("// " + *stem + "\n"));
  set_selected_source(path);
  return path;
}

// Removes a source as an undoable step; the main source cannot be removed and unknown paths are
// ignored.
void SourceEdits::remove_source(const std::string& path) {
  DocumentProject& project = project_;
  if (path == project.main_path()) return;
  auto it = project.bundle().sources.find(path);
  if (it == project.bundle().sources.end()) return;
  // The shared text is kept so the undo can put the very same text back.
  SharedText old = it->second;
  // The selection moves to the main source before the erase, so it never names a missing source.
  if (selected_source_ == path) set_selected_source(project.main_path());
  project.erase_source(path);
  // The compiler's overlay for the removed path is cleared so it is no longer compiled in.
  compiler_.set_overlay(path, std::nullopt);
  QPointer<SourceEdits> self(this);
  project.register_undo(
      [self, path, old] {
        if (!self) return;
        self->project_.set_source(path, old);
        self->cycle_.schedule_compile(CompileCycle::kTypingDelay);
      },
      std::nullopt);
  cycle_.schedule_compile(CompileCycle::kTypingDelay);
}

// Stores an instrument file as "instruments/<name>.tonvelinstrument" and returns its path, or
// nullopt when refused.
std::optional<std::string> SourceEdits::save_instrument(std::string_view name, const std::string& source) {
  DocumentProject& project = project_;
  if (!project.is_project()) return std::nullopt;
  if (!core::is_instrument_name(name)) return std::nullopt;
  const std::string path = "instruments/" + std::string(name) + ".tonvelinstrument";
  if (!tonvel_project::TonvelProjectBundle::is_safe_relative_path(path, {kInstrumentsRoot})) return std::nullopt;
  const auto& instruments = project.bundle().instruments;
  auto it = instruments.find(path);
  // Saving the same text again returns the path without adding an undo step.
  if (it != instruments.end() && *it->second == source) return path;
  // A null old value means the file is new, so its undo erases it instead of restoring text.
  const SharedText old = it == instruments.end() ? nullptr : it->second;
  project.set_instrument(path, share_text(source));
  QPointer<SourceEdits> self(this);
  project.register_undo(
      [self, path, old] {
        if (!self) return;
        if (old) {
          self->project_.set_instrument(path, old);
        } else {
          self->project_.erase_instrument(path);
        }
      },
      tr("Save Instrument"));
  return path;
}

// Selects a source and asks the editor to show a byte range in it.
void SourceEdits::reveal(const std::string& file, std::int64_t utf8_start, std::int64_t utf8_end) {
  const DocumentProject& project = project_;
  // The name the main source is compiled under is mapped back to its project path.
  const std::string path = file == project.compile_name() ? project.main_path() : file;
  // Locations in files that are not project sources are ignored.
  if (!project.bundle().sources.contains(path)) return;
  set_selected_source(path);
  emit revealing();
  request_reveal(path, utf8_start, utf8_end);
}

void SourceEdits::request_reveal(const std::string& path, std::int64_t utf8_start, std::int64_t utf8_end) {
  // A fresh Uuid makes each request distinct, even when it repeats the last path and range.
  reveal_request_ = RevealRequest{path, utf8_start, utf8_end, tonvel_project::Uuid::random()};
  emit revealRequestChanged();
}

void SourceEdits::show_change(const std::string& path, std::string_view before) {
  const std::string* now = project_.bundle().source(path);
  if (!now) return;
  // core::text_change compares the text before with the text now; its new_end is where the caret
  // goes.
  const core::TextChange change = core::text_change(before, *now);
  // The caret goes after what the change left there, in whichever
  // workspace is shown: the editor carries the request out when it shows
  // that source, now or when it is made again.
  set_selected_source(path);
  request_reveal(path, change.new_end, change.new_end);
}

void SourceEdits::reveal(const tonvel_bridge::TonvelDiagnostic& diagnostic) {
  reveal(diagnostic.file, diagnostic.start, diagnostic.end);
}

void SourceEdits::jump_to_definition(std::function<void()> done) {
  // The path is copied now, so a selection change before the answer arrives does not redirect the
  // jump.
  const std::string path = selected_source_;
  const std::string source = project_.text(path).value_or(std::string());
  compiler_.definition(
      source, cursor_offset_, [this, path, done](std::optional<tonvel_bridge::SourceLocation> location) {
        if (location) {
          // A definition in a project source is revealed there; otherwise the range is revealed in
          // the source the request came from, unless the file name starts with "std.".
          const bool own_file = project_.bundle().sources.contains(location->file);
          const std::string target = own_file ? location->file : path;
          if (own_file || !location->file.starts_with("std.")) reveal(target, location->start, location->end);
        }
        // done runs whether or not a definition was found.
        if (done) done();
      });
}

}  // namespace tonvel_ui::models

// Compiled here, not in the target's shared moc unit, so that a change to
// this header rebuilds only what includes it.
#include "tonvel_ui/models/moc_source_edits.cpp"
