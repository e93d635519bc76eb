/*
 * Assembles the score workspace screen: a bar with summary, warnings, limits, paper, zoom and
 * export controls sits over a content area that shows either the page column or an empty state.
 * The constructor makes the ScoreWorkspace and gives it a PDF writer built on the same glyph
 * check. It then wires workspace signals to show_content, which chooses what the content area
 * shows, and to sync_bar, which copies workspace state into the controls. Control actions write
 * back to the workspace, and exports go through the injected save dialog.
 */
#include "tonvel_ui/views/score/score_space.hpp"

#include <QComboBox>
#include <QEvent>
#include <QFrame>
#include <QHBoxLayout>
#include <QMenu>
#include <QPainter>
#include <QSlider>
#include <QStackedLayout>
#include <QToolButton>
#include <QVBoxLayout>
#include <cmath>

#include "tonvel_design/core/tokens.hpp"
#include "tonvel_design/widgets/accessible_choice.hpp"
#include "tonvel_design/widgets/indicators.hpp"
#include "tonvel_design/widgets/paint.hpp"
#include "tonvel_design/widgets/symbol_icon.hpp"
#include "tonvel_design/widgets/value_slider.hpp"
#include "tonvel_ui/core/score/score_workspace_texts.hpp"
#include "tonvel_ui/models/score/score_workspace.hpp"
#include "tonvel_ui/views/design_names.hpp"
#include "tonvel_ui/views/lab_text.hpp"
#include "tonvel_ui/views/qt_text.hpp"
#include "tonvel_ui/views/score/score_glyphs.hpp"
#include "tonvel_ui/views/score/score_limits_view.hpp"
#include "tonvel_ui/views/score/score_pages.hpp"
#include "tonvel_ui/views/score/score_pdf.hpp"

namespace tonvel_ui::views {

namespace score = core::score;

namespace {

// Padding around the notation limits in their popover.
constexpr int kLimitsPadding = 14;

// The bar's and the workspace's backgrounds: a token colour that follows
// the appearance.
class TokenBackground : public QWidget {
 public:
  TokenBackground(td::ColorToken token, QWidget* parent) : QWidget(parent), token_(token) {}

 protected:
  // The colour is looked up on every paint, so an appearance change shows on the next repaint
  // without any stored state.
  void paintEvent(QPaintEvent*) override {
    QPainter p(this);
    p.fillRect(rect(), tw::token_color(token_, *this));
  }

 private:
  td::ColorToken token_;
};

// The zoom slider: continuous from 0.5 to 3, in thousandths, and read out
// as a percentage to assistive technologies.
class ScoreZoomSlider : public tw::ValueSlider {
 public:
  explicit ScoreZoomSlider(QWidget* parent) : tw::ValueSlider(Qt::Horizontal, parent) {
    // Positions are thousandths of the zoom: 500 is 0.5 and 3000 is 3. One step is 0.05 and one
    // page step 0.25.
    setRange(500, 3000);
    setSingleStep(50);
    setPageStep(250);
    setAccessibleName(QStringLiteral("Zoom"));
  }
  QString accessible_value() const override {
    // Example: position 1250 is read as the zoom 1.25.
    return QString::fromStdString(score::zoom_accessible_value(value() / 1000.0));
  }

