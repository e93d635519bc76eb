// One keystroke in the code editor: the sources' set_text of the edited
// 100 KB source, which also replaces the document's content box. With 10,
// 100 and 1,000 sources of 100 KB (1 MB to 100 MB of text) the cost must not
// follow the total bytes: unchanged texts are shared, never copied.

#include <benchmark/benchmark.h>

#include <string>

#include "silent_audio.hpp"
#include "tonvel_ui/models/document_model.hpp"
#include "tonvel_ui/models/document_project.hpp"
#include "tonvel_ui/models/source_edits.hpp"
#include "tonvel_ui/models/tonvel_document.hpp"
#include "tonvel_ui/testing/library_compiler.hpp"
#include "tonvel_ui/testing/manual_executor.hpp"
#include "tonvel_ui/testing/manual_scheduler.hpp"

namespace {

using namespace tonvel_ui::models;
using tonvel_bench::SilentAudio;

constexpr std::size_t kSourceBytes = 100 * 1024;

void BM_SetTextKeystroke(benchmark::State& state) {
  const auto sources = static_cast<std::size_t>(state.range(0));
  TonvelDocument document;
  DocumentContent content = document.snapshot();
  const std::string body(kSourceBytes, 'x');
  for (std::size_t i = 0; i < sources; ++i) {
    content.bundle.sources["src/part" + std::to_string(i) + ".tonvel"] = share_text(body);
  }
  document.box().set_content(content);
  SilentAudio audio;
  ManualScheduler clock;
  ManualExecutor executor;
  DocumentModel model(document, {audio, clock, executor, tonvel_ui::models::testing::library_compiler()});
  const std::string path = "src/part0.tonvel";
  std::string text = body;
  for (auto _ : state) {
    // A different character each time, as typing makes.
    text.back() = text.back() == 'a' ? 'b' : 'a';
    model.sources().set_text(text, path);
    benchmark::DoNotOptimize(model.project().revision());
  }
  state.counters["total_MB"] = static_cast<double>(sources * kSourceBytes) / 1e6;
}

BENCHMARK(BM_SetTextKeystroke)->Arg(10)->Arg(100)->Arg(1000)->Unit(benchmark::kMicrosecond);

}  // namespace
