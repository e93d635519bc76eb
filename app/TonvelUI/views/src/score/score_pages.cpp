/*
 * Shows every page of the workspace's layout as a ScorePageView in a centred, scrollable column,
 * and keeps them in step with the workspace and playback. A new layout makes rebuild replace all
 * page views. Zoom and selection changes make refresh push fresh inputs to each view. Transport
 * and timeline changes make update_place find the playhead's page and measure and, while playing,
 * animate the scroll to a newly reached page. Clicks select a note in the workspace, and double
 * clicks also reveal its source span.
 */
#include "tonvel_ui/views/score/score_pages.hpp"

#include <QPainter>
#include <QPropertyAnimation>
#include <QScrollBar>
#include <QVBoxLayout>

#include "tonvel_design/widgets/paint.hpp"
#include "tonvel_ui/models/compile_cycle.hpp"
#include "tonvel_ui/models/document_model.hpp"
#include "tonvel_ui/models/score/score_workspace.hpp"
#include "tonvel_ui/models/source_edits.hpp"
#include "tonvel_ui/models/transport.hpp"
#include "tonvel_ui/views/score/score_page_view.hpp"

namespace tonvel_ui::views {

namespace score = core::score;

namespace {

// The pages' column: centred pages with room around and between them, each
// over its shadow.
class PageColumn : public QWidget {
 public:
  explicit PageColumn(QWidget* parent) : QWidget(parent) {
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(static_cast<int>(score::kPagesInset), static_cast<int>(score::kPagesInset),
                               static_cast<int>(score::kPagesInset), static_cast<int>(score::kPagesInset));
    column->setSpacing(static_cast<int>(score::kPageSpacing));
    column->setAlignment(Qt::AlignHCenter | Qt::AlignTop);
  }

