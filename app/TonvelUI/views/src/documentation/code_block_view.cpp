/*
 * Shows one documentation code block: a read-only, unwrapped listing whose height is fixed to its
 * laid-out text. When the block's info string parses as a tag, the block also gets a
 * Run/Listen/Open bar, a waveform strip with a playhead, and a result panel. The buttons pass the
 * block's index, tag and text to the shared DocRunner. The runner's change signals call refresh,
 * which reads the runner's per-index maps (results, rendered audio, render info, busy set, playing
 * index) and rebuilds the strip and result panel from them. Colours are resolved when things are
 * built, so a palette change rebuilds the listing and refreshes tagged blocks.
 */
#include "tonvel_ui/views/documentation/code_block_view.hpp"

#include <QCoreApplication>
#include <QEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QPainterPath>
#include <QProgressBar>
#include <QTextBrowser>
#include <QTextCursor>
#include <QToolButton>
#include <QVBoxLayout>
#include <algorithm>
#include <cmath>

#include "tonvel_bridge/library.hpp"
#include "tonvel_design/core/tokens.hpp"
#include "tonvel_design/widgets/accessible_role.hpp"
#include "tonvel_design/widgets/paint.hpp"
#include "tonvel_design/widgets/symbol_icon.hpp"
#include "tonvel_ui/core/code/syntax_theme.hpp"
#include "tonvel_ui/core/documentation/code_text.hpp"
#include "tonvel_ui/models/manual/doc_runner.hpp"
#include "tonvel_ui/views/design_names.hpp"
#include "tonvel_ui/views/lab_text.hpp"
#include "tonvel_ui/views/qt_text.hpp"
#include "tonvel_ui/views/waveform_view.hpp"

namespace tonvel_ui::views {

namespace {

// Every string of this view is translated under the one "CodeBlockView" context.
QString code_tr(const char* text) { return QCoreApplication::translate("CodeBlockView", text); }

}  // namespace

// The code, at its own width (no wrapping), scrolled sideways without bars.
class DocCodeListing final : public QTextBrowser {
 public:
  explicit DocCodeListing(QWidget* parent) : QTextBrowser(parent) {
    setReadOnly(true);
    setOpenLinks(false);
    setFrameShape(QFrame::NoFrame);
    setLineWrapMode(QTextEdit::NoWrap);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setTextInteractionFlags(Qt::TextSelectableByMouse | Qt::TextSelectableByKeyboard);
    // Read, not tabbed to: Tab goes on to the example's buttons. A click
    // still focuses the code, to select and copy from it.
    setFocusPolicy(Qt::ClickFocus);
    // Widens with its column, but its height stays fixed; fit() is what sets that height.
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    QPalette clear = palette();
    clear.setColor(QPalette::Base, Qt::transparent);
    setPalette(clear);
    // This margin is part of document()->size(), so the height that fit() takes includes it above
    // and below.
    document()->setDocumentMargin(12);
  }
  // Rounds the laid-out document height up and fixes the widget to it. With both scroll bars off,
  // a smaller height would clip the last line, so this must run after every text change, as
  // build_code does.
  void fit() { setFixedHeight(static_cast<int>(std::ceil(document()->size().height()))); }
};

namespace {

// Room left around the listing for the block's outline, and below the
// waveform strip.
constexpr int kCodeBlockOutline = 1;
constexpr int kWaveStripBottom = 6;

// The line over the waveform while the block plays, at the runner's progress.
class CodePlayhead final : public QWidget {
 public:
  CodePlayhead(models::DocRunner& runner, int index, QWidget* parent)
      : QWidget(parent), runner_(runner), index_(index) {
    // Clicks fall through to the waveform underneath.
    setAttribute(Qt::WA_TransparentForMouseEvents);
  }

 protected:
  void paintEvent(QPaintEvent*) override {
    // Only the block whose index the runner is playing draws a line; every other block's playhead
    // stays blank.
    if (runner_.playing() != index_) return;
    QPainter p(this);
    // Progress is clamped to 0..1, then scaled by the width: at 0.25 on a 400 px waveform, the 1.5
    // px line starts at x = 100.
    const double x = width() * std::clamp(runner_.playback_progress(), 0.0, 1.0);
    p.fillRect(QRectF(x, 0, 1.5, height()), tw::token_color(td::ColorToken::bloom, *this));
  }

