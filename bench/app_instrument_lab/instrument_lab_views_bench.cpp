// The instrument lab's inspector, as the composer meets it: picking an
// engine in the browser builds the inspector's rows anew (sliders, pickers,
// list fields, each with its value). Timed for the engine with the most
// parameters, against a 16 ms frame; the lab's sessions are fakes, so no
// compile is timed here.

#include <benchmark/benchmark.h>

#include <QCoreApplication>
#include <algorithm>
#include <memory>

#include "tonvel_ui/core/lab_registry.hpp"
#include "tonvel_ui/models/assistant/assistant_model.hpp"
#include "tonvel_ui/models/instrument_lab/instrument_lab_model.hpp"
#include "tonvel_ui/models/instrument_lab/instrument_lab_workspace.hpp"
#include "tonvel_ui/models/notification_hub.hpp"
#include "tonvel_ui/models/settings_store.hpp"
#include "tonvel_ui/models/wavelab/wave_lab_workspace.hpp"
#include "tonvel_ui/testing/fake_window_services.hpp"
#include "tonvel_ui/testing/model_test_support.hpp"
#include "tonvel_ui/testing/view_test_support.hpp"
#include "tonvel_ui/views/assistant/assistant_space.hpp"
#include "tonvel_ui/views/documentation/documentation_space.hpp"
#include "tonvel_ui/views/instrument_lab/instrument_lab_space.hpp"

namespace {

using namespace tonvel_ui;

void BM_InspectorRebuiltForTheLargestEngine(benchmark::State& state) {
  const core::LabRegistry& registry = core::LabRegistry::shared();
  const auto largest = std::max_element(
      registry.engines.begin(), registry.engines.end(),
      [](const core::LabEngine& a, const core::LabEngine& b) { return a.params.size() < b.params.size(); });
  if (largest == registry.engines.end()) {
    state.SkipWithError("the registry is empty");
    return;
  }
  models::testing::TestWindow window;
  models::MemorySettings settings;
  models::NotificationHub hub;
  views::testing::NoDialogs ui;
  views::testing::RecordedCommands commands;
  models::testing::FakeWindowServices services;
  const auto assistant = views::make_assistant_model(window.model, settings, ui, services);
  const auto documentation = views::make_documentation_model(window.model, settings, services);
  const auto instrument_lab = views::make_instrument_lab_workspace(window.model, settings, services);
  const auto wave_lab = std::make_unique<models::WaveLabVisit>(window.model, settings);
  const views::WindowParts parts{window.model, window.undo, commands, settings, hub, ui, services, *assistant, *documentation, *instrument_lab, *wave_lab};
  views::InstrumentLabSpace space(parts, registry);
  space.resize(1400, 900);
  state.counters["params"] = static_cast<double>(largest->params.size());
  for (auto _ : state) {
    // Another engine first, so that the largest one's rows are built anew.
    space.lab().select_model(std::string(core::kPatchModel));
    state.PauseTiming();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    state.ResumeTiming();
    space.lab().select_model(largest->model);
    state.PauseTiming();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    state.ResumeTiming();
  }
}
BENCHMARK(BM_InspectorRebuiltForTheLargestEngine)->Unit(benchmark::kMillisecond);

}  // namespace

#include "common/widgets_bench_main.hpp"