 protected:
  // In percent, as the value reads.
  double number_at(int position) const override { return position / 10.0; }
  // Inverse of number_at: 125 percent maps to position 1250, and number_at(1250) gives 125.
  int position_of(double percent) const override { return static_cast<int>(std::lround(percent * 10)); }
};

}  // namespace

ScoreSpace::ScoreSpace(models::DocumentModel& model, models::SettingsStore& settings, SaveDialog save, QWidget* parent)
    : QWidget(parent), model_(model), save_(std::move(save)) {
  // This check is captured by the PDF writer closure below; show_content asks for a fresh one when
  // it makes the pages.
  const score::GlyphCheck glyphs = music_symbol_glyphs();
  workspace_ = std::make_unique<models::ScoreWorkspace>(
      model_, settings, [glyphs](const score::ScoreDocument& doc, const score::ScoreLayout& layout) {
        return score_pdf_data(score::ScoreRenderer(doc, layout, glyphs));
      });

  auto* root = new QVBoxLayout(this);
  root->setContentsMargins(0, 0, 0, 0);
  root->setSpacing(0);
  auto* bar = new TokenBackground(td::ColorToken::well, this);
  bar->setFixedHeight(34);
  build_bar(bar);
  root->addWidget(bar);
  root->addWidget(new Hairline(this));
  content_ = new TokenBackground(td::ColorToken::canvas, this);
  stack_ = new QStackedLayout(content_);
  root->addWidget(content_, 1);

  auto* ws = workspace_.get();
  // A new layout or a new failure can each change which content applies.
  connect(ws, &models::ScoreWorkspace::layoutChanged, this, &ScoreSpace::show_content);
  connect(ws, &models::ScoreWorkspace::failureChanged, this, &ScoreSpace::show_content);
  for (auto signal : {&models::ScoreWorkspace::scoreChanged, &models::ScoreWorkspace::layoutChanged,
                      &models::ScoreWorkspace::exportMessageChanged, &models::ScoreWorkspace::zoomChanged,
                      &models::ScoreWorkspace::paperChanged}) {
    connect(ws, signal, this, &ScoreSpace::sync_bar);
  }
  // Run once so the content and the bar match the workspace as it stands at construction.
  show_content();
  sync_bar();
}

ScoreSpace::~ScoreSpace() {
  // The pages read the workspace: they go first.
  delete pages_;
  pages_ = nullptr;
}

void ScoreSpace::build_bar(QWidget* bar) {
  auto* row = new QHBoxLayout(bar);
  row->setContentsMargins(tw::to_margins(td::metrics::inset, 0));
  row->setSpacing(12);
  summary_ = new TokenLabel({}, td::fonts::value, td::ColorToken::textSecondary, bar);
  summary_->setObjectName("score-summary");
  row->addWidget(summary_);

  warnings_ = new QToolButton(bar);
  warnings_->setObjectName("score-warnings");
  warnings_->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
  warnings_->setAutoRaise(true);
  // The popover content is built on each click from the score's current warnings; with no score
  // the click does nothing.
  connect(warnings_, &QToolButton::clicked, this, [this] {
    if (!workspace_->score()) return;
    auto* column = new QWidget;
    auto* rows = new QVBoxLayout(column);
    rows->setContentsMargins(tw::to_margins(td::metrics::pad));
    rows->setSpacing(6);
    rows->addWidget(new TokenLabel(score::kWarningsHeading, td::fonts::title, td::ColorToken::text, column));
    for (const std::string& warning : workspace_->score()->warnings) {
      auto* line = new TokenLabel(qt_text(score::bullet(warning)), td::fonts::body, td::ColorToken::text, column);
      line->setWordWrap(true);
      rows->addWidget(line);
    }
    column->setFixedWidth(420);
    // show_popover reparents the column to the popover, which deletes it when closed.
    show_popover(warnings_, column);
  });
  row->addWidget(warnings_);

  auto* limits = new QToolButton(bar);
  limits_ = limits;
  limits->setObjectName("score-limits");
  limits->setText(score::kLimitsButton);
  limits->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
  limits->setAutoRaise(true);
  // A fresh limits view is built on each click, because the popover that owns it is deleted when
  // closed.
  connect(limits, &QToolButton::clicked, this, [this, limits] {
    auto* frame = new QWidget;
    auto* inset = new QVBoxLayout(frame);
    inset->setContentsMargins(kLimitsPadding, kLimitsPadding, kLimitsPadding, kLimitsPadding);
    inset->addWidget(new ScoreLimitsView(frame));
    frame->setFixedWidth(440);
    show_popover(limits, frame);
  });
  row->addWidget(limits);
  row->addStretch(1);

  message_ = new TokenLabel({}, td::fonts::value, td::ColorToken::textSecondary, bar);
  message_->setObjectName("score-export-message");
  row->addWidget(message_);

  auto* paper_label = new TokenLabel(QStringLiteral("Paper"), td::fonts::label, td::ColorToken::textSecondary, bar);
  paper_ = new QComboBox(bar);
  paper_->setObjectName("score-paper");
  paper_->setAccessibleName(QStringLiteral("Paper"));
  // Items follow the order of ScorePaper::all and carry only the paper names; sync_bar later
  // selects an item by exact name.
  for (const score::ScorePaper& paper : score::ScorePaper::all) {
    paper_->addItem(qt_text(paper.name));
  }
  paper_->setFixedWidth(150 - 46);
  paper_label->setFixedWidth(40);
  tw::present_as_choice(*paper_, paper_label);
  // Only a person's choice lays out again, never a programmatic update.
  connect(paper_, &QComboBox::activated, this, [this](int index) {
    // The item text goes to the workspace, so a paper is chosen by its name, not its index.
    if (index >= 0) workspace_->choose_paper(paper_->itemText(index).toStdString());
  });
  row->addWidget(paper_label);
  row->addWidget(paper_);

  zoom_ = new ScoreZoomSlider(bar);
  zoom_->setObjectName("score-zoom");
  zoom_->setFixedWidth(110);
  // Example: slider position 1500 sets the zoom to 1.5. sync_bar blocks this signal while it moves
  // the slider.
  connect(zoom_, &QSlider::valueChanged, this, [this](int value) { workspace_->set_zoom(value / 1000.0); });
  row->addWidget(zoom_);
  zoom_readout_ = new TokenLabel({}, td::fonts::value, td::ColorToken::textSecondary, bar);
  zoom_readout_->setFixedWidth(44);
  zoom_readout_->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
  row->addWidget(zoom_readout_);

  export_ = new QToolButton(bar);
  export_->setObjectName("score-export");
  export_->setText(QStringLiteral("Export"));
  export_->setAccessibleName(QStringLiteral("Export"));
  export_->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
  // InstantPopup opens the menu on any press, so the button has no action of its own.
  export_->setPopupMode(QToolButton::InstantPopup);
  auto* menu = new QMenu(export_);
  menu->addAction(QString::fromUtf8("PDF (vector)\u2026"), this, &ScoreSpace::export_pdf);
  menu->addAction(QString::fromUtf8("MusicXML\u2026"), this,
                  [this] { export_file("musicxml", "musicxml", QStringLiteral("MusicXML (*.musicxml)")); });
  menu->addAction(QString::fromUtf8("MIDI\u2026"), this, [this] { export_file("midi", "mid", QStringLiteral("MIDI (*.mid)")); });
  export_->setMenu(menu);
  row->addWidget(export_);
  // Icons need the buttons made above; changeEvent applies them again when the palette changes.
  apply_icons();
}

// Recolours the three bar icons for the current light or dark appearance. The warnings button's
// text also takes the warning colour through its palette.
void ScoreSpace::apply_icons() {
  const td::Appearance ap = tw::appearance_of(*this);
  const QColor warning = tw::to_qcolor(td::color(td::ColorToken::warning, ap));
  warnings_->setIcon(tw::symbol_icon("exclamationmark.triangle.fill", warning));
  QPalette warning_palette = warnings_->palette();
  warning_palette.setColor(QPalette::ButtonText, warning);
  warnings_->setPalette(warning_palette);
  limits_->setIcon(tw::symbol_icon("info.circle", tw::to_qcolor(td::color(td::ColorToken::textSecondary, ap))));
  export_->setIcon(tw::symbol_icon("square.and.arrow.up", tw::to_qcolor(td::color(td::ColorToken::text, ap))));
}

void ScoreSpace::changeEvent(QEvent* event) {
  // The warnings_ check skips apply_icons until build_bar has made the buttons.
  if (event->type() == QEvent::PaletteChange && warnings_) apply_icons();
  QWidget::changeEvent(event);
}

void ScoreSpace::sync_bar() {
  const auto& doc = workspace_->score();
  const auto& layout = workspace_->layout();
  // Summary and warnings need both a score and a layout; the warnings button also stays hidden
  // when the score has no warnings.
  const bool loaded = doc && layout;
  summary_->setVisible(loaded);
  if (loaded) summary_->set_full_text(qt_text(score::summary_text(doc->parts.size(), doc->measures.size(), layout->pages.size())));
  warnings_->setVisible(loaded && !doc->warnings.empty());
  if (loaded) warnings_->setText(qt_text(score::warnings_label(doc->warnings.size())));
  const auto& message = workspace_->export_message();
  message_->setVisible(message.has_value());
  message_->set_full_text(message ? qt_text(*message) : QString());

  // Updates from the settings are not the person's: they write nothing back.
  const QSignalBlocker paper_block(paper_);
  // A paper name that is not in the list makes findText return -1, which leaves no item selected.
  paper_->setCurrentIndex(paper_->findText(qt_text(workspace_->paper_name()), Qt::MatchExactly));
  const QSignalBlocker zoom_block(zoom_);
  const double zoom = workspace_->zoom();
  // The slider only covers 0.5 to 3, so the zoom is clamped for it: a zoom of 4 shows at position
  // 3000. The readout still shows the unclamped zoom.
  zoom_->setValue(static_cast<int>(std::lround(std::clamp(zoom, 0.5, 3.0) * 1000)));
  zoom_readout_->set_full_text(qt_text(score::zoom_readout(zoom)));
  // Export needs only a score here; export_pdf also checks for a layout before asking for a path.
  export_->setEnabled(doc != nullptr);
}

void ScoreSpace::show_content() {
  const auto& doc = workspace_->score();
  const auto& layout = workspace_->layout();
  QWidget* shown = nullptr;
  // Pages need a score, a layout and at least one part; a score with no parts gets the
  // nothing-to-notate state.
  if (doc && layout && !doc->parts.empty()) {
    // The page column is made once and kept across layouts, since it rebuilds its own page views
    // on layoutChanged.
    if (!pages_) {
      pages_ = new ScorePages(model_, *workspace_, music_symbol_glyphs(), content_);
      stack_->addWidget(pages_);
    }
    shown = pages_;
  } else {
    // Otherwise the page column is destroyed, and a new one is made when pages can be shown again.
    delete pages_;
    pages_ = nullptr;
    // Order of choice: the nothing-to-notate state when score and layout exist, then the
    // workspace's failure text, then the not-yet state.
    if (doc && layout) {
      shown = new tw::EmptyState(score::kNothingToNotate.title, score::kNothingToNotate.message, score::kEmptyStateImage,
                                 content_);
    } else if (const auto& failure = workspace_->failure()) {
      shown = new tw::EmptyState(score::kNoScoreTitle, qt_text(*failure), score::kEmptyStateImage, content_);
    } else {
      shown = new tw::EmptyState(score::kNoScoreYet.title, score::kNoScoreYet.message, score::kEmptyStateImage, content_);
    }
    shown->setObjectName("score-empty-state");
    stack_->addWidget(shown);
  }
  // Earlier empty states go; the pages stay while they are shown.
  for (int i = stack_->count() - 1; i >= 0; --i) {
    QWidget* w = stack_->widget(i);
    if (w != shown && w != pages_) {
      stack_->removeWidget(w);
      w->deleteLater();
    }
  }
  stack_->setCurrentWidget(shown);
}

void ScoreSpace::show_popover(QWidget* anchor, QWidget* content) {
  // A Qt::Popup frame closes on a click outside it, and WA_DeleteOnClose then deletes it along
  // with the content it now owns.
  auto* popover = new QFrame(this, Qt::Popup);
  popover->setAttribute(Qt::WA_DeleteOnClose);
  popover->setFrameShape(QFrame::StyledPanel);
  auto* layout = new QVBoxLayout(popover);
  layout->setContentsMargins(0, 0, 0, 0);
  content->setParent(popover);
  layout->addWidget(content);
  popover->adjustSize();
  // Placed just below the anchor's bottom-left corner, in screen coordinates.
  popover->move(anchor->mapToGlobal(QPoint(0, anchor->height())));
  popover->show();
}

void ScoreSpace::export_pdf() {
  // With no save dialog, score or layout, the export is skipped without a message.
  if (!workspace_->score() || !workspace_->layout() || !save_) return;
  const auto path = save_(this, QStringLiteral("Export PDF"), qt_text(workspace_->pdf_file_name()), QStringLiteral("PDF (*.pdf)"));
  // A dismissed dialog gives no path, and then nothing is written.
  if (path) workspace_->export_pdf(*path);
}

void ScoreSpace::export_file(const QString& format, const QString& extension, const QString& filter) {
  if (!save_) return;
  // The suggested file name comes from the workspace, using the given extension.
  const auto path = save_(this, QStringLiteral("Export"), qt_text(workspace_->export_file_name(extension.toStdString())), filter);
  if (path) workspace_->export_file(format.toStdString(), *path);
}

}  // namespace tonvel_ui::views
