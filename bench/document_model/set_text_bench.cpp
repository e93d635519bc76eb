// One keystroke in the code editor: DocumentModel::set_text of the edited
// 100 KB source, which also replaces the document's content box. With 10,
// 100 and 1,000 sources of 100 KB (1 MB to 100 MB of text) the cost must not
// follow the total bytes: unchanged texts are shared, never copied.

#include <benchmark/benchmark.h>

#include <future>
#include <string>

#include "tonvel_ui/models/document_model.hpp"
#include "tonvel_ui/models/manual_scheduler.hpp"
#include "tonvel_ui/models/tonvel_document.hpp"

namespace {

using namespace tonvel_ui::models;

constexpr std::size_t kSourceBytes = 100 * 1024;

class SilentEngine final : public EngineHandle {
 public:
  void play() override {}
  void pause() override {}
  void stop() override {}
  void seek(double) override {}
  TransportState state() const override { return TransportState::Stopped; }
  double position() const override { return 0; }
  void set_loop(bool, double, double) override {}
  void set_metronome(bool, float, std::uint32_t) override {}
  void set_monitor_gain(float) override {}
  void set_gain(StripID, float) override {}
  void set_pan(StripID, float) override {}
  void set_mute(StripID, bool) override {}
  void set_solo(StripID, bool) override {}
  std::uint64_t note_on(std::uint32_t, float, float) override { return 0; }
  void note_off(std::uint32_t, std::uint64_t) override {}
  void all_notes_off() override {}
  std::vector<StripMeter> meters() const override { return {}; }
  EngineStatistics statistics() const override { return {}; }
};

class NoAudio final : public AudioPort {
 public:
  DocumentModel* owner() const override { return nullptr; }
  void set_owner(DocumentModel*) override {}
  EngineHandle& engine() override { return engine_; }
  bool device_enabled() const override { return false; }
  bool output_running() const override { return false; }
  void ensure_running() override {}
  std::future<std::expected<void, tonvel_bridge::TonvelError>> load_program(tonvel_bridge::CompilerSession&) override {
    std::promise<std::expected<void, tonvel_bridge::TonvelError>> p;
    p.set_value({});
    return p.get_future();
  }

 private:
  SilentEngine engine_;
};

void BM_SetTextKeystroke(benchmark::State& state) {
  const auto sources = static_cast<std::size_t>(state.range(0));
  TonvelDocument document;
  DocumentContent content = document.snapshot();
  const std::string body(kSourceBytes, 'x');
  for (std::size_t i = 0; i < sources; ++i) {
    content.bundle.sources["src/part" + std::to_string(i) + ".tonvel"] = share_text(body);
  }
  document.box().set_content(content);
  NoAudio audio;
  ManualScheduler clock;
  DocumentModel model(document, audio, clock);
  const std::string path = "src/part0.tonvel";
  std::string text = body;
  for (auto _ : state) {
    // A different character each time, as typing makes.
    text.back() = text.back() == 'a' ? 'b' : 'a';
    model.set_text(text, path);
    benchmark::DoNotOptimize(model.revision());
  }
  state.counters["total_MB"] = static_cast<double>(sources * kSourceBytes) / 1e6;
}

BENCHMARK(BM_SetTextKeystroke)->Arg(10)->Arg(100)->Arg(1000)->Unit(benchmark::kMicrosecond);

}  // namespace
