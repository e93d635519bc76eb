/*
 * Draws one page of a laid-out score and turns left clicks on it into note ids. set_inputs takes
 * the score, layout, page index, zoom, current measure and selection. Any change drops the cached
 * display list, which paintEvent rebuilds once through ScoreRenderer and replays scaled by the
 * zoom. Clicks run hit, which lays out the page's hit rectangles again and passes the optional
 * note id to the select callback, or on a double click to the reveal callback.
 */
#include "tonvel_ui/views/score/score_page_view.hpp"

#include <QMouseEvent>
#include <QPainter>
#include <algorithm>
#include <cmath>

#include "tonvel_design/widgets/paint.hpp"
#include "tonvel_ui/core/score/score_pages.hpp"
#include "tonvel_ui/views/qt_text.hpp"

namespace tonvel_ui::views {

namespace score = core::score;

namespace {

// The zoom a page is drawn at: the stored one, within what a widget can
// be; a zoom that is not a positive number draws the page at its size.
double drawn_zoom(double zoom) {
  constexpr double kMost = 16;
  // Example: NaN, infinity, 0 or -1 give 1; 20 gives 16; 0.75 stays 0.75.
  if (!std::isfinite(zoom) || !(zoom > 0)) return 1;
  return std::min(zoom, kMost);
}

}  // namespace

ScorePageView::ScorePageView(score::GlyphCheck glyphs, NoteCallback on_select, NoteCallback on_reveal,
                             QWidget* parent)
    : QWidget(parent), glyphs_(std::move(glyphs)), on_select_(std::move(on_select)), on_reveal_(std::move(on_reveal)) {
  setToolTip(qt_text(score::kPageHelp));
  setAttribute(Qt::WA_OpaquePaintEvent, false);
}

void ScorePageView::set_inputs(Inputs inputs) {
  // Equal inputs keep the cached list and skip resizing and repainting.
  if (inputs == inputs_) return;
  // Computed before the move replaces inputs_. The page label and description depend only on
  // layout, score and page, so a zoom or selection change leaves them as they are.
  const bool same_pages = inputs.layout == inputs_.layout && inputs.score == inputs_.score && inputs.page == inputs_.page;
  inputs_ = std::move(inputs);
  // Any difference, even one only in the selection or the current measure, invalidates the list,
  // because both are drawn into it.
  list_.reset();
  // The widget's size is pinned to the zoomed paper, so the page column lays each page out at
  // exactly its drawn size.
  if (inputs_.layout) setFixedSize(sizeHint());
  if (!same_pages && inputs_.score && inputs_.layout) {
    setAccessibleName(QString::fromStdString(score::page_label(inputs_.page, inputs_.layout->pages.size())));
    description_ = QString::fromStdString(score::page_description(*inputs_.score, *inputs_.layout, inputs_.page));
  }
  update();
}

QSize ScorePageView::sizeHint() const {
  if (!inputs_.layout) return {};
  const double zoom = drawn_zoom(inputs_.zoom);
  // Example: paper 595 by 842 at zoom 1.5 gives 893 by 1263 pixels, each side rounded to the
  // nearest integer.
  return {static_cast<int>(std::lround(inputs_.layout->paper.width * zoom)),
          static_cast<int>(std::lround(inputs_.layout->paper.height * zoom))};
}

std::optional<std::uint64_t> ScorePageView::hit(QPointF point) const {
  if (!inputs_.score || !inputs_.layout) return std::nullopt;
  // No cache: every click lays out the page's rectangles anew.
  const score::ScoreRenderer renderer(*inputs_.score, *inputs_.layout, glyphs_);
  // The point is in widget pixels; hit_note gets the same clamped zoom as painting, so clicks
  // match what is drawn.
  return score::hit_note(renderer.hits(static_cast<std::int64_t>(inputs_.page)), {point.x(), point.y()},
                         drawn_zoom(inputs_.zoom));
}

void ScorePageView::paintEvent(QPaintEvent*) {
  if (!inputs_.score || !inputs_.layout) return;
  // The list is rebuilt only after set_inputs has reset it; lists_made_ counts the rebuilds.
  if (!list_) {
    score::ScoreRenderOptions options;
    options.current_measure = inputs_.current_measure;
    options.selected_note = inputs_.selected;
    list_ = score::ScoreRenderer(*inputs_.score, *inputs_.layout, glyphs_)
                .draw(static_cast<std::int64_t>(inputs_.page), options);
    ++lists_made_;
  }
  QPainter p(this);
  const double zoom = drawn_zoom(inputs_.zoom);
  // The list is in paper units, so scaling the painter makes it fill the size that sizeHint gives.
  p.scale(zoom, zoom);
  tonvel_design::widgets::replay(p, *list_);
}

void ScorePageView::mousePressEvent(QMouseEvent* event) {
  // Other buttons go to QWidget's default handling.
  if (event->button() != Qt::LeftButton) return QWidget::mousePressEvent(event);
  if (on_select_) on_select_(hit(event->position()));
}

void ScorePageView::mouseDoubleClickEvent(QMouseEvent* event) {
  if (event->button() != Qt::LeftButton) return QWidget::mouseDoubleClickEvent(event);
  // The double click's second press comes only here: it selects too.
  if (on_reveal_) on_reveal_(hit(event->position()));
}

}  // namespace tonvel_ui::views
