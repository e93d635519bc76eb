#pragma once
// The source-text editor of the code workspace. It holds no document state
// of its own: its owner gives it inputs (path, text, edit token,
// diagnostics, theme, font size, a range to reveal, and callbacks) on every
// change with update(), and each edit goes out through `on_change` with the
// whole text, each caret move through `on_cursor`.
//
// The engine colours the text: a restyle highlights the whole text, 0.03 s
// after the last of a burst of edits, and at once after a load and when the
// theme, the font size, the diagnostics or the appearance change. Loads and
// restyles report no change and add no undo step. Typing, Return, Tab,
// Shift+Tab, "}" and completions are each one edit: one `on_change` and one
// step in the window's undo manager, where the editor's typing and the
// model's own steps share one history in time order. Escape asks the
// compiler for completions; Ctrl+F opens a small find field. Shortcuts of
// the window's commands (Ctrl+K, Ctrl+Return, Ctrl+B, …) are left to the
// window.
//
// Positions that come from the engine are UTF-8 byte offsets; the editor
// converts them through an OffsetMap of its current text.

#include <QPlainTextEdit>
#include <QPointer>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "tonvel_bridge/compile_result.hpp"
#include "tonvel_bridge/editor_query.hpp"
#include "tonvel_bridge/library.hpp"
#include "tonvel_project/uuid.hpp"
#include "tonvel_ui/core/code/editing.hpp"
#include "tonvel_ui/core/code/editor_place.hpp"
#include "tonvel_ui/core/code/editor_text_codec.hpp"
#include "tonvel_ui/core/code/gutter.hpp"
#include "tonvel_ui/core/code/offset_map.hpp"
#include "tonvel_ui/core/code/restyle.hpp"
#include "tonvel_ui/core/code/syntax_theme.hpp"
#include "tonvel_ui/models/scheduler.hpp"

class QCompleter;
class QStringListModel;

namespace tonvel_ui::models {
class UndoManager;
}

namespace tonvel_ui::views {

class EngineHighlighter;
class FindField;
class LineGutter;

class CodeEditor final : public QPlainTextEdit {
  Q_OBJECT

 public:
  // A range of a source to select and show; a new token for every request.
  struct Reveal {
    std::string path;
    std::int64_t utf8_start = 0;
    std::int64_t utf8_end = 0;
    tonvel_project::Uuid token;
  };
  using CompletionReply = std::function<void(std::vector<tonvel_bridge::CompletionItem>)>;

  struct Inputs {
    std::string path;
    std::string text;
    // A new token makes the editor load `text` again.
    tonvel_project::Uuid external_edit_token;
    std::vector<tonvel_bridge::TonvelDiagnostic> diagnostics;
    core::SyntaxTheme theme = core::SyntaxTheme::aurora();
    double font_size = 13;
    std::optional<Reveal> reveal;
    std::function<void(const std::string&)> on_change;
    std::function<void(std::int64_t line, std::int64_t column, std::int64_t offset)> on_cursor;
    // Where the editor stood in this path before; taken when the path is
    // loaded. Every later move of the selection or the scroll is reported.
    std::optional<core::EditorPlace> place;
    std::function<void(const core::EditorPlace&)> on_place;
    // Answers, once, on the main thread (an empty list when there is none).
    std::function<void(std::string text, std::int64_t offset, CompletionReply reply)> completions;
  };

  using Highlight = std::function<std::vector<tonvel_bridge::SyntaxToken>(const std::string&)>;

  // Restyles wait for 0.03 s without an edit.
  static constexpr double kRestyleDelay = 0.03;
  // How long a revealed range or a matching bracket stays lit.
  static constexpr double kFlashSeconds = 0.6;

  explicit CodeEditor(models::Scheduler& scheduler, Highlight highlight = &tonvel_bridge::TonvelLibrary::highlight,
                      QWidget* parent = nullptr);
  ~CodeEditor() override;

  // The owner's inputs, in this order: the newest callbacks; a load when the
  // path or the token changed (a new text alone never reloads); a restyle
  // when the theme, the font size or the diagnostics changed; then a reveal
  // with an unseen token, carried out once its path is shown.
  void set_inputs(Inputs inputs);

  // The window's undo manager; none leaves undo to the text document.
  void set_undo_manager(models::UndoManager* manager);
  // Reports the caret again, to a newly interested owner.
  void report_caret();

  // The text as the model holds it, in UTF-8, and its offset map.
  const std::string& text() const;
  const core::OffsetMap& offset_map() const;

