#pragma once
// The preview render of a window's composition as the tests answer it over
// the fake compiler session: the mix and the stems of the two tracks
// "piano" and "lead", written by the test where the render asked.

#include <QTest>
#include <cstdint>
#include <functional>
#include <string>

#include "tonvel_bridge/render_export.hpp"
#include "tonvel_ui/models/document_model.hpp"
#include "tonvel_ui/models/preview_export.hpp"
#include "tonvel_ui/testing/manual_executor.hpp"
#include "tonvel_ui/testing/model_test_support.hpp"

namespace tonvel_ui::models::testing {

// Moves the clock past the preview's delay and answers the render it asks
// for: each file written by `write` and reported as `frames` frames at
// 48 kHz, then decoded on the executor; whether the preview arrived.
inline bool answer_preview_render(DocumentModel& model, FakeCompiler& compiler, ManualScheduler& clock,
                                  ManualExecutor& executor, const std::function<bool(const std::string&)>& write,
                                  std::int64_t frames) {
  clock.advance(PreviewExport::kPreviewDelay + 0.01);
  if (compiler.render_options.empty()) return false;
  const std::string mix = compiler.render_options.back().path;
  const auto stems = tonvel_bridge::stem_paths(mix, "wav", {"piano", "lead"});
  if (!stems) return false;
  tonvel_bridge::RenderResult rendered;
  rendered.ok = true;
  for (const std::string& path : {mix, (*stems)[0], (*stems)[1]}) {
    if (!write(path)) return false;
    rendered.files.push_back({path, frames, 48000, 2, -6, -6, -9});
  }
  if (!compiler.answer_render(rendered)) return false;
  return QTest::qWaitFor([&] {
    executor.run_all();
    return model.preview_export().preview_revision() >= 0;
  });
}

}  // namespace tonvel_ui::models::testing
