// The code editor's life: inputs, loading, restyling, revealing and the
// caret report. Keys, completions, the clipboard and undo are in
// code_editor_input.cpp.

#include "tonvel_ui/views/code/code_editor.hpp"

#include <QAbstractItemView>
#include <QCompleter>
#include <QScrollBar>
#include <QStringListModel>
#include <QTextBlock>
#include <QTextLayout>
#include <algorithm>
#include <span>

#include "engine_highlighter.hpp"
#include "tonvel_design/core/tokens.hpp"
#include "tonvel_design/widgets/paint.hpp"
#include "tonvel_design/widgets/theme.hpp"
#include "tonvel_ui/core/code/caret_report.hpp"
#include "tonvel_ui/core/code/editing.hpp"
#include "tonvel_ui/models/undo_manager.hpp"
#include "tonvel_ui/views/code/find_field.hpp"
#include "tonvel_ui/views/code/line_gutter.hpp"
#include "tonvel_ui/views/qt_text.hpp"

namespace tonvel_ui::views {
namespace {

namespace design = tonvel_design::core;

// The text sits 6 points in from its sides and 8 from the top and bottom:
// the document's margin and a little more above and below.
constexpr int kTextInsetX = 6;
constexpr int kTextInsetY = 8;

// Exposes the string's UTF-16 units as a writable span, so the codec can rewrite them in place.
// QString::data() detaches a shared string first, so only s changes.
std::span<char16_t> units_of(QString& s) { return {reinterpret_cast<char16_t*>(s.data()), static_cast<std::size_t>(s.size())}; }

}  // namespace

// The codec starts as the one for empty text and is replaced on each load. The highlighter reads
// formats and hidden units back through format_of and is_hidden_unit, so both must stay usable
// while it lives.
CodeEditor::CodeEditor(models::Scheduler& scheduler, Highlight highlight, QWidget* parent)
    : QPlainTextEdit(parent),
      scheduler_(scheduler),
      highlight_(std::move(highlight)),
      codec_(core::EditorTextCodec::for_text({})),
      gutter_(new LineGutter(*this, font_size_)),
      highlighter_(new EngineHighlighter(
          document(), [this](const core::TextStyle& s) -> const QTextCharFormat& { return format_of(s); },
          [this](const QTextBlock& b, int i) { return is_hidden_unit(b, i); })),
      completer_(new QCompleter(this)),
      completion_model_(new QStringListModel(this)),
      find_(new FindField(*this)) {
  setObjectName("code-editor");
  setAccessibleName("Tonvel source");
  setLineWrapMode(QPlainTextEdit::NoWrap);
  setWordWrapMode(QTextOption::NoWrap);
  setTabChangesFocus(false);
  setUndoRedoEnabled(true);
  setFrameShape(QFrame::NoFrame);
  document()->setDocumentMargin(kTextInsetX);
  // The document margin already insets 6 on every side, so the viewport adds only the rest
  // vertically: 8 - 6 = 2 above and below. The left margin leaves room for the gutter.
  setViewportMargins(static_cast<int>(core::kGutterWidth), kTextInsetY - kTextInsetX, 0, kTextInsetY - kTextInsetX);
  apply_font();

  completer_->setModel(completion_model_);
  completer_->setWidget(this);
  completer_->setCompletionMode(QCompleter::UnfilteredPopupCompletion);
  completer_->popup()->setObjectName("code-completions");
  connect(completer_, qOverload<const QString&>(&QCompleter::activated), this, &CodeEditor::insert_completion);

  // restyle() changes formats, which also fires contentsChange. Skipping those keeps the snapshot
  // cached and keeps edit_serial_ counting only real edits.
  connect(document(), &QTextDocument::contentsChange, this, [this](int, int, int) {
    if (restyling_) return;
    snapshot_stale_ = true;
    ++edit_serial_;
  });
  connect(this, &QPlainTextEdit::textChanged, this, &CodeEditor::text_changed);
  connect(this, &QPlainTextEdit::cursorPositionChanged, this, &CodeEditor::selection_changed);
  connect(this, &QPlainTextEdit::selectionChanged, this, &CodeEditor::selection_changed);
  // Any repaint or scroll of the text area repaints the gutter too, so the line numbers follow the
  // text.
  connect(this, &QPlainTextEdit::updateRequest, gutter_, [this](const QRect&, int) { gutter_->update(); });
  connect(document(), &QTextDocument::undoCommandAdded, this, &CodeEditor::forward_undo_command);
  // Value changes from any source report the place. report_place itself holds back while loading
  // or while a restored first line is pending.
  connect(verticalScrollBar(), &QScrollBar::valueChanged, this, &CodeEditor::report_place);
  // The user's scrolling (the wheel, the bar's arrows and drags).
  connect(verticalScrollBar(), &QScrollBar::actionTriggered, this, [this] { pending_first_line_.reset(); });
}

CodeEditor::~CodeEditor() {
  // Steps registered with the undo manager under this editor are dropped first, so the manager
  // keeps none that act on it.
  if (undo_) undo_->remove_steps(this);
  gutter_->detach();
  // The text edit's own teardown comes after this object's members are
  // gone: nothing of it may reach them.
  QObject::disconnect(document(), nullptr, this, nullptr);
  QObject::disconnect(this, nullptr, this, nullptr);
  // Handlers that check loading_ return at once while the highlighter is deleted.
  loading_ = true;
  delete highlighter_;
}

void CodeEditor::set_inputs(Inputs in) {
  // Both flags are computed against the old state before inputs_ is replaced. A new external edit
  // token for the same path reloads too.
  const bool reload = in.path != path_ || in.external_edit_token != token_;
  const bool look = in.theme.id != theme_.id || in.font_size != font_size_;
  const bool diagnostics = in.diagnostics != shown_diagnostics_;
  inputs_ = std::move(in);
  // Loads, theme and size changes and new diagnostics each restyle; done
  // together they need one restyle of the final state.
  if (look) {
    theme_ = inputs_.theme;
    font_size_ = inputs_.font_size;
    gutter_->set_font_size(font_size_);
    apply_font();
    formats_stale_ = true;
  }
  if (diagnostics) shown_diagnostics_ = inputs_.diagnostics;
  // load() ends with its own restyle, so the else branch restyles only when no load happened.
  if (reload) {
    load(inputs_.text, inputs_.path, inputs_.external_edit_token);
  } else if (look || diagnostics) {
    restyle();
  }
  // Only a load reads the text; the editor holds its own copy.
  inputs_.text = std::string();

  // Each reveal token is acted on once, and only when it targets the path now shown.
  if (inputs_.reveal && (!last_reveal_ || inputs_.reveal->token != *last_reveal_) &&
      inputs_.reveal->path == inputs_.path) {
    last_reveal_ = inputs_.reveal->token;
    reveal(inputs_.reveal->utf8_start, inputs_.reveal->utf8_end);
  }
}

void CodeEditor::set_undo_manager(models::UndoManager* manager) {
  // Setting the same manager again keeps its registered steps. A different one first drops this
  // editor's steps from the old manager.
  if (undo_ == manager) return;
  if (undo_) undo_->remove_steps(this);
  undo_ = manager;
}

const CodeEditor::Snapshot& CodeEditor::snapshot() const {
  // The snapshot is rebuilt lazily: contentsChange marks it stale, and every read until the next
  // edit shares one copy.
  if (!snapshot_stale_) return snapshot_;
  snapshot_.units = document()->toRawText();
  // The raw units are decoded in place by the codec that load() used to encode the shown text.
  codec_.decode(units_of(snapshot_.units));
  // text is a view into units, so it stays valid only until the next rebuild replaces units.
  snapshot_.text = std::u16string_view(reinterpret_cast<const char16_t*>(snapshot_.units.constData()),
                                       static_cast<std::size_t>(snapshot_.units.size()));
  const QByteArray utf8 = snapshot_.units.toUtf8();
  snapshot_.utf8.assign(utf8.constData(), static_cast<std::size_t>(utf8.size()));
  // The offset map is built from the UTF-8 copy and converts between its byte offsets and the
  // document's UTF-16 positions, as reveal() and request_completions() need.
  snapshot_.map = core::OffsetMap(snapshot_.utf8);
  snapshot_stale_ = false;
  return snapshot_;
}

const std::string& CodeEditor::text() const { return snapshot().utf8; }
const core::OffsetMap& CodeEditor::offset_map() const { return snapshot().map; }

void CodeEditor::load(const std::string& text, const std::string& path, const tonvel_project::Uuid& token) {
  const bool other_path = path != path_;
  path_ = path;
  token_ = token;
  // Text equal to what the editor already holds leaves the document, its caret and the manager's
  // steps alone. Only the path, the token and the styling are updated.
  if (text != snapshot().utf8) {
    QString shown = qt_text(text);
    // The codec is chosen from the incoming text and encodes that text before it is shown.
    const auto codec = core::EditorTextCodec::for_text(std::u16string_view(
        reinterpret_cast<const char16_t*>(shown.constData()), static_cast<std::size_t>(shown.size())));
    codec.encode(units_of(shown));
    const int location = textCursor().selectionStart();
    // loading_ keeps text_changed and selection_changed from treating the loaded text as an edit
    // or a caret move.
    loading_ = true;
    codec_ = codec;
    setPlainText(shown);
    loading_ = false;
    // The text document's history went with the old text.
    if (undo_) undo_->remove_steps(this);
    QTextCursor caret(document());
    // The caret keeps its old offset, clamped to the new length. A caret at 500 with 120 units of
    // new text lands at 120.
    caret.setPosition(std::min(location, static_cast<int>(shown.size())));
    setTextCursor(caret);
    selection_changed();
  }
  // A saved place is restored only when the path changed, so reloading the same file keeps the
  // view where it was.
  if (other_path && inputs_.place) restore_place(*inputs_.place);
  restyle();
}

void CodeEditor::restore_place(const core::EditorPlace& place) {
  // characterCount() includes the document's final paragraph separator, so the last valid position
  // is one less. For "ab" it is 3, and positions run from 0 to 2.
  const auto clamp = [end = static_cast<std::int64_t>(document()->characterCount() - 1)](std::int64_t at) {
    return static_cast<int>(std::clamp<std::int64_t>(at, 0, end));
  };
  QTextCursor c(document());
  c.setPosition(clamp(place.anchor));
  c.setPosition(clamp(place.caret), QTextCursor::KeepAnchor);
  setTextCursor(c);
  // The caret first: placing it scrolls to it.
  const int line = static_cast<int>(std::clamp<std::int64_t>(place.first_line, 0, document()->blockCount()));
  verticalScrollBar()->setValue(line);
  // The layout may still resize the editor: the line holds until the user
  // moves.
  pending_first_line_ = line;
}

void CodeEditor::report_place() {
  // While a restored first line is pending, scrolls come from the layout and not from the user, so
  // nothing is reported.
  if (loading_ || pending_first_line_ || !inputs_.on_place) return;
  const QTextCursor c = textCursor();
  inputs_.on_place({c.anchor(), c.position(), verticalScrollBar()->value()});
}

const QTextCharFormat& CodeEditor::format_of(const core::TextStyle& style) {
  // Colours resolve for the appearance of the last restyle. restyle() clears the cache when that
  // appearance changes, so cached formats match styled_appearance_.
  const design::Appearance ap = styled_appearance_;
  // The cache key packs the style into bits: kind + 1 in the low bits (0 for none), semibold at
  // bit 5, oblique at bit 6, and underline severity + 1 from bit 7. A semibold style of kind 2
  // gives 3 | 32 = 35.
  const int key = (style.kind ? static_cast<int>(*style.kind) + 1 : 0) | (style.semibold ? 1 << 5 : 0) |
                  (style.oblique ? 1 << 6 : 0) | (style.underline ? (static_cast<int>(*style.underline) + 1) << 7 : 0);
  if (const auto it = formats_.find(key); it != formats_.end()) return it->second;
  // As few properties as the look needs: the editor's font and its text
  // colour (the palette's) stand for the rest, and every property makes the
  // document's comparisons of formats slower.
  QTextCharFormat f;
  if (style.semibold) f.setFontWeight(QFont::DemiBold);
  // Text formats know only upright and italic; the code face slants by
  // obliquing, so comments lean rather than change letterforms.
  if (style.oblique) f.setFontItalic(true);
  if (style.kind) f.setForeground(tonvel_design::widgets::to_qcolor(theme_.color(*style.kind).resolve(ap)));
  if (style.underline) {
    f.setUnderlineStyle(QTextCharFormat::DotLine);
    f.setUnderlineColor(tonvel_design::widgets::to_qcolor(core::severity_color(*style.underline).resolve(ap)));
  }
  return formats_.emplace(key, f).first->second;
}

bool CodeEditor::is_hidden_unit(const QTextBlock& block, int index) const {
  // A carriage return before a line feed is a line ending, not something
  // to draw; a lone one stays visible.
  return block.next().isValid() && index == block.length() - 2 &&
         codec_.is_carriage_return(document()->characterAt(block.position() + index).unicode());
}

void CodeEditor::restyle() {
  // Running now makes any pending delayed restyle unnecessary.
  restyle_timer_.reset();
  const Snapshot& s = snapshot();
  // Without a highlight function the text gets no syntax tokens, and the diagnostics are still
  // styled.
  const std::vector<tonvel_bridge::SyntaxToken> tokens = highlight_ ? highlight_(s.utf8) : std::vector<tonvel_bridge::SyntaxToken>{};
  core::Restyle r = core::restyle(s.text, s.map, tokens, shown_diagnostics_, path_);
  const design::Appearance ap = tonvel_design::widgets::appearance_of(*this);
  if (ap != styled_appearance_) formats_stale_ = true;
  styled_appearance_ = ap;
  // When the formats were dropped, every block must be re-applied, so there is no need to collect
  // the changed ones.
  const bool all = formats_stale_;
  if (formats_stale_) {
    formats_.clear();
    formats_stale_ = false;
    // Text no token covers, and text just typed, is drawn in the theme's
    // text colour.
    QPalette p = palette();
    p.setColor(QPalette::Text, tonvel_design::widgets::to_qcolor(theme_.text_color().resolve(ap)));
    setPalette(p);
  }
  // restyling_ keeps the format changes below from counting as edits.
  restyling_ = true;
  std::size_t line = 0;
  std::vector<QTextBlock> changed;
  for (QTextBlock block = document()->begin(); block.isValid(); block = block.next(), ++line) {
    // Blocks past the restyle's lines get an empty run list, which clears their old styling.
    const std::span<const core::StyleRun> runs = line < r.line_count() ? r.line(line) : std::span<const core::StyleRun>{};
    // A block is queued only when set_runs returns true and not every block is being re-applied
    // anyway.
    if (EngineHighlighter::set_runs(block, runs) && !all) changed.push_back(block);
  }
  // Past about a thousand lines one notice for the whole document is
  // cheaper than one per line.
  constexpr std::size_t kBlockByBlock = 1000;
  if (all || changed.size() > kBlockByBlock) {
    highlighter_->apply_all();
  } else {
    highlighter_->apply(changed);
  }
  restyling_ = false;
  // The marks from the restyle feed the tooltips, and the markers go to the gutter.
  marks_ = std::move(r.marks);
  gutter_->set_markers(std::move(r.markers));
}

void CodeEditor::schedule_restyle() {
  // restyle() resets this handle when it runs. Each call here stores a new handle in its place.
  restyle_timer_ = scheduler_.after(kRestyleDelay, [this] { restyle(); });
}

core::Utf16Range CodeEditor::selection() const {
  const QTextCursor c = textCursor();
  // The range is in UTF-16 positions, start and length, whichever end the caret is at.
  return {c.selectionStart(), c.selectionEnd() - c.selectionStart()};
}

void CodeEditor::reveal(std::int64_t utf8_start, std::int64_t utf8_end) {
  // The reveal scrolls the caret into view itself, so a held first line would fight it.
  pending_first_line_.reset();
  const Snapshot& s = snapshot();
  const std::int64_t length16 = s.map.utf16_count();
  const std::int64_t start16 = s.map.utf16_from_utf8(utf8_start);
  // Byte offsets become UTF-16 positions through the snapshot's map. An end before the start
  // counts as the start, and both are clamped to the text: start 10 with end 4 gives length 0, so
  // nothing flashes.
  const std::int64_t end16 = s.map.utf16_from_utf8(std::max(utf8_end, utf8_start));
  const std::int64_t location = std::min(length16, start16);
  const std::int64_t length = std::min(length16 - location, end16 - start16);
  QTextCursor c(document());
  c.setPosition(static_cast<int>(location));
  c.setPosition(static_cast<int>(location + length), QTextCursor::KeepAnchor);
  setTextCursor(c);
  ensureCursorVisible();
  // The editor takes the focus so the revealed selection is the active one.
  setFocus(Qt::OtherFocusReason);
  if (length > 0) flash(static_cast<int>(location), static_cast<int>(length));
}

void CodeEditor::flash(int position, int length) {
  // The flash is a single extra selection, so it replaces any earlier flash. Its timer clears it
  // after kFlashSeconds.
  QTextEdit::ExtraSelection lit;
  lit.cursor = QTextCursor(document());
  lit.cursor.setPosition(position);
  lit.cursor.setPosition(position + length, QTextCursor::KeepAnchor);
  design::Rgba accent = design::color(design::ColorToken::accent, tonvel_design::widgets::appearance_of(*this));
  // The range is tinted with the accent at 35% opacity.
  lit.format.setBackground(tonvel_design::widgets::to_qcolor(design::with_opacity(accent, 0.35)));
  setExtraSelections({lit});
  flash_timer_ = scheduler_.after(kFlashSeconds, [this] {
    flash_timer_.reset();
    setExtraSelections({});
  });
}

void CodeEditor::text_changed() {
  // Loads and restyles return early. A user's edit reports the new UTF-8 text, schedules a delayed
  // restyle and narrows an open completion list.
  if (loading_ || restyling_) return;
  if (inputs_.on_change) inputs_.on_change(snapshot().utf8);
  schedule_restyle();
  gutter_->update();
  refilter_completions();
}

void CodeEditor::report_caret() {
  // Clearing the last report makes the next check differ, so the caret is reported even when it
  // has not moved.
  reported_ = {};
  selection_changed();
}

void CodeEditor::selection_changed() {
  // snapping_ stops the setTextCursor below from re-entering this handler.
  if (loading_ || snapping_) return;
  // The caret never rests between a carriage return and its line feed:
  // typing there would split the line ending.
  QTextCursor c = textCursor();
  const QTextBlock block = c.block();
  const int at = c.position();
  // A caret at a block's end, just after a carriage return, with another block following, moves
  // back one. In a block "ab\r" starting at 0, position 3 becomes 2, keeping the anchor when there
  // is a selection.
  if (at > block.position() && at == block.position() + block.length() - 1 && block.next().isValid() &&
      codec_.is_carriage_return(document()->characterAt(at - 1).unicode())) {
    snapping_ = true;
    c.setPosition(at - 1, c.hasSelection() ? QTextCursor::KeepAnchor : QTextCursor::MoveAnchor);
    setTextCursor(c);
    snapping_ = false;
  }

  // edit_serial_ is part of the report key, so an edit that leaves the caret at the same offset
  // still produces a report.
  const ReportedCaret now{c.anchor(), c.position(), edit_serial_};
  if (now == reported_) return;
  reported_ = now;
  report_place();
  const Snapshot& s = snapshot();
  // The line, column and offset come from the selection's start.
  const core::CaretReport report = core::caret_report(s.text, s.map, c.selectionStart());
  if (inputs_.on_cursor) inputs_.on_cursor(report.line, report.column, report.offset);
  gutter_->set_current_line(report.line);
  // When core::matching_open_bracket finds an opening bracket for the selection, that one
  // character flashes.
  if (const auto open = core::matching_open_bracket(s.text, selection())) flash(static_cast<int>(*open), 1);
}

std::vector<core::GutterLine> CodeEditor::visible_lines(int gutter_height) const {
  std::vector<core::GutterLine> lines;
  // The gutter spans the contents rect, while block geometry is in viewport terms. top is the
  // viewport's offset inside that rect, so y lands in gutter coordinates.
  const int top = viewport()->geometry().top() - contentsRect().top();
  const QPointF offset = contentOffset();
  for (QTextBlock block = firstVisibleBlock(); block.isValid(); block = block.next()) {
    const QRectF box = blockBoundingGeometry(block).translated(offset);
    const double y = box.top() + top;
    // Blocks run top down, so the first one starting below the gutter ends the walk. Hidden blocks
    // are skipped, and line numbers are 1-based.
    if (y > gutter_height) break;
    if (!block.isVisible()) continue;
    const QTextLayout* layout = block.layout();
    // The height is that of the block's first layout line, or its whole box when it has no
    // laid-out line.
    const double height = layout != nullptr && layout->lineCount() > 0 ? layout->lineAt(0).height() : box.height();
    lines.push_back({block.blockNumber() + 1, y, height});
  }
  return lines;
}

void CodeEditor::apply_font() {
  setFont(tonvel_design::widgets::to_qfont(design::fonts::code(font_size_)));
  // A tab stop is kIndentWidth spaces of the code font wide.
  setTabStopDistance(QFontMetricsF(font()).horizontalAdvance(QLatin1Char(' ')) * core::kIndentWidth);
}

void CodeEditor::place_gutter() {
  const QRect r = contentsRect();
  // The gutter fills the left viewport margin set in the constructor: kGutterWidth wide and as
  // tall as the contents.
  gutter_->setGeometry(r.left(), r.top(), static_cast<int>(core::kGutterWidth), r.height());
}

void CodeEditor::showEvent(QShowEvent* event) {
  QPlainTextEdit::showEvent(event);
  // A first line set before the widget was shown may not have held, since the scroll range depends
  // on the layout, so it is set again here.
  if (pending_first_line_) verticalScrollBar()->setValue(*pending_first_line_);
}

void CodeEditor::resizeEvent(QResizeEvent* event) {
  QPlainTextEdit::resizeEvent(event);
  // A resize changes the scroll range, so a held first line is set again.
  if (pending_first_line_) verticalScrollBar()->setValue(*pending_first_line_);
  place_gutter();
  // An open find field is opened again so it takes its place in the new size.
  if (find_->isVisible()) find_->open();
}

void CodeEditor::changeEvent(QEvent* event) {
  QPlainTextEdit::changeEvent(event);
  // A switch between light and dark recolours the text.
  if (event->type() == QEvent::PaletteChange && tonvel_design::widgets::appearance_of(*this) != styled_appearance_) {
    restyle();
    gutter_->update();
  }
}

}  // namespace tonvel_ui::views
