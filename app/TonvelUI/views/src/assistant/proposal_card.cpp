/*
 * Builds the card for one proposed source patch. The card shows the file name with a state badge,
 * the summary, the first compile error, line counts with a shrink warning, and a read-only
 * coloured diff. Accept and Reject buttons appear only while the proposal is pending, and they
 * call the agent with the proposal's id. The diff rows are computed once in the constructor.
 * fill_diff() rebuilds the diff document from them, and it runs again on palette changes because
 * the colours are fixed into the text formats when the rows are written. paintEvent draws the
 * card's rounded well background.
 */
#include "tonvel_ui/views/assistant/proposal_card.hpp"

#include <QEvent>
#include <QHBoxLayout>
#include <QKeySequence>
#include <QPainter>
#include <QPainterPath>
#include <QCoreApplication>
#include <QPushButton>
#include <QScrollBar>
#include <QTextBlock>
#include <QTextEdit>
#include <QVBoxLayout>
#include <cmath>

#include "tonvel_design/core/tokens.hpp"
#include "tonvel_design/widgets/paint.hpp"
#include "tonvel_design/widgets/symbol_icon.hpp"
#include "tonvel_ui/models/assistant/assistant_agent.hpp"
#include "tonvel_ui/views/design_names.hpp"
#include "tonvel_ui/views/lab_text.hpp"
#include "tonvel_ui/views/qt_text.hpp"

