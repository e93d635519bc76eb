// One key press in the library workspace's search field over the catalogue
// of the bundled resources: the catalogue filtered and grouped, the list
// refilled and the detail page kept or rebuilt, then the shown workspace's
// pending events (layout and paint) handled. Budget: a frame, 16 ms.

#include <benchmark/benchmark.h>

#include <QLineEdit>
#include <QTest>

#include "tonvel_bridge/library.hpp"
#include "tonvel_ui/models/library/library_model.hpp"
#include "tonvel_ui/testing/fake_window_services.hpp"
#include "tonvel_ui/testing/model_test_support.hpp"
#include "tonvel_ui/views/library/library_space.hpp"

namespace {

// The field holds all but the last letter; the benchmark types that one.
constexpr std::array<const char*, 5> kTyped = {"r", "reverb", "piano", "arpeggio", "qqq"};

void BM_LibrarySpaceKeystroke(benchmark::State& state) {
  const QString typed = QString::fromLatin1(kTyped[static_cast<std::size_t>(state.range(0))]);
  tonvel_ui::models::testing::TestWindow window;
  tonvel_ui::models::testing::FakeWindowServices services;
  auto* model = new tonvel_ui::models::LibraryModel({
      window.model.project(),
      window.model.sources(),
      services,
      [] {
        return tonvel_ui::core::LibraryCatalogue::read(std::filesystem::path(TONVEL_RESOURCES),
                                                       tonvel_bridge::TonvelLibrary::registry(), {});
      },
  });
  tonvel_ui::views::LibrarySpace space(model);
  space.resize(1200, 800);
  space.show();
  QCoreApplication::processEvents();
  QLineEdit* field = space.search();
  std::size_t lines = 0;
  for (auto _ : state) {
    state.PauseTiming();
    field->setText(typed.left(typed.size() - 1));
    model->set_query(field->text().toStdString());
    QCoreApplication::processEvents();
    state.ResumeTiming();
    QTest::keyClick(field, typed.back().toLatin1());
    QCoreApplication::processEvents();
    lines = static_cast<std::size_t>(model->sections().size());
  }
  state.counters["sections"] = static_cast<double>(lines);
  state.SetLabel(typed.toStdString());
}
BENCHMARK(BM_LibrarySpaceKeystroke)->DenseRange(0, kTyped.size() - 1)->Unit(benchmark::kMillisecond);

}  // namespace

#include "common/widgets_bench_main.hpp"