 private:
  models::DocRunner& runner_;
  int index_;
};

// The symbol name is kept as the "docsSymbol" property, so refresh can redraw the icon in the
// current text colour without knowing which button it is.
QToolButton* code_button(const QString& text, std::string_view symbol, const QString& help, QWidget* parent) {
  auto* b = new QToolButton(parent);
  b->setText(text);
  b->setToolTip(help);
  b->setAccessibleName(text);
  b->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
  b->setAutoRaise(true);
  b->setIconSize(QSize(12, 12));
  b->setIcon(tw::symbol_icon(symbol, tw::token_color(td::ColorToken::text, *parent)));
  b->setProperty("docsSymbol", qt_text(symbol));
  return b;
}

}  // namespace

// Caption shown at the right end of the button bar. Module, error and warning tags append the
// tag's value; an unlisted kind falls through to an empty string.
QString CodeBlockView::label(const core::DocCodeTag& tag) {
  using Kind = core::DocCodeTag::Kind;
  switch (tag.kind) {
    case Kind::program: return code_tr("Complete program");
    case Kind::track_fragment: return code_tr("Fragment of a track");
    case Kind::composition_fragment: return code_tr("Fragment of a composition");
    case Kind::module: return code_tr("Module %1").arg(qt_text(tag.value));
    case Kind::expected_error: return code_tr("Fails with %1").arg(qt_text(tag.value));
    case Kind::expected_warning: return code_tr("Warns with %1").arg(qt_text(tag.value));
  }
  return {};
}

// The listing is built first. An untagged block stops there; a tagged one adds the divider, the
// bar and the strip, connects to the runner, and refreshes once so state the runner already holds
// is shown.
CodeBlockView::CodeBlockView(int index, const std::string& info, const std::string& text, double size,
                             models::DocRunner& runner, std::string title, std::filesystem::path open_folder,
                             QWidget* parent)
    : QFrame(parent),
      index_(index),
      text_(text),
      size_(size),
      runner_(runner),
      title_(std::move(title)),
      open_folder_(std::move(open_folder)),
      tag_(core::DocCodeTag::parse(info)) {
  // tag_ is empty when the info string does not parse as a tag. Such a block is a plain text
  // listing with no controls.
  setAccessibleName(tag_ ? code_tr("Tonvel example") : code_tr("Text listing"));
  tw::present_in_role(*this, QAccessible::Grouping);
  column_ = new QVBoxLayout(this);
  column_->setContentsMargins(kCodeBlockOutline, kCodeBlockOutline, kCodeBlockOutline, kCodeBlockOutline);
  column_->setSpacing(0);
  code_ = new DocCodeListing(this);
  column_->addWidget(code_);
  build_code();
  // From here on, the members run_, listen_, open_, busy_, strip_, waveform_, playhead_ and
  // render_info_ exist only for tagged blocks; changeEvent and paintEvent check tag_ before
  // relying on them.
  if (!tag_) return;

  auto* divider = new QFrame(this);
  divider->setObjectName(QStringLiteral("docs-code-divider"));
  // The divider paints nothing itself; paintEvent finds it by this object name and fills its
  // geometry with the hairline colour.
  divider->setFixedHeight(1);
  tw::present_in_role(*divider, QAccessible::Separator);
  column_->addWidget(divider);

  auto* bar = new QWidget(this);
  bar->setFixedHeight(30);
  auto* row = new QHBoxLayout(bar);
  row->setContentsMargins(tw::to_margins(td::metrics::inset, 0));
  row->setSpacing(tw::to_px(td::metrics::gap));
  run_ = code_button(code_tr("Run"), "hammer", code_tr("Compile this example and show the result"), bar);
  listen_ = code_button(code_tr("Listen"), "play.fill", code_tr("Render this example and play it at the monitor level"),
                        bar);
  open_ = code_button(code_tr("Open"), "arrow.up.forward.square",
                      code_tr("Write this example as a new file in \u201cOpened Examples\u201d and open it as a document"),
                      bar);
  // Listen is offered only for tags that report themselves playable.
  listen_->setVisible(tag_->is_playable());
  auto* busy = new QProgressBar(bar);
  // A range of 0..0 turns the bar into an indeterminate busy indicator.
  busy->setRange(0, 0);
  busy->setTextVisible(false);
  busy->setFixedSize(28, 6);
  busy_ = busy;
  row->addWidget(run_);
  row->addWidget(listen_);
  row->addWidget(open_);
  row->addWidget(busy_);
  row->addStretch(1);
  row->addWidget(new TokenLabel(label(*tag_), td::fonts::caption, td::ColorToken::textTertiary, bar));
  column_->addWidget(bar);

  strip_ = new QWidget(this);
  auto* strip = new QVBoxLayout(strip_);
  strip->setContentsMargins(tw::to_px(td::metrics::inset), 0, tw::to_px(td::metrics::inset), kWaveStripBottom);
  strip->setSpacing(0);
  waveform_ = new WaveformView(strip_);
  waveform_->setFixedHeight(44);
  waveform_->set_color(td::dynamic_color(td::ColorToken::accent));
  // The playhead is a child of the waveform and is sized to it in refresh_strip.
  playhead_ = new CodePlayhead(runner_, index_, waveform_);
  strip->addWidget(waveform_);
  render_info_ = new TokenLabel({}, td::fonts::value, td::ColorToken::textSecondary, strip_);
  strip->addWidget(render_info_);
  column_->addWidget(strip_);

  connect(run_, &QToolButton::clicked, this, [this] { runner_.run(index_, *tag_, text_); });
  connect(listen_, &QToolButton::clicked, this, [this] { runner_.listen(index_, *tag_, text_); });
  connect(open_, &QToolButton::clicked, this, [this] { runner_.open(*tag_, text_, title_, open_folder_); });
  // Any of these signals may change one of the per-index maps this view reads, so each triggers a
  // full refresh.
  for (auto signal : {&models::DocRunner::resultsChanged, &models::DocRunner::renderedChanged,
                      &models::DocRunner::renderInfoChanged, &models::DocRunner::busyChanged,
                      &models::DocRunner::playingChanged}) {
    connect(&runner_, signal, this, &CodeBlockView::refresh);
  }
  // Progress ticks only repaint the playhead, and only in the block being played, rather than
  // rebuilding the whole block on each tick.
  connect(&runner_, &models::DocRunner::playbackProgressChanged, this, [this] {
    if (runner_.playing() == index_) playhead_->update();
  });
  refresh();
}

// Refills the listing from text_. A tagged block takes its base colour from the theme, then
// recolours each highlighted range over it; an untagged block is one uniform run of text.
void CodeBlockView::build_code() {
  QTextDocument* doc = code_->document();
  doc->clear();
  QTextCharFormat base;
  base.setFont(tw::to_qfont(td::fonts::code(size_)));
  const td::Appearance ap = tw::appearance_of(*this);
  const QString text = qt_text(text_);
  QTextCursor cursor(doc);
  if (!tag_) {
    // A listing is plain: the default text colour, no highlighting.
    base.setForeground(tw::to_qcolor(td::color(td::ColorToken::text, ap)));
    cursor.insertText(text, base);
    code_->fit();
    return;
  }
  const core::SyntaxTheme& theme = core::SyntaxTheme::aurora();
  base.setForeground(tw::to_qcolor(theme.text_color().resolve(ap)));
  cursor.insertText(text, base);
  for (const core::CodeTextRange& r : core::code_text_ranges(text_, tonvel_bridge::TonvelLibrary::highlight(text_))) {
    // A range that ends past the string is skipped, so the cursor is never set beyond the
    // document. For example, on 10 characters, a range at 8 with length 5 ends at 13 and is
    // dropped.
    if (r.range.location + r.range.length > text.size()) continue;
    cursor.setPosition(static_cast<int>(r.range.location));
    cursor.setPosition(static_cast<int>(r.range.location + r.range.length), QTextCursor::KeepAnchor);
    QTextCharFormat f;
    f.setForeground(tw::to_qcolor(theme.color(r.kind).resolve(ap)));
    if (r.semibold) f.setFontWeight(QFont::DemiBold);
    // Merging keeps the base font and size, and changes only the colour and, where asked, the
    // weight.
    cursor.mergeCharFormat(f);
  }
  code_->fit();
}

// Icons are redrawn in the current text colour, since this also runs after a palette change.
// Listen becomes Stop while this index plays, and the busy bar shows while the runner's busy set
// holds the index.
void CodeBlockView::refresh() {
  for (QToolButton* b : {run_, open_}) {
    b->setIcon(tw::symbol_icon(b->property("docsSymbol").toString().toStdString(),
                               tw::token_color(td::ColorToken::text, *this)));
  }
  const bool playing = runner_.playing() == index_;
  listen_->setText(playing ? code_tr("Stop") : code_tr("Listen"));
  listen_->setAccessibleName(listen_->text());
  const char* symbol = playing ? "stop.fill" : "play.fill";
  listen_->setIcon(tw::symbol_icon(symbol, tw::token_color(td::ColorToken::text, *this)));
  // Keeps the property in step with the symbol now shown, like the other buttons.
  listen_->setProperty("docsSymbol", QString::fromLatin1(symbol));
  busy_->setVisible(runner_.busy().contains(index_));
  refresh_strip();
  refresh_result();
}

void CodeBlockView::refresh_strip() {
  const auto rendered = runner_.rendered().find(index_);
  // The strip shows only once the runner holds rendered audio for this index. The playhead is
  // resized to the waveform each time, so it keeps its size.
  strip_->setVisible(rendered != runner_.rendered().end());
  if (rendered != runner_.rendered().end()) {
    waveform_->set_audio(rendered->second, 0, std::nullopt, false);
    playhead_->setGeometry(waveform_->rect());
    playhead_->update();
  }
  const auto info = runner_.render_info().find(index_);
  // The render info label is hidden until the runner has info for this index.
  render_info_->setVisible(info != runner_.render_info().end());
  if (info != runner_.render_info().end()) render_info_->set_full_text(qt_text(info->second));
}

// The result panel is thrown away and rebuilt on every refresh; with no result for this index, no
// panel remains.
void CodeBlockView::refresh_result() {
  delete result_;
  result_ = nullptr;
  const auto found = runner_.results().find(index_);
  if (found == runner_.results().end()) return;
  const core::DocRunResult& r = found->second;
  result_ = new QWidget(this);
  result_->setObjectName(QStringLiteral("docs-run-result"));
  auto* col = new QVBoxLayout(result_);
  const int inset = tw::to_px(td::metrics::inset);
  col->setContentsMargins(inset, 0, inset, tw::to_px(td::metrics::gap));
  col->setSpacing(tw::to_px(td::metrics::gapSmall));
  // A run counts as good when it succeeded, or when it failed as documented, such as a block
  // tagged to fail with a given error.
  const bool good = r.ok || r.as_documented;
  auto* head = new QWidget(result_);
  auto* head_row = new QHBoxLayout(head);
  head_row->setContentsMargins(0, 0, 0, 0);
  head_row->setSpacing(6);
  auto* symbol = new QLabel(head);
  const char* symbol_name = good ? "checkmark.circle.fill" : "xmark.octagon.fill";
  const td::ColorToken symbol_color = good ? td::ColorToken::ok : td::ColorToken::danger;
  symbol->setPixmap(tw::symbol_icon(symbol_name, tw::token_color(symbol_color, *this)).pixmap(12, 12));
  symbol->setObjectName(QStringLiteral("docs-run-symbol"));
  symbol->setProperty("docsSymbol", QString::fromLatin1(symbol_name));
  head_row->addWidget(symbol);
  auto* summary = new TokenLabel(qt_text(r.summary), td::fonts::body, td::ColorToken::text, head);
  summary->setWordWrap(true);
  head_row->addWidget(summary, 1);
  col->addWidget(head);
  for (const auto& d : r.diagnostics) {
    // "error[CODE] line N: message", as plain text.
    const std::string line = std::string(tonvel_bridge::severity_text(d.severity)) + "[" + d.code + "] line " +
                             std::to_string(d.line) + ": " + d.message;
    // Error diagnostics use the danger colour; every other severity uses the warning colour.
    const td::ColorToken color =
        d.severity == tonvel_bridge::DiagnosticSeverity::Error ? td::ColorToken::danger : td::ColorToken::warning;
    auto* text = new TokenLabel(qt_text(line), td::fonts::code(11), color, result_);
    text->setWordWrap(true);
    col->addWidget(text);
    // A suggestion, if present, goes in a smaller line under its diagnostic.
    if (d.suggestion) {
      auto* hint = new TokenLabel(qt_text(*d.suggestion), td::fonts::detail, td::ColorToken::textSecondary, result_);
      hint->setWordWrap(true);
      col->addWidget(hint);
    }
  }
  // One element for assistive technologies: the summary, then each line.
  result_->setAccessibleName(summary->full_text());
  // Added last in the column, so the result sits below the bar and strip.
  column_->addWidget(result_);
  result_->show();
}

void CodeBlockView::paintEvent(QPaintEvent*) {
  QPainter p(this);
  p.setRenderHint(QPainter::Antialiasing);
  const td::Appearance ap = tw::appearance_of(*this);
  QPainterPath shape;
  // The outline is inset half a pixel so its 1 px stroke lies on pixel centres and is not cut at
  // the widget's edge.
  shape.addRoundedRect(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5), 8, 8);
  QColor well = tw::to_qcolor(td::color(td::ColorToken::well, ap));
  // The well colour is drawn at 55% of its own alpha, so the page shows through the block.
  well.setAlphaF(0.55f * well.alphaF());
  p.fillPath(shape, well);
  const QColor hairline = tw::to_qcolor(td::color(td::ColorToken::hairline, ap));
  if (tag_) {
    const QWidget* divider = findChild<QWidget*>(QStringLiteral("docs-code-divider"));
    if (divider) p.fillRect(divider->geometry(), hairline);
  }
  p.setPen(QPen(hairline, 1));
  p.drawPath(shape);
}

void CodeBlockView::changeEvent(QEvent* event) {
  QFrame::changeEvent(event);
  // Colours are baked into the document and icons when they are built, so a palette change has to
  // build them again.
  if (event->type() == QEvent::PaletteChange) {
    build_code();
    if (tag_) refresh();
  }
}

}  // namespace tonvel_ui::views
