// The assistant workspace's chat as it grows: at 500 messages, one more
// exchange (the user's message and the model's answer) is appended, laid
// out and drawn. The workspace is the one the window's table makes, over a
// local provider whose transport answers at once from a queue.

#include <benchmark/benchmark.h>

#include <QPlainTextEdit>
#include <memory>

#include "assistant_bench_app.hpp"
#include "tonvel_ui/models/assistant/assistant_agent.hpp"
#include "tonvel_ui/models/assistant/assistant_model.hpp"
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
#include "tonvel_ui/views/workspaces.hpp"

namespace {

using namespace tonvel_ui;

// Builds a body in the chat-completions shape with one choice that stops normally; for n = 3 the
// content reads "Answer 3 with **some** text and `code`.", so each answer can be told apart from
// the others.
QByteArray chat_bench_answer(int n) {
  return QByteArray(R"({"choices":[{"message":{"content":"Answer )") + QByteArray::number(n) +
         R"( with **some** text and `code`."},"finish_reason":"stop"}]})";
}

// Members are built in declaration order, so the models are made after the window, settings,
// dialogs and services they take. They are destroyed in reverse order, so the space goes before
// the models it refers to.
struct ChatBenchRig {
  models::testing::TestWindow window;
  models::MemorySettings settings;
  models::NotificationHub hub;
  views::testing::NoDialogs ui;
  views::testing::RecordedCommands commands;
  // The library's sessions, as the window lends them.
  models::testing::FakeWindowServices services = models::testing::FakeWindowServices::over_library();
  std::unique_ptr<models::AssistantModel> assistant = views::make_assistant_model(window.model, settings, ui, services);
  std::unique_ptr<models::DocumentationModel> documentation =
      views::make_documentation_model(window.model, settings, services);
  std::unique_ptr<models::InstrumentLabWorkspace> instrument_lab =
      views::make_instrument_lab_workspace(window.model, settings, services);
  std::unique_ptr<models::WaveLabVisit> wave_lab = std::make_unique<models::WaveLabVisit>(window.model, settings);
  std::unique_ptr<views::AssistantSpace> space;
  int sent = 0;

  ChatBenchRig() {
    // Set before make_workspace runs, so the assistant space is made over the local provider.
    settings.values[QStringLiteral("assistantProvider")] = QStringLiteral("local");
    // The cast relies on the assistant space being what make_workspace returns for
    // Space::assistant; the unique_ptr then owns it.
    space.reset(static_cast<views::AssistantSpace*>(views::make_workspace(
        core::Space::assistant, {window.model, window.undo, commands, settings, hub, ui, services, *assistant, *documentation, *instrument_lab, *wave_lab})));
    space->resize(1200, 800);
    space->show();
    settle();
  }

  void settle() {
    // Several passes rather than one, so events posted while earlier ones were handled also run
    // before the next step.
    for (int i = 0; i < 8; ++i) QCoreApplication::processEvents();
  }

  // One message and its answer, drawn.
  void exchange() {
    // Queued before submit, since the fake transport answers from this queue; the first exchange
    // queues "Answer 0" and sends "Question 1".
    ui.http->results.push_back(models::HTTPAnswer{chat_bench_answer(sent), 200});
    space->input()->setPlainText(QStringLiteral("Question %1, a line of ordinary length.").arg(++sent));
    space->submit();
    settle();
    space->repaint();
  }
};

void BM_ChatAppendAt500Messages(benchmark::State& state) {
  tonvel_bench::assistant_bench_application();
  ChatBenchRig rig;
  while (rig.space->agent()->messages().size() < 500) rig.exchange();
  for (auto _ : state) rig.exchange();
  // Reports the count after the timed exchanges, which is above 500 by what they appended.
  state.counters["messages"] = static_cast<double>(rig.space->agent()->messages().size());
  state.SetLabel("one exchange: two bubbles appended, laid out and drawn");
}
// A fixed number of iterations keeps the final chat length the same from run to run.
BENCHMARK(BM_ChatAppendAt500Messages)->Iterations(40)->Unit(benchmark::kMillisecond);

}  // namespace
