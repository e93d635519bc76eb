#pragma once
// The sources of a window's project as the code workspace edits them: the
// editor's own typing, undoable replacements by anyone else, diagnostic
// fixes, formatting, new and removed sources, instrument files, and the
// requests that show a range of a source in the editor.

#include <QObject>
#include <QString>
#include <cstdint>
#include <functional>
#include <map>
#include <optional>
#include <string>
#include <string_view>

#include "tonvel_ui/core/code/editor_place.hpp"
#include "tonvel_bridge/compile_result.hpp"
#include "tonvel_project/uuid.hpp"

namespace tonvel_ui::models {

class CompileCycle;
class CompilerPort;
class DocumentModel;
class DocumentProject;

struct RevealRequest {
  std::string path;
  std::int64_t utf8_start = 0;
  std::int64_t utf8_end = 0;
  // New for every request, so that the same range asked twice still counts.
  tonvel_project::Uuid token;

  bool operator==(const RevealRequest&) const = default;
};

class SourceEdits final : public QObject {
  Q_OBJECT

 public:
  // The source shown in the code editor.
  const std::string& selected_source() const { return selected_source_; }
  void set_selected_source(std::string path);
  // The caret in the selected source, a UTF-8 byte offset (not observed).
  std::int64_t cursor_offset() const { return cursor_offset_; }
  void set_cursor_offset(std::int64_t offset) { cursor_offset_ = offset; }
  // Renewed whenever a text changes by anything but the editor's typing;
  // the editor then reloads its text.
  const tonvel_project::Uuid& external_edit_token() const { return external_edit_token_; }
  const std::optional<RevealRequest>& reveal_request() const { return reveal_request_; }

  // Whether an editor has carried out that request already: an editor made
  // again later (after another workspace) must not jump back to it.
  bool was_revealed(const RevealRequest& request) const { return revealed_ == request.token; }
  void mark_revealed(const RevealRequest& request) { revealed_ = request.token; }
  // The editor's place in each source, kept while the editor is gone.
  std::optional<core::EditorPlace> place(const std::string& path) const;
  void set_place(const std::string& path, const core::EditorPlace& place);

  // An edit without an undo step; a compile follows the pause.
  void set_text(const std::string& text, const std::string& path);
  // The editor's typing. Its undo step acts on this text, not on the
  // editor, so it stays right whichever view is shown or rebuilt: a run of
  // typing in one source is one step, until any other step comes after it.
  void type_text(const std::string& text, const std::string& path);
  // A replacement by anyone but the editor, one undo step named as given.
  // Its undo and redo (and the undo of the typing and of a fix) put the
  // editor's caret at the place they changed.
  void replace_text(const std::string& text, const std::string& path, const QString& action_name);
  // A diagnostic's fix; its undo offers no redo.
  void apply(const tonvel_bridge::DiagnosticFix& fix, const std::string& path);
  // The selected source in the formatter's canonical form, as one undo step
  // named "Format"; text that does not parse, or a formatter failure, leaves
  // it as it is.
  void format_selected_source();
  // A new source under "src/", selected; its path, or none when refused.
  [[nodiscard]] std::optional<std::string> add_source(std::string_view name);
  void remove_source(const std::string& path);
  // An instrument file under "instruments/"; its path, or none when refused.
  [[nodiscard]] std::optional<std::string> save_instrument(std::string_view name, const std::string& source);
  // Shows a range of a source (or of the main source under its compile
  // name) in the code workspace.
  void reveal(const std::string& file, std::int64_t utf8_start, std::int64_t utf8_end);
  void reveal(const tonvel_bridge::TonvelDiagnostic& diagnostic);
  // Reveals the definition of the name at the caret; `done` runs when the
  // session has answered.
  void jump_to_definition(std::function<void()> done = {});

 signals:
  void selectedSourceChanged();
  void externalEditTokenChanged();
  // A reveal is about to be asked: the window shows the code workspace
  // first, so that its editor hears the request.
  void revealing();
  void revealRequestChanged();

 private:
  friend class DocumentModel;
  SourceEdits(DocumentProject& project, CompileCycle& cycle, CompilerPort& compiler);

  void renew_external_edit_token();
  void request_reveal(const std::string& path, std::int64_t utf8_start, std::int64_t utf8_end);
  // Undo or redo changed `path` from `before`: the editor's caret goes to
  // the place of the change.
  void show_change(const std::string& path, std::string_view before);

  DocumentProject& project_;
  CompileCycle& cycle_;
  CompilerPort& compiler_;
  std::string selected_source_;
  std::int64_t cursor_offset_ = 0;
  tonvel_project::Uuid external_edit_token_;
  std::optional<RevealRequest> reveal_request_;
  std::map<std::string, core::EditorPlace> places_;
  std::optional<tonvel_project::Uuid> revealed_;
  // The source of the newest typing step.
  std::string typing_path_;
};

}  // namespace tonvel_ui::models
