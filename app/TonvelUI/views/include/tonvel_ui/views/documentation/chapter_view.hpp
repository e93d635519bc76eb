#pragma once
// One chapter of the manual as a scrolling page: its Markdown read and
// parsed once, each block laid out as a view in a column at most 860 wide
// at the page's leading edge, the views built only as the page scrolls
// towards them (a long reference chapter opens at once), one example runner shared by every code block
// of the chapter (it stops and cleans up when the page goes), link clicks
// handed to the workspace, a scroll to a heading's anchor shortly after it
// is asked for, and the launch action on the chapter's first example.

#include <QScrollArea>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "tonvel_design/core/tokens.hpp"
#include "tonvel_ui/core/documentation/doc_launch_action.hpp"
#include "tonvel_ui/core/manual/manual.hpp"
#include "tonvel_ui/core/manual/markdown.hpp"
#include "tonvel_ui/models/scheduler.hpp"

class QVBoxLayout;

namespace tonvel_ui::models {
class DocRunner;
}

namespace tonvel_ui::views {

class DocTextBlock;

class ChapterView : public QScrollArea {
  Q_OBJECT

 public:
  // How long after an anchor is asked for the page scrolls to it.
  static constexpr double kAnchorDelay = 0.05;
  // The widest the text column grows.
  static constexpr int kMaxColumnWidth = 860;

  struct Setup {
    core::Manual manual;
    core::ManualChapter chapter;
    double font_size = 13;
    // Receives the target of a clicked link, exactly as the chapter wrote it.
    std::function<void(const std::string&)> follow;
    models::Scheduler& scheduler;
    // The chapter's runner; the page owns it.
    std::unique_ptr<models::DocRunner> runner;
    // What the page does with the chapter's first tagged example once it
    // is loaded; none does nothing.
    std::optional<core::DocLaunchAction> launch_action;
    // Where Open writes examples.
    std::filesystem::path open_folder;
  };

  explicit ChapterView(Setup setup, QWidget* parent = nullptr);
  ~ChapterView() override;

  const core::ManualChapter& chapter() const { return setup_.chapter; }
  const std::vector<core::MarkdownBlock>& blocks() const { return blocks_; }
  models::DocRunner& runner() { return *setup_.runner; }
  // Scrolls to the heading with this anchor kAnchorDelay later; none or
  // empty: no scrolling.
  void set_anchor(const std::optional<std::string>& anchor);
  // How many blocks have their view so far, from the first.
  std::size_t built() const { return built_; }

 protected:
  void resizeEvent(QResizeEvent* event) override;

 private:
  // Views are built until the page reaches kFillScreens viewports below
  // the top of what is shown, at most kScrollBatch of them for each move
  // of the scroll bar.
  static constexpr std::size_t kScrollBatch = 3;
  static constexpr int kFillScreens = 2;
  static constexpr int kFillGuess = 600;

  void load();
  void build();
  void build_until(std::size_t count);
  void fill(std::size_t most = SIZE_MAX);
  // Builds views until the column is `target` tall, at most `most` of them.
  void fill_to(int target, std::size_t most = SIZE_MAX);
  // Sizes the page to its column at the viewport's width and lays it out
  // now rather than on the next pass of the event loop.
  void lay_out_page();
  void apply_launch_action();
  QWidget* view_for(const core::MarkdownBlock& block, int index);
  QWidget* list_view(const core::MarkdownBlock& block);
  QWidget* table_view(const core::MarkdownBlock& block);
  DocTextBlock* text_view(const core::MarkdownRuns& runs, double size, tonvel_design::core::FontWeight weight,
                          double line_spacing);
  void scroll_to(const std::string& anchor);

  Setup setup_;
  std::vector<core::MarkdownBlock> blocks_;
  // Why the chapter is not shown, when its page says so.
  std::optional<std::string> refusal_;
  QVBoxLayout* column_ = nullptr;
  std::size_t built_ = 0;
  // The summed height of the first measured_ views at measured_width_.
  std::size_t measured_ = 0;
  int measured_width_ = -1;
  int measured_height_ = 0;
  models::TimerHandle scroll_timer_;
};

}  // namespace tonvel_ui::views
