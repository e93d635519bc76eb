#pragma once
// A window over the bridge's real audio host and engine with the null
// output, and a clock moved by hand: for tests that compile and render
// through the library. Its heavy work runs on a thread pool, or on an
// executor the test runs by hand (`Work` = ManualExecutor) where runs must
// wait for it.

#include <memory>

#include "tonvel_ui/testing/model_test_support.hpp"
#include "tonvel_bridge/null_audio_output.hpp"
#include "tonvel_ui/models/audio_service.hpp"
#include "tonvel_ui/models/bridge_audio_host.hpp"
#include "tonvel_ui/models/preview_export.hpp"
#include "tonvel_ui/models/settings_store.hpp"

namespace tonvel_ui::models::testing {

template <typename Work>
struct EngineWindowOver {
  MemorySettings settings;
  AudioService service{std::make_unique<BridgeAudioHost>(std::make_unique<tonvel_bridge::NullAudioOutput>()),
                       settings};
  TonvelDocument document;
  ManualScheduler clock;
  Work executor;
  DocumentModel model{document, {service, clock, executor, library_compiler()}};
  PreviewExport& preview = model.preview_export();
  CompileCycle& cycle = model.compile_cycle();
};

using EngineWindow = EngineWindowOver<ThreadPoolExecutor>;

}  // namespace tonvel_ui::models::testing
