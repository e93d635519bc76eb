// What a window does after each compile to show the composition's
// waveforms: it renders the whole piece quietly as a 32-bit float mix and
// one stem per track, then decodes the files and installs them for the
// wave lab, the master waveform and the assistant. Here a three-minute
// piece of six tracks (six stems beside the mix) goes through the window's
// model over the library's own compiler session, and each step is timed
// apart:
//   compile_s  from asking for the compile to its answer on the main thread;
//   render_s   from the preview's start (its 0.45 s wait skipped) to the
//              first file's decoding;
//   decode_s   decoding the mix and the stems (one after the other on the
//              window's executor, as the window does it), and decode_cpu_s
//              the processor time that took;
//   install_s  from the last file decoded to the preview installed;
//   decode_share  decode_s over the time from the compile's answer to the
//              preview installed.
// The decoding should be a small part of the wait for the preview: the
// rendering is the work, the reading back is not.

#include <benchmark/benchmark.h>

#include <QCoreApplication>
#include <QEventLoop>

#include <time.h>

#include <chrono>
#include <cstdlib>
#include <functional>
#include <mutex>
#include <string>

#include "common/generated_sources.hpp"
#include "document_model/silent_audio.hpp"
#include "tonvel_testing/temp_dir.hpp"
#include "tonvel_ui/models/compile_cycle.hpp"
#include "tonvel_ui/models/document_model.hpp"
#include "tonvel_ui/models/manual_scheduler.hpp"
#include "tonvel_ui/models/preview_export.hpp"
#include "tonvel_ui/models/source_edits.hpp"
#include "tonvel_ui/models/thread_pool_executor.hpp"
#include "tonvel_ui/models/tonvel_document.hpp"

namespace {

using namespace tonvel_ui::models;
using Clock = std::chrono::steady_clock;

double seconds_between(Clock::time_point from, Clock::time_point to) {
  return std::chrono::duration<double>(to - from).count();
}

// Processor time of the calling thread: what decoding costs whatever the
// machine's load.
double thread_cpu_seconds() {
  timespec t{};
  ::clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
  return static_cast<double>(t.tv_sec) + static_cast<double>(t.tv_nsec) * 1e-9;
}

// The library's decoder, timed: when the first file started and the last
// ended, and the time spent decoding. It runs on the executor's thread.
class TimedDecoder {
 public:
  AudioDecoder decoder() {
    return [this](const std::string& path) {
      const Clock::time_point start = Clock::now();
      const double cpu_start = thread_cpu_seconds();
      DecodeAnswer answer = tonvel_bridge::DecodedAudio::open(path);
      const double cpu = thread_cpu_seconds() - cpu_start;
      const Clock::time_point end = Clock::now();
      std::lock_guard lock(mutex_);
      if (files_ == 0) first_start_ = start;
      last_end_ = end;
      busy_ += seconds_between(start, end);
      cpu_ += cpu;
      ++files_;
      return answer;
    };
  }

  void reset() {
    std::lock_guard lock(mutex_);
    files_ = 0;
    busy_ = 0;
    cpu_ = 0;
  }
  struct Record {
    int files;
    double busy;
    double cpu;
    Clock::time_point first_start;
    Clock::time_point last_end;
  };
  Record record() {
    std::lock_guard lock(mutex_);
    return {files_, busy_, cpu_, first_start_, last_end_};
  }

 private:
  std::mutex mutex_;
  int files_ = 0;
  double busy_ = 0;
  double cpu_ = 0;
  Clock::time_point first_start_;
  Clock::time_point last_end_;
};

// Runs the main thread's events until `done` holds.
void spin_until(const std::function<bool()>& done) {
  while (!done()) QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents, 50);
}

void BM_PreviewAfterCompile(benchmark::State& state) {
  // The preview goes to the caches folder of the document: a private one.
  tonvel_testing::TempDir caches("preview-bench");
  ::setenv("XDG_CACHE_HOME", caches.path().c_str(), 1);
  TonvelDocument document;
  tonvel_bench::SilentAudio audio;
  ManualScheduler clock;
  ThreadPoolExecutor executor;
  TimedDecoder decoder;
  DocumentModel model(document, {audio, clock, executor, nullptr, decoder.decoder()});
  const std::string piece = tonvel_bench::six_stem_composition();

  double compile_s = 0, render_s = 0, decode_s = 0, decode_cpu_s = 0, install_s = 0, share = 0;
  int files = 0;
  int round = 0;
  for (auto _ : state) {
    // A new revision each time, as an edit makes.
    model.sources().set_text(piece + "// round " + std::to_string(++round) + "\n", "src/main.tonvel");
    decoder.reset();
    const Clock::time_point asked = Clock::now();
    bool answered = false;
    bool ok = false;
    model.compile_cycle().compile(false, [&](bool result) {
      answered = true;
      ok = result;
    });
    spin_until([&] { return answered; });
    const Clock::time_point compiled = Clock::now();
    if (!ok) {
      state.SkipWithError("the piece did not compile");
      return;
    }
    const std::int64_t revision = model.compile_cycle().compiled_revision();
    clock.advance(PreviewExport::kPreviewDelay);
    spin_until([&] { return model.preview_export().preview_revision() == revision; });
    const Clock::time_point installed = Clock::now();
    const TimedDecoder::Record decoded = decoder.record();
    state.SetIterationTime(seconds_between(asked, installed));

    compile_s += seconds_between(asked, compiled);
    render_s += seconds_between(compiled, decoded.first_start);
    decode_s += decoded.busy;
    decode_cpu_s += decoded.cpu;
    install_s += seconds_between(decoded.last_end, installed);
    share += decoded.busy / seconds_between(compiled, installed);
    files = decoded.files;
  }
  const auto per_round = benchmark::Counter::kAvgIterations;
  state.counters["compile_s"] = benchmark::Counter(compile_s, per_round);
  state.counters["render_s"] = benchmark::Counter(render_s, per_round);
  state.counters["decode_s"] = benchmark::Counter(decode_s, per_round);
  state.counters["decode_cpu_s"] = benchmark::Counter(decode_cpu_s, per_round);
  state.counters["install_s"] = benchmark::Counter(install_s, per_round);
  state.counters["decode_share"] = benchmark::Counter(share, per_round);
  state.counters["files"] = files;
}

BENCHMARK(BM_PreviewAfterCompile)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(3);

}  // namespace

int main(int argc, char** argv) {
  QCoreApplication app(argc, argv);
  benchmark::Initialize(&argc, argv);
  if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}
