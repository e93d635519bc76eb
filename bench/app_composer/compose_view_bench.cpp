// The compose view as the user meets it, offscreen: one frame of the view
// with a composed, measured piece shown (its readouts, waveform, actions and
// source), and one keystroke in the description, handled to the end of its
// events.

#include <benchmark/benchmark.h>

#include <QApplication>
#include <QPlainTextEdit>
#include <QTest>
#include <memory>

#include "tonvel_bridge/sound_output.hpp"
#include "tonvel_ui/models/assistant/assistant_model.hpp"
#include "tonvel_ui/models/instrument_lab/instrument_lab_workspace.hpp"
#include "tonvel_ui/models/notification_hub.hpp"
#include "tonvel_ui/models/settings_store.hpp"
#include "tonvel_ui/models/wavelab/wave_lab_workspace.hpp"
#include "tonvel_ui/testing/fake_window_services.hpp"
#include "tonvel_ui/testing/model_test_support.hpp"
#include "tonvel_ui/testing/scripted_provider.hpp"
#include "tonvel_ui/testing/view_test_support.hpp"
#include "tonvel_ui/views/assistant/assistant_space.hpp"
#include "tonvel_ui/views/documentation/documentation_space.hpp"
#include "tonvel_ui/views/assistant/compose_view.hpp"
#include "tonvel_ui/views/instrument_lab/instrument_lab_space.hpp"

namespace {

using tonvel_ui::models::ComposerPhase;

// A window's parts over the fakes and a compose view showing a piece that
// the library's session compiled and measured.
struct ComposeBenchRig {
  tonvel_ui::models::testing::TestWindow w;
  tonvel_ui::models::MemorySettings settings;
  tonvel_ui::models::NotificationHub hub;
  tonvel_ui::views::testing::NoDialogs ui;
  tonvel_ui::views::testing::RecordedCommands commands;
  // The library's sessions; an output on which no player is made.
  tonvel_ui::models::testing::FakeWindowServices services =
      tonvel_ui::models::testing::FakeWindowServices::over_library();
  std::unique_ptr<tonvel_ui::models::AssistantModel> assistant =
      tonvel_ui::views::make_assistant_model(w.model, settings, ui, services);
  std::unique_ptr<tonvel_ui::models::DocumentationModel> documentation =
      tonvel_ui::views::make_documentation_model(w.model, settings, services);
  std::unique_ptr<tonvel_ui::models::InstrumentLabWorkspace> instrument_lab =
      tonvel_ui::views::make_instrument_lab_workspace(w.model, settings, services);
  std::unique_ptr<tonvel_ui::models::WaveLabVisit> wave_lab =
      std::make_unique<tonvel_ui::models::WaveLabVisit>(w.model, settings);
  // Holds references to the members above, so it must stay declared after them.
  tonvel_ui::views::WindowParts parts{w.model, w.undo, commands, settings, hub, ui, services, *assistant, *documentation, *instrument_lab, *wave_lab};
  // Shared and captured by value in the factory at construction, so every request the view makes
  // reaches this one provider, whose script compose() fills.
  std::shared_ptr<tonvel_ui::models::testing::ScriptedProvider> provider =
      std::make_shared<tonvel_ui::models::testing::ScriptedProvider>();
  std::unique_ptr<QWidget> widget;

  ComposeBenchRig() {
    // Replaced before the view is made, so the view is built over the null output.
    services.output = std::make_unique<tonvel_bridge::NullSoundOutput>();
    // The view is made with no parent and owned by widget; the pair names the provider and gives a
    // factory returning the scripted one.
    widget.reset(tonvel_ui::views::make_compose_view(parts, nullptr, {"Local model", [p = provider] { return p; }}));
    widget->resize(900, 1000);
    widget->show();
  }
  // Depends on make_compose_view having made a ComposeView.
  tonvel_ui::views::ComposeView& view() { return *qobject_cast<tonvel_ui::views::ComposeView*>(widget.get()); }

  // Scripts one reply of a fenced tonvel program with 32 three-note chords, sets the prompt and
  // starts the view. It waits until the composer stops working and reports true only if it ended
  // in the Done phase.
  bool compose() {
    std::string program =
        "composition \"Bench\" {\n    master {\n        gain 12dB\n    }\n    instrument keys: GrandPiano {\n";
    for (int i = 0; i < 32; ++i) program += "        play [C4, E4, G4] duration 1/4 velocity f\n";
    program += "    }\n}\n";
    // Pushed before start(), so the provider's next reply is this program.
    provider->script.push_back(tonvel_ui::models::testing::text_reply("```tonvel\n" + program + "```\n"));
    view().composer().set_prompt("thirty-two chords");
    view().start();
    tonvel_ui::models::testing::wait_until([&] { return !view().composer().is_working(); });
    return view().composer().phase().kind == ComposerPhase::Kind::Done;
  }
};

void BM_ComposeViewFrameWithAPiece(benchmark::State& state) {
  ComposeBenchRig rig;
  if (!rig.compose()) {
    state.SkipWithError("no piece was composed");
    return;
  }
  // Handles what composing left pending, so the timed frames draw a view that is already laid out.
  QCoreApplication::processEvents();
  for (auto _ : state) {
    // Renders the whole view into an image each iteration; touching its bits keeps the grab from
    // being optimised away.
    QImage frame = rig.widget->grab().toImage();
    benchmark::DoNotOptimize(frame.constBits());
  }
}
BENCHMARK(BM_ComposeViewFrameWithAPiece)->Unit(benchmark::kMillisecond);

void BM_ComposeViewKeystroke(benchmark::State& state) {
  ComposeBenchRig rig;
  if (!rig.compose()) {
    state.SkipWithError("no piece was composed");
    return;
  }
  // Found by its object name, so renaming the editor in the view breaks this lookup.
  auto* prompt = rig.widget->findChild<QPlainTextEdit*>(QStringLiteral("compose-prompt"));
  int typed = 0;
  for (auto _ : state) {
    // A word at a time, the description kept short.
    if (++typed % 200 == 0) {
      state.PauseTiming();
      rig.view().composer().set_prompt("thirty-two chords");
      QCoreApplication::processEvents();
      state.ResumeTiming();
    }
    // A press and release, then every event they cause is handled, so each figure covers the
    // keystroke to the end of its work.
    QTest::keyClick(prompt, Qt::Key_A);
    QCoreApplication::processEvents();
  }
}
BENCHMARK(BM_ComposeViewKeystroke)->Unit(benchmark::kMicrosecond);

}  // namespace

#include "common/widgets_bench_main.hpp"
