// Opening a 200 KB chapter of the manual: the file read, parsed into blocks
// and laid out as the page's views, the page shown and laid out once. Then
// the page growing as it is scrolled to its bottom: one step, as a frame of
// scrolling meets it.

#include <benchmark/benchmark.h>

#include <QApplication>
#include <QScrollBar>
#include <memory>
#include <string>

#include "tonvel_bridge/sound_output.hpp"
#include "tonvel_testing/temp_dir.hpp"
#include "tonvel_ui/testing/fake_window_services.hpp"
#include "tonvel_ui/testing/manual_executor.hpp"
#include "tonvel_ui/testing/manual_scheduler.hpp"
#include "tonvel_ui/testing/model_test_support.hpp"
#include "tonvel_ui/models/manual/doc_runner.hpp"
#include "tonvel_ui/views/documentation/chapter_view.hpp"

namespace {

constexpr std::size_t kChapterBytes = 200u * 1024u;

// Prose in the manual's dialect: headings, paragraphs with inline styles and
// links, lists, tables, quotes and examples, as a long reference chapter has.
std::string bench_chapter() {
  std::string out = "# A long chapter\n\n";
  int n = 0;
  while (out.size() < kChapterBytes) {
    out += "## Section " + std::to_string(n) + "\n\n";
    out += "The **tempo** of a phrase moves with the `swing` of its meter; see [time](time.md#odd-meters) "
           "and *the notes* of each chord, voiced across the bar as the dynamics ask.\n\n";
    if (n % 3 == 0) out += "- one item with `code`\n- two items\n  - a nested one\n\n";
    if (n % 4 == 0) out += "| Name | Meaning |\n|---|---|\n| a | the first |\n| b | the second |\n\n";
    if (n % 5 == 0) out += "> A quoted remark about the phrase.\n\n";
    if (n % 6 == 0) out += "```tonvel, fragment\nplay C4 duration 1/4\nplay E4 duration 1/4\n```\n\n";
    ++n;
  }
  return out;
}

struct BenchManual {
  tonvel_testing::TempDir dir{"tonvel-docs-bench"};
  tonvel_ui::core::Manual manual;
  tonvel_ui::models::testing::FakeAudio audio;
  tonvel_ui::models::ManualScheduler clock;
  // The library's sessions and the null output.
  tonvel_ui::models::testing::FakeWindowServices window = services(dir);
  tonvel_ui::models::ManualExecutor executor;

  BenchManual() : manual(load(dir)) {}
  static tonvel_ui::models::testing::FakeWindowServices services(tonvel_testing::TempDir& dir) {
    tonvel_ui::models::testing::FakeWindowServices made = tonvel_ui::models::testing::FakeWindowServices::over_library();
    made.output = std::make_unique<tonvel_bridge::NullSoundOutput>();
    made.folder = dir.path();
    return made;
  }
  static tonvel_ui::core::Manual load(tonvel_testing::TempDir& dir) {
    dir.write("manifest.json",
              R"({"chapters":[{"id":"long","title":"Long","file":"long.md","section":"S","language":"en","order":1}]})");
    dir.write("long.md", bench_chapter());
    return tonvel_ui::core::Manual::load(dir.path()).value();
  }
  std::unique_ptr<tonvel_ui::views::ChapterView> page() {
    auto runner = std::make_unique<tonvel_ui::models::DocRunner>(
        tonvel_ui::models::DocRunner::Services{window, audio, clock, executor, {}});
    auto view = std::make_unique<tonvel_ui::views::ChapterView>(tonvel_ui::views::ChapterView::Setup{
        manual, manual.chapters().front(), 13, {}, clock, std::move(runner), std::nullopt, dir.path()});
    view->resize(1000, 800);
    view->show();
    // The page as it first appears: shown, laid out and its events handled.
    QCoreApplication::processEvents();
    return view;
  }
};

void BM_OpenLongChapter(benchmark::State& state) {
  BenchManual m;
  for (auto _ : state) {
    auto page = m.page();
    benchmark::DoNotOptimize(page->widget()->sizeHint());
  }
}
BENCHMARK(BM_OpenLongChapter)->Unit(benchmark::kMillisecond);

void BM_ScrollLongChapterDown(benchmark::State& state) {
  BenchManual m;
  auto page = m.page();
  for (auto _ : state) {
    if (page->built() == page->blocks().size()) {
      state.PauseTiming();
      page = m.page();
      state.ResumeTiming();
    }
    page->verticalScrollBar()->setValue(page->verticalScrollBar()->maximum());
    QCoreApplication::processEvents();
  }
}
BENCHMARK(BM_ScrollLongChapterDown)->Unit(benchmark::kMillisecond);

}  // namespace

#include "common/widgets_bench_main.hpp"
