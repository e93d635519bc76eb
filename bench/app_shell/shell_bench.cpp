// A playing tick of a document window: the ticker moves the position (and,
// every tenth tick, the engine statistics); the position readout, the
// engine line and the playhead repaint, nothing else. The piece has 3,000
// bars and the master strip shows a ten-minute stereo preview 1,280 points
// wide. The budget: under 1 ms per tick.
//
// Then a whole window built, shown and laid out, closed again (the budget:
// under 50 ms).

#include <benchmark/benchmark.h>

#include <QApplication>
#include <cmath>
#include <numbers>

#include "tonvel_render/file.hpp"
#include "tonvel_testing/temp_dir.hpp"
#include "tonvel_ui/models/notification_hub.hpp"
#include "tonvel_ui/models/settings_store.hpp"
#include "tonvel_ui/models/transport.hpp"
#include "tonvel_ui/testing/fake_secret_store.hpp"
#include "tonvel_ui/testing/fake_transport.hpp"
#include "tonvel_ui/testing/model_test_support.hpp"
#include "tonvel_ui/views/master_strip.hpp"
#include "tonvel_ui/views/root_view.hpp"
#include "tonvel_ui/views/ui_services.hpp"
#include "tonvel_ui/views/waveform_view.hpp"
#include "zuph/document_controller.hpp"
#include "zuph/document_window.hpp"

namespace {

using namespace tonvel_ui::models;
using namespace tonvel_ui::models::testing;

constexpr std::uint32_t kRate = 48000;
constexpr int kPreviewMinutes = 10;
constexpr int kBars = 3000;

class SilentUi final : public tonvel_ui::views::UiServices {
 public:
  void alert(QWidget*, AlertStyle, const QString&, const QString&) override {}
  SaveAnswer ask_to_save(QWidget*, const QString&) override { return SaveAnswer::dontSave; }
  std::optional<std::filesystem::path> save_path(QWidget*, const QString&, const QString&, const QString&) override {
    return std::nullopt;
  }
  std::vector<std::filesystem::path> open_paths(QWidget*) override { return {}; }
  std::optional<std::filesystem::path> open_file(QWidget*, const QString&, const QString&) override {
    return std::nullopt;
  }
  bool reduce_motion() const override { return false; }
  void set_clipboard_text(const QString&) override {}
  void show_in_folder(const std::filesystem::path&) override {}
  void open_web_address(const QString&) override {}
  tonvel_ui::models::SecretStore& secret_store() override { return secrets_; }
  std::unique_ptr<tonvel_ui::models::HTTPTransport> make_transport() override {
    return std::make_unique<tonvel_ui::models::testing::FakeTransport>(
        std::make_shared<tonvel_ui::models::testing::FakeTransport::Record>());
  }

