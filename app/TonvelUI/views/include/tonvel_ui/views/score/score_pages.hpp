#pragma once
// The score's pages one under another in a scroll area: each page at the
// workspace's zoom, the measure under the playhead highlighted on its page,
// the selected note marked. During playback the list follows the playhead
// from page to page (a short scroll when the page changes); a seek or a
// recompile while stopped never scrolls. A click selects a note; a double
// click shows the code that produced it.

#include <QPointer>
#include <QScrollArea>
#include <vector>

#include "tonvel_ui/core/score/score_pages.hpp"

class QPropertyAnimation;

namespace tonvel_ui::models {
class DocumentModel;
class ScoreWorkspace;
}  // namespace tonvel_ui::models

namespace tonvel_ui::views {

class ScorePageView;

class ScorePages : public QScrollArea {
  Q_OBJECT

 public:
  // Seconds of the scroll to a new page.
  static constexpr int kFollowMillis = 250;

  ScorePages(models::DocumentModel& model, models::ScoreWorkspace& workspace, core::score::GlyphCheck glyphs,
             QWidget* parent = nullptr);

  const std::vector<ScorePageView*>& pages() const { return pages_; }
  const core::score::PlayheadPlace& place() const { return place_; }
  // The scroll to the playhead's page under way (or last run); none before
  // the first.
  QPropertyAnimation* follow_animation() const { return follow_; }

 private:
  void rebuild();
  void refresh();
  // Follows the playhead: a new page while playing scrolls to it.
  void update_place(bool may_scroll);
  void select(std::optional<std::uint64_t> note);
  void reveal(std::optional<std::uint64_t> note);

  models::DocumentModel& model_;
  models::ScoreWorkspace& workspace_;
  core::score::GlyphCheck glyphs_;
  QWidget* column_ = nullptr;
  std::vector<ScorePageView*> pages_;
  core::score::PlayheadPlace place_;
  QPropertyAnimation* follow_ = nullptr;
};

}  // namespace tonvel_ui::views