 protected:
  // Shadows are painted on the column beneath its child widgets, so each visible page appears over
  // its own shadow. The layout object is also a child, and the cast skips it.
  void paintEvent(QPaintEvent*) override {
    tonvel_design::core::DisplayList shadows;
    for (QObject* child : children()) {
      auto* page = qobject_cast<QWidget*>(child);
      if (!page || !page->isVisible()) continue;
      const QRect r = page->geometry();
      shadows.push_back(score::page_shadow({double(r.x()), double(r.y()), double(r.width()), double(r.height())}));
    }
    QPainter p(this);
    tonvel_design::widgets::replay(p, shadows);
  }
};

}  // namespace

ScorePages::ScorePages(models::DocumentModel& model, models::ScoreWorkspace& workspace, score::GlyphCheck glyphs,
                       QWidget* parent)
    : QScrollArea(parent), model_(model), workspace_(workspace), glyphs_(std::move(glyphs)) {
  setObjectName("score-pages");
  setAccessibleName(tr("Score pages"));
  // Resizable, so the column is stretched to the viewport and its centring alignment takes effect.
  setWidgetResizable(true);
  setFrameShape(QFrame::NoFrame);
  setHorizontalScrollBarPolicy(Qt::ScrollBarAsNeeded);
  setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
  column_ = new PageColumn(this);
  // Neither the column nor the viewport fills its background, so whatever lies behind them shows
  // between the pages.
  column_->setAutoFillBackground(false);
  setWidget(column_);
  viewport()->setAutoFillBackground(false);

  connect(&workspace_, &models::ScoreWorkspace::layoutChanged, this, &ScorePages::rebuild);
  connect(&workspace_, &models::ScoreWorkspace::zoomChanged, this, &ScorePages::refresh);
  connect(&workspace_, &models::ScoreWorkspace::selectedChanged, this, &ScorePages::refresh);
  // Playhead ticks may scroll; rebuild calls update_place(false) instead.
  auto tick = [this] { update_place(true); };
  connect(&model_.transport(), &models::Transport::positionChanged, this, tick);
  connect(&model_.transport(), &models::Transport::isPlayingChanged, this, tick);
  connect(&model_.compile_cycle(), &models::CompileCycle::timelineChanged, this, tick);
  rebuild();
}

void ScorePages::rebuild() {
  auto* column = static_cast<QVBoxLayout*>(column_->layout());
  // Old views are detached and hidden now but deleted only through the event loop, so no view is
  // destroyed while it is still handling an event.
  for (ScorePageView* page : pages_) {
    column->removeWidget(page);
    page->hide();
    page->deleteLater();
  }
  pages_.clear();
  const auto& layout = workspace_.layout();
  // No layout means zero pages. The new views get their inputs from the refresh that update_place
  // runs below.
  const std::size_t count = layout ? layout->pages.size() : 0;
  for (std::size_t i = 0; i < count; ++i) {
    auto* page = new ScorePageView(
        glyphs_, [this](std::optional<std::uint64_t> id) { select(id); },
        [this](std::optional<std::uint64_t> id) { reveal(id); }, column_);
    column->addWidget(page, 0, Qt::AlignHCenter);
    pages_.push_back(page);
  }
  // The value at first appearance, or after a new layout, does not scroll.
  update_place(false);
}

void ScorePages::refresh() {
  const double zoom = workspace_.zoom();
  for (std::size_t i = 0; i < pages_.size(); ++i) {
    // Only the page under the playhead gets a current measure, so a page the playhead has left
    // loses its highlight.
    ScorePageView::Inputs inputs{workspace_.score(), workspace_.layout(), i, zoom, std::nullopt, workspace_.selected()};
    if (place_.page == i) inputs.current_measure = place_.measure;
    pages_[i]->set_inputs(std::move(inputs));
  }
}

void ScorePages::update_place(bool may_scroll) {
  const models::Transport& transport = model_.transport();
  const auto& timeline = model_.compile_cycle().timeline();
  score::PlayheadPlace place;
  if (workspace_.score() && workspace_.layout() && timeline) {
    place = score::playhead_place(timeline->bars, transport.position(), transport.is_playing(), *workspace_.score(),
                                  *workspace_.layout());
  }
  // Compared before place_ is overwritten. Both sides are optionals, so a change from no page to
  // page 0 also counts as a new page.
  const bool new_page = place.page != place_.page;
  place_ = place;
  // This runs on every tick, but set_inputs ignores unchanged inputs, so only pages whose inputs
  // differ are redrawn.
  refresh();
  // Scrolling needs all of these: a playback tick, a page that differs from the last one, a known
  // page, running playback, and a page index within the views that exist.
  if (!may_scroll || !new_page || !place_.page || !transport.is_playing() || *place_.page >= pages_.size()) return;
  // The page's top edge at the top of the visible area, as far as the
  // scroll range allows.
  column_->layout()->activate();
  QScrollBar* bar = verticalScrollBar();
  const int target = std::clamp(pages_[*place_.page]->y(), bar->minimum(), bar->maximum());
  // One animation, owned by this widget, is made on first use. It is stopped and restarted for
  // each new page, always starting from wherever the bar is now.
  if (!follow_) {
    follow_ = new QPropertyAnimation(bar, "value", this);
    follow_->setDuration(kFollowMillis);
    follow_->setEasingCurve(QEasingCurve::InOutQuad);
  }
  follow_->stop();
  follow_->setStartValue(bar->value());
  follow_->setEndValue(target);
  follow_->start();
}

void ScorePages::select(std::optional<std::uint64_t> note) { workspace_.set_selected(note); }

void ScorePages::reveal(std::optional<std::uint64_t> note) {
  workspace_.set_selected(note);
  if (!note) return;
  score::ScorePitch pitch;
  pitch.note_id = *note;
  // Only the note id is set; the timeline lookup finds the note with that id and its source span,
  // which the sources model reveals. A double click on empty paper clears the selection and
  // reveals nothing.
  const auto found = model_.compile_cycle().timeline_note(pitch);
  if (found) model_.sources().reveal(found->span_file, found->span_start, found->span_end);
}

}  // namespace tonvel_ui::views
