#pragma once
// What the wave lab's view tests stand on: the parts a window lends its
// workspaces; a window (its program in the fake engine unless asked
// otherwise) with the wave lab's workspace over it and the tool table's
// parts; and the fake engine's tap filled with a test signal.

#include <QTest>
#include <QWidget>
#include <cstddef>
#include <memory>
#include <utility>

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
#include "tonvel_ui/views/wavelab/wave_lab_tools.hpp"
#include "tonvel_ui/views/window_parts.hpp"

namespace tonvel_ui::views::testing {

// What a window lends its workspaces, over settings of its own and fakes of
// the dialogs, the command runner and the window's services.
struct LentWindowParts {
  models::MemorySettings settings;
  models::NotificationHub hub;
  NoDialogs ui;
  RecordedCommands commands;
  models::testing::FakeWindowServices services;
  std::unique_ptr<models::AssistantModel> assistant;
  std::unique_ptr<models::DocumentationModel> documentation;
  std::unique_ptr<models::InstrumentLabWorkspace> instrument_lab;
  models::WaveLabVisit wave_lab;
  WindowParts parts;

  LentWindowParts(models::DocumentModel& model, models::UndoManager& undo)
      : assistant(make_assistant_model(model, settings, ui, services)),
        documentation(make_documentation_model(model, settings, services)),
        instrument_lab(make_instrument_lab_workspace(model, settings, services)),
        wave_lab(model, settings),
        parts{model, undo, commands, settings, hub, ui, services, *assistant, *documentation, *instrument_lab, wave_lab} {}
};

struct WaveLabRig {
  models::testing::TestWindow w;
  LentWindowParts lent{w.model, w.undo};
  models::MemorySettings& settings = lent.settings;
  models::WaveLabWorkspace workspace{w.model, settings, false};
  WaveLabToolParts tool_parts{workspace.signal(), workspace.refresh(), lent.parts};

  explicit WaveLabRig(bool in_engine = true) {
    if (in_engine) QVERIFY(models::testing::compile_with(w, models::testing::compiled(), true));
  }
  models::testing::FakeEngine& engine() { return w.audio.engine_record; }

  // The view the tool table builds for `tool`; none when it is no `View`.
  template <typename View>
  std::unique_ptr<View> make(core::WaveLabTool tool) {
    QWidget* made = make_wave_lab_tool(tool, tool_parts);
    auto* view = qobject_cast<View*>(made);
    if (view == nullptr) delete made;
    return std::unique_ptr<View>(view);
  }
};

// The tap holds `frames` frames, `frame(i)` giving frame i's left and right
// samples as a pair; what counts as written is the caller's.
template <typename Frame>
void fill_tap(models::testing::FakeEngine& engine, std::size_t frames, Frame frame) {
  engine.tap_left.resize(frames);
  engine.tap_right.resize(frames);
  for (std::size_t i = 0; i < frames; ++i) {
    const auto [left, right] = frame(i);
    engine.tap_left[i] = static_cast<float>(left);
    engine.tap_right[i] = static_cast<float>(right);
  }
}

}  // namespace tonvel_ui::views::testing