namespace tonvel_ui::views {

namespace {

using State = core::PatchProposal::State;

// Translation context shared by the card's strings.
QString card_tr(const char* text) { return QCoreApplication::translate("ProposalCard", text); }

// A symbol and a text in one colour, as the card's small labels are.
QWidget* card_label(const char* symbol, const QString& text, const td::FontSpec& font, td::ColorToken color,
                    QWidget* parent) {
  // The icon is coloured against parent's appearance, so parent is dereferenced and must not be
  // null.
  auto* box = new QWidget(parent);
  auto* row = new QHBoxLayout(box);
  row->setContentsMargins(0, 0, 0, 0);
  row->setSpacing(tw::to_px(td::metrics::gapSmall));
  auto* icon = new QLabel(box);
  icon->setPixmap(tw::symbol_icon(symbol, tw::token_color(color, *parent))
                      .pixmap(static_cast<int>(font.size + 2)));
  // Top-aligned so that the icon stays beside the first line when the label wraps.
  row->addWidget(icon, 0, Qt::AlignTop);
  auto* label = new TokenLabel(text, font, color, box);
  label->setWordWrap(true);
  row->addWidget(label, 1);
  box->setAccessibleName(text);
  return box;
}

}  // namespace

ProposalCard::ProposalCard(const core::PatchProposal& proposal, const std::vector<core::DiffLine>& lines,
                           const core::ShownSourceNames& names, models::AssistantAgent& agent, QWidget* parent)
    : QFrame(parent), rows_(core::proposal_diff_rows(lines)) {
  const QString path = qt_text(names.shown_path(proposal.path));
  setAccessibleName(card_tr("Proposal for ") + path + QStringLiteral(": ") + qt_text(proposal.summary));
  auto* column = new QVBoxLayout(this);
  column->setContentsMargins(tw::to_margins(td::metrics::gap));
  column->setSpacing(6);

  auto* header = new QHBoxLayout;
  header->setSpacing(6);
  const QString name = qt_text(names.shown_name(proposal.path));
  header->addWidget(
      new TokenLabel(name, td::fonts::weighted(td::fonts::body, td::FontWeight::semibold), td::ColorToken::text, this));
  header->addStretch(1);
  // A pending proposal shows no badge; it gets the Accept and Reject buttons below instead.
  if (proposal.state == State::Accepted) {
    header->addWidget(card_label("checkmark.circle.fill", card_tr("Accepted"), td::fonts::caption,
                                 td::ColorToken::ok, this));
  } else if (proposal.state == State::Rejected) {
    header->addWidget(card_label("xmark.circle", card_tr("Not applied"), td::fonts::caption,
                                 td::ColorToken::textTertiary, this));
  } else if (proposal.state == State::Undone) {
    header->addWidget(card_label("arrow.uturn.backward", card_tr("Undone"), td::fonts::caption,
                                 td::ColorToken::textSecondary, this));
  }
  column->addLayout(header);

  auto* summary = new TokenLabel(qt_text(proposal.summary), td::fonts::detail, td::ColorToken::textSecondary, this);
  summary->setWordWrap(true);
  column->addWidget(summary);
  // Only the first compile error is shown.
  if (!proposal.errors.empty()) {
    column->addWidget(card_label("exclamationmark.triangle.fill",
                                 card_tr("Does not compile: ") + qt_text(proposal.errors.front()),
                                 td::fonts::detail, td::ColorToken::danger, this));
  }
  const core::LineCounts counts = core::line_counts(proposal.old_text, proposal.new_text);
  column->addWidget(new TokenLabel(qt_text(counts.text()), td::fonts::caption, td::ColorToken::textSecondary, this));
  if (counts.shrinks()) {
    column->addWidget(card_label("exclamationmark.triangle.fill", card_tr(core::kShrinkWarning.data()),
                                 td::fonts::detail, td::ColorToken::warning, this));
  }

  diff_ = new QTextEdit(this);
  diff_->setObjectName(QStringLiteral("proposal-diff"));
  diff_->setReadOnly(true);
  diff_->setTextInteractionFlags(Qt::TextSelectableByMouse | Qt::TextSelectableByKeyboard);
  diff_->setFrameShape(QFrame::NoFrame);
  diff_->setLineWrapMode(QTextEdit::NoWrap);
  // No vertical scrolling: fill_diff() fixes the height to the whole document.
  diff_->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  diff_->setHorizontalScrollBarPolicy(Qt::ScrollBarAsNeeded);
  diff_->document()->setDocumentMargin(0);
  diff_->setAccessibleName(card_tr("Changes"));
  column->addWidget(diff_);
  // fill_diff() must come after diff_ exists and is configured, because it writes into diff_'s
  // document.
  fill_diff();

  if (proposal.state == State::Pending) {
    auto* buttons = new QHBoxLayout;
    accept_ = new QPushButton(card_tr("Accept"), this);
    accept_->setToolTip(card_tr("Applies the change to the source. It can be undone with %1.")
                            .arg(QKeySequence(QKeySequence::Undo).toString(QKeySequence::NativeText)));
    reject_ = new QPushButton(card_tr("Reject"), this);
    for (QPushButton* b : {accept_, reject_}) {
      b->setFont(tw::to_qfont(td::fonts::detail));
      buttons->addWidget(b);
    }
    buttons->addStretch(1);
    column->addLayout(buttons);
    // The lambdas hold the id by value and a raw pointer to the agent, so the agent must outlive
    // the card.
    const tonvel_project::Uuid id = proposal.id;
    models::AssistantAgent* owner = &agent;
    connect(accept_, &QPushButton::clicked, this, [owner, id] { owner->accept(id); });
    connect(reject_, &QPushButton::clicked, this, [owner, id] { owner->reject(id); });
  }
}

void ProposalCard::fill_diff() {
  const td::Appearance ap = tw::appearance_of(*this);
  QTextDocument* doc = diff_->document();
  // Clearing first keeps a rebuild after a palette change from appending a second copy of the
  // rows.
  doc->clear();
  QTextCursor cursor(doc);
  const QFont mono = tw::to_qfont(td::fonts::code(10.5));
  bool first = true;
  for (const core::DiffRow& row : rows_) {
    QTextBlockFormat block;
    QTextCharFormat chars;
    chars.setFont(mono);
    td::ColorToken token = td::ColorToken::textTertiary;
    // Unchanged rows keep the tertiary text colour and no background. Removed rows get danger and
    // added rows get ok, each with an 8% tint of the same colour behind the block.
    if (row.kind != core::DiffLine::Kind::Same) {
      token = row.kind == core::DiffLine::Kind::Removed ? td::ColorToken::danger : td::ColorToken::ok;
      QColor tint = tw::to_qcolor(td::color(token, ap));
      tint.setAlphaF(0.08f);
      block.setBackground(tint);
    }
    chars.setForeground(tw::to_qcolor(td::color(token, ap)));
    // A cleared document already holds one empty block, so the first row takes that block's format
    // instead of inserting a new one; otherwise the diff would start with a blank line.
    if (first) {
      cursor.setBlockFormat(block);
      first = false;
    } else {
      cursor.insertBlock(block);
    }
    cursor.insertText(qt_text(row.text), chars);
  }
  // As tall as its rows; the card's column scrolls, not the diff.
  // Room for a horizontal scroll bar under the longest line.
  const int height = static_cast<int>(std::ceil(doc->size().height())) + 2;
  // Example: a document 120.3 px high gives ceil 121, plus 2 is 123, plus the scroll bar's hinted
  // height.
  diff_->setFixedHeight(height + diff_->horizontalScrollBar()->sizeHint().height());
  // With no rows the diff is hidden, so no empty box is left in the card.
  diff_->setVisible(!rows_.empty());
}

void ProposalCard::paintEvent(QPaintEvent*) {
  QPainter p(this);
  p.setRenderHint(QPainter::Antialiasing);
  QPainterPath path;
  path.addRoundedRect(QRectF(rect()), 6, 6);
  p.fillPath(path, tw::token_color(td::ColorToken::well, *this));
}

void ProposalCard::changeEvent(QEvent* event) {
  QFrame::changeEvent(event);
  // Colours were resolved when the rows were written, so a palette change needs a full rebuild,
  // done only once diff_ exists.
  if (event->type() == QEvent::PaletteChange && diff_) fill_diff();
}

}  // namespace tonvel_ui::views