  // For the gutter: the visible lines, in its coordinates.
  std::vector<core::GutterLine> visible_lines(int gutter_height) const;
  LineGutter& gutter() const { return *gutter_; }
  QCompleter& completer() const { return *completer_; }
  FindField& find_field() const { return *find_; }
  // The diagnostics' underlined ranges of the last restyle.
  const std::vector<core::DiagnosticMark>& diagnostic_marks() const { return marks_; }
  // The tooltip text at a position of the text, empty for none.
  QString tooltip_at(int position) const;
  // The strings of the completion list for the caret's partial word.
  QStringList completion_strings() const;
  // Asks the compiler for completions at the caret (what Escape does).
  void request_completions();

 protected:
  bool event(QEvent* event) override;
  bool viewportEvent(QEvent* event) override;
  void keyPressEvent(QKeyEvent* event) override;
  void contextMenuEvent(QContextMenuEvent* event) override;
  void resizeEvent(QResizeEvent* event) override;
  void showEvent(QShowEvent* event) override;
  void changeEvent(QEvent* event) override;
  void insertFromMimeData(const QMimeData* source) override;
  QMimeData* createMimeDataFromSelection() const override;

 private:
  // The current text, decoded, with its UTF-8 form and map; rebuilt after
  // each change, when first asked for.
  struct Snapshot {
    QString units;
    // A view of `units`.
    std::u16string_view text;
    std::string utf8;
    core::OffsetMap map;
  };
  const Snapshot& snapshot() const;

  void load(const std::string& text, const std::string& path, const tonvel_project::Uuid& token);
  void restyle();
  void schedule_restyle();
  void reveal(std::int64_t utf8_start, std::int64_t utf8_end);
  void apply_font();
  void place_gutter();

  void text_changed();
  void selection_changed();
  void flash(int position, int length);
  // Applies one edit of the editing rules as one undoable change.
  void apply(const core::TextEdit& edit);
  core::Utf16Range selection() const;

  // Key handling.
  bool handle_editing_key(QKeyEvent* event);
  bool handle_line_end_key(QKeyEvent* event);
  void show_completions(std::vector<tonvel_bridge::CompletionItem> items);
  void refilter_completions();
  void insert_completion(const QString& text);

  // The window's undo manager gets one step per document command.
  void forward_undo_command();
  std::function<void()> undo_step();
  std::function<void()> redo_step();

  const QTextCharFormat& format_of(const core::TextStyle& style);
  bool is_hidden_unit(const QTextBlock& block, int index) const;

  models::Scheduler& scheduler_;
  Highlight highlight_;
  Inputs inputs_;

  // What is loaded (the coordinator's state).
  std::string path_;
  tonvel_project::Uuid token_;
  std::optional<tonvel_project::Uuid> last_reveal_;
  std::vector<tonvel_bridge::TonvelDiagnostic> shown_diagnostics_;
  core::SyntaxTheme theme_ = core::SyntaxTheme::aurora();
  double font_size_ = 13;
  tonvel_design::core::Appearance styled_appearance_ = tonvel_design::core::Appearance::light;
  core::EditorTextCodec codec_;
  std::vector<core::DiagnosticMark> marks_;
  std::vector<tonvel_bridge::CompletionItem> completion_items_;
  std::uint64_t completion_generation_ = 0;
  bool loading_ = false;
  bool restyling_ = false;
  bool snapping_ = false;
  // The formats of the looks in use, rebuilt when theme, size or appearance
  // change.
  std::map<int, QTextCharFormat> formats_;
  bool formats_stale_ = true;

  mutable Snapshot snapshot_;
  mutable bool snapshot_stale_ = true;
  // What the last caret report was about.
  // Counts the changes of the text, for the caret report.
  std::uint64_t edit_serial_ = 0;
  struct ReportedCaret {
    int anchor = -1;
    int position = -1;
    std::uint64_t serial = 0;
    bool operator==(const ReportedCaret&) const = default;
  };
  ReportedCaret reported_;
  // The first line to show, restored before the editor had its size: the
  // layout's scrolling until it is shown is not the user's.
  std::optional<int> pending_first_line_;
  void restore_place(const core::EditorPlace& place);
  void report_place();

  QPointer<models::UndoManager> undo_;
  models::TimerHandle restyle_timer_;
  models::TimerHandle flash_timer_;
  LineGutter* gutter_;
  EngineHighlighter* highlighter_;
  QCompleter* completer_;
  QStringListModel* completion_model_;
  FindField* find_;
};

}  // namespace tonvel_ui::views
