#include "tonvel_ui/views/documentation/doc_text_block.hpp"

#include <QAccessible>
#include <QAccessibleWidget>
#include <QEvent>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>
#include <algorithm>
#include <cmath>
#include <memory>
#include <mutex>

#include "tonvel_design/widgets/paint.hpp"
#include "tonvel_ui/views/design_names.hpp"
#include "tonvel_ui/views/qt_text.hpp"

namespace tonvel_ui::views {

namespace {

// A heading's text: read as a heading, with its level (1, 2, or 3 for every
// deeper one) in its description.
class DocHeadingAccessible final : public QAccessibleWidget {
 public:
  explicit DocHeadingAccessible(DocTextBlock* w) : QAccessibleWidget(w, QAccessible::Heading) {}
  QString text(QAccessible::Text t) const override {
    auto* block = static_cast<DocTextBlock*>(widget());
    if (t == QAccessible::Name) return block->toPlainText();
    if (t == QAccessible::Description) return QStringLiteral("level %1").arg(block->heading_level().value_or(1));
    return QAccessibleWidget::text(t);
  }
};

QAccessibleInterface* doc_heading_accessible(const QString&, QObject* object) {
  auto* block = qobject_cast<DocTextBlock*>(object);
  if (block && block->heading_level()) return new DocHeadingAccessible(block);
  return nullptr;
}

}  // namespace

DocTextBlock::DocTextBlock(std::vector<core::InlinePiece> pieces, double line_spacing, QWidget* parent)
    : QTextBrowser(parent), pieces_(std::move(pieces)), line_spacing_(line_spacing) {
  // The text is built once, below, not at each setting on the way.
  building_ = true;
  setReadOnly(true);
  setOpenLinks(false);
  setOpenExternalLinks(false);
  setFrameShape(QFrame::NoFrame);
  setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  setTextInteractionFlags(Qt::TextSelectableByMouse | Qt::LinksAccessibleByMouse | Qt::LinksAccessibleByKeyboard);
  // Text is read, not tabbed to: Tab stops only at a text's links. A click
  // still focuses the text, to copy from it.
  const bool linked = std::any_of(pieces_.begin(), pieces_.end(), [](const auto& p) { return p.link.has_value(); });
  setFocusPolicy(linked ? Qt::StrongFocus : Qt::ClickFocus);
  // As tall as the text at the width it is given.
  QSizePolicy policy(QSizePolicy::Preferred, QSizePolicy::Preferred);
  policy.setHeightForWidth(true);
  setSizePolicy(policy);
  viewport()->setAutoFillBackground(false);
  setAutoFillBackground(false);
  // The page's background shows through.
  QPalette clear = palette();
  clear.setColor(QPalette::Base, Qt::transparent);
  setPalette(clear);
  document()->setDocumentMargin(0);
  connect(this, &QTextBrowser::anchorClicked, this, [this](const QUrl& url) {
    // The address exactly as it was written into the text.
    emit linkActivated(url.toString(QUrl::FullyEncoded));
  });
  rebuild();
}

void DocTextBlock::set_base_color(td::ColorToken token) {
  base_ = token;
  rebuild();
}

void DocTextBlock::set_heading_level(int level) {
  static std::once_flag once;
  std::call_once(once, [] { QAccessible::installFactory(doc_heading_accessible); });
  heading_level_ = level;
  // An interface made while the text was built does not know it is a
  // heading: drop it, so the next one asked for is.
  if (QAccessibleInterface* made = QAccessible::queryAccessibleInterface(this)) {
    QAccessible::deleteAccessibleInterface(QAccessible::uniqueId(made));
  }
}

void DocTextBlock::set_max_text_width(int width) {
  max_width_ = width;
  updateGeometry();
}

void DocTextBlock::rebuild() {
  building_ = true;
  const td::Appearance ap = tw::appearance_of(*this);
  QTextDocument* doc = document();
  doc->clear();
  QTextCursor cursor(doc);
  QTextBlockFormat block;
  if (line_spacing_ > 0) block.setLineHeight(line_spacing_, QTextBlockFormat::LineDistanceHeight);
  cursor.setBlockFormat(block);
  for (const core::InlinePiece& piece : pieces_) {
    QTextCharFormat format;
    format.setFont(tw::to_qfont(piece.font));
    const td::ColorToken token = piece.color == td::ColorToken::text ? base_ : piece.color;
    format.setForeground(tw::to_qcolor(td::color(token, ap)));
    if (piece.link) {
      format.setAnchor(true);
      format.setAnchorHref(qt_text(*piece.link));
      format.setFontUnderline(true);
    }
    cursor.insertText(qt_text(piece.text), format);
  }
  natural_width_ = natural_text_width();
  cached_width_ = -1;
  building_ = false;
  updateGeometry();
}

std::unique_ptr<QTextDocument> DocTextBlock::measured_copy(qreal width) const {
  // The editor holds its document to the width it last laid it out at,
  // whatever width is asked of the document itself, so text measured there
  // would read as wide, and as tall, as the widget happened to be: measure a
  // copy.
  std::unique_ptr<QTextDocument> probe(document()->clone());
  probe->setDocumentMargin(document()->documentMargin());
  probe->setTextWidth(width);
  return probe;
}

int DocTextBlock::natural_text_width() const { return static_cast<int>(std::ceil(measured_copy(-1)->idealWidth())); }

int DocTextBlock::heightForWidth(int width) const {
  // Layouts ask again and again for the same widths; each answer costs a
  // layout of the text.
  if (width == cached_width_) return cached_height_;
  cached_height_ = static_cast<int>(std::ceil(measured_copy(width)->size().height()));
  cached_width_ = width;
  return cached_height_;
}

QSize DocTextBlock::sizeHint() const {
  const int w = std::min(natural_width_, max_width_);
  return {w, heightForWidth(w)};
}

QSize DocTextBlock::minimumSizeHint() const { return {0, 0}; }

void DocTextBlock::changeEvent(QEvent* event) {
  if (event->type() == QEvent::PaletteChange && !building_) rebuild();
  QTextBrowser::changeEvent(event);
}

}  // namespace tonvel_ui::views