 private:
  tonvel_ui::models::testing::FakeSecretStore secrets_;
};

// One application for the process, never torn down: the windows' fonts
// and styles outlive the benchmarks' statics.
QApplication& application() {
  static int argc = 1;
  static char name[] = "tonvel_bench_app_shell";
  static char* argv[] = {name, nullptr};
  static QApplication* app = new QApplication(argc, argv);
  return *app;
}

struct BenchShell {
  MemorySettings settings;
  FakeAudio audio;
  ManualScheduler clock;
  ManualExecutor executor;
  NotificationHub hub;
  SilentUi ui;
  std::vector<FakeCompiler*> compilers;
  zuph::DocumentController documents{tonvel_ui::views::ShellServices{
      audio, clock, executor, settings, hub, ui, [this] {
        auto c = std::make_unique<FakeCompiler>();
        compilers.push_back(c.get());
        return c;
      }}};
};

// 3,000 bars of four beats at 120 bpm (100 minutes of bars; the preview
// covers the first ten).
tonvel_bridge::Timeline long_piece() {
  tonvel_bridge::Timeline t = two_tracks(kBars * 2.0);
  t.key = "D minor";
  for (int i = 0; i < kBars; ++i) {
    tonvel_bridge::TimelineBar bar;
    bar.number = i + 1;
    bar.at_sec = i * 2.0;
    for (int b = 0; b < 4; ++b) bar.beat_sec.push_back(bar.at_sec + b * 0.5);
    t.bars.push_back(std::move(bar));
  }
  return t;
}

std::expected<std::shared_ptr<const tonvel_bridge::DecodedAudio>, std::string> ten_minutes() {
  static tonvel_testing::TempDir dir("tonvel-bench-shell");
  const auto frames = static_cast<std::size_t>(kPreviewMinutes * 60 * kRate);
  std::vector<float> left(frames), right(frames);
  for (std::size_t i = 0; i < frames; ++i) {
    const double t = static_cast<double>(i) / kRate;
    const double swell = 0.5 + 0.45 * std::sin(2 * std::numbers::pi * t / 7.3);
    left[i] = static_cast<float>(swell * std::sin(2 * std::numbers::pi * 220 * t));
    right[i] = static_cast<float>(swell * std::sin(2 * std::numbers::pi * 330 * t));
  }
  const auto path = dir / "preview.wav";
  tonvel_render::file::EncodeOptions options;
  options.sample_format = tonvel_render::file::SampleFormat::Pcm16;
  const auto written = tonvel_render::file::write_audio_file(
      path, tonvel_render::AudioData::stereo(kRate, std::move(left), std::move(right)), options);
  if (!written) return std::unexpected(written.error());
  auto opened = tonvel_bridge::DecodedAudio::open(path.string());
  if (!opened) return std::unexpected(opened.error().description());
  return std::shared_ptr<const tonvel_bridge::DecodedAudio>(*opened);
}

void BM_PlayingTick(benchmark::State& state) {
  application();
  // Made once: the benchmark runs this function more than once.
  static const auto preview = ten_minutes();
  if (!preview) {
    state.SkipWithError(("the preview could not be made: " + preview.error()).c_str());
    return;
  }
  BenchShell shell;
  zuph::DocumentWindow* w = shell.documents.new_document(true);
  QCoreApplication::processEvents();
  shell.compilers.back()->answer_compile(compiled(long_piece()));
  auto& model = w->root().model();
  // The preview as the strip shows it once it has arrived.
  auto* strip = w->root().master_strip();
  strip->waveform()->set_audio(*preview, 0, kPreviewMinutes * 60.0, true);
  strip->waveform()->show();
  strip->playhead()->show();
  QCoreApplication::processEvents();
  // Playing: the engine reports where it is; every tick reads it.
  shell.audio.lender().borrow(model.transport());
  model.transport().play();
  for (int i = 0; i < 3; ++i) shell.compilers.back()->answer_load();
  QCoreApplication::processEvents();
  double at = 0;
  for (auto _ : state) {
    at += Transport::kTickInterval;
    shell.audio.engine_record.at = std::fmod(at, kPreviewMinutes * 60.0);
    shell.audio.engine_record.statistics_record.callbacks += 1;
    shell.clock.advance(Transport::kTickInterval);
    // The repaints the tick asked for.
    QCoreApplication::processEvents();
  }
  state.counters["playing"] = model.transport().is_playing() ? 1 : 0;
  w->close();
  QCoreApplication::processEvents();
}
BENCHMARK(BM_PlayingTick)->Unit(benchmark::kMicrosecond);

void BM_WindowBuilt(benchmark::State& state) {
  application();
  BenchShell shell;
  for (auto _ : state) {
    zuph::DocumentWindow* w = shell.documents.new_document(true);
    QCoreApplication::processEvents();
    benchmark::DoNotOptimize(w->root().workspace());
    state.PauseTiming();
    w->close();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    state.ResumeTiming();
  }
}
BENCHMARK(BM_WindowBuilt)->Unit(benchmark::kMillisecond);

}  // namespace
