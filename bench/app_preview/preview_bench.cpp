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
//   decode_s   from the first file's decoding to the last file decoded
//              (on the window's executor, as the window does it), and
//              decode_user_s and decode_sys_s the processor time the files
//              took in user space and in the kernel;
//   install_s  from the last file decoded to the preview installed;
//   decode_share  decode_s over the time from the compile's answer to the
//              preview installed.
// The decoding should be a small part of the wait for the preview: the
// rendering is the work, the reading back is not.

#include <benchmark/benchmark.h>

#include <QCoreApplication>
#include <QEventLoop>

#include <sys/resource.h>

#include <algorithm>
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
#include "tonvel_ui/models/preview_export.hpp"
#include "tonvel_ui/models/source_edits.hpp"
#include "tonvel_ui/models/thread_pool_executor.hpp"
#include "tonvel_ui/models/tonvel_document.hpp"
#include "tonvel_ui/testing/library_compiler.hpp"
#include "tonvel_ui/testing/manual_scheduler.hpp"

namespace {

using namespace tonvel_ui::models;
using Clock = std::chrono::steady_clock;

double seconds_between(Clock::time_point from, Clock::time_point to) {
  return std::chrono::duration<double>(to - from).count();
}

// Processor time of the calling thread, in user space and in the kernel
// (which gives a decoded file its fresh memory): what decoding costs
// whatever the machine's load.
struct ThreadTimes {
  double user = 0;
  double system = 0;
};

ThreadTimes thread_times() {
  rusage usage{};
  ::getrusage(RUSAGE_THREAD, &usage);
  auto seconds = [](const timeval& t) { return static_cast<double>(t.tv_sec) + static_cast<double>(t.tv_usec) * 1e-6; };
  return {seconds(usage.ru_utime), seconds(usage.ru_stime)};
}

// The library's decoder, timed: when the first file started and the last
// ended, and the processor time spent decoding. It runs on the executor's
// threads.
class TimedDecoder {
 public:
  AudioDecoder decoder() {
    return [this](const std::string& path) {
      const Clock::time_point start = Clock::now();
      const ThreadTimes before = thread_times();
      DecodeAnswer answer = tonvel_bridge::DecodedAudio::open(path);
      const ThreadTimes after = thread_times();
      const Clock::time_point end = Clock::now();
      std::lock_guard lock(mutex_);
      first_start_ = files_ == 0 ? start : std::min(first_start_, start);
      last_end_ = files_ == 0 ? end : std::max(last_end_, end);
      user_ += after.user - before.user;
      system_ += after.system - before.system;
      ++files_;
      return answer;
    };
  }

  void reset() {
    std::lock_guard lock(mutex_);
    files_ = 0;
    user_ = 0;
    system_ = 0;
  }
  struct Record {
    int files;
    double user;
    double system;
    Clock::time_point first_start;
    Clock::time_point last_end;
  };
  Record record() {
    std::lock_guard lock(mutex_);
    return {files_, user_, system_, first_start_, last_end_};
  }

 private:
  std::mutex mutex_;
  int files_ = 0;
  double user_ = 0;
  double system_ = 0;
  Clock::time_point first_start_;
  Clock::time_point last_end_;
};

// Runs the main thread's events until `done` holds, sleeping between them
// (every answer the model waits for arrives as an event), so that the main
// thread takes no processor from the work it waits for.
void run_events_until(const std::function<bool()>& done) {
  while (!done()) QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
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
  DocumentModel model(document,
                      {audio, clock, executor, tonvel_ui::models::testing::library_compiler(), decoder.decoder()});
  const std::string piece = tonvel_bench::six_stem_composition();

  double compile_s = 0, render_s = 0, decode_s = 0, decode_user_s = 0, decode_sys_s = 0, install_s = 0, share = 0;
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
    run_events_until([&] { return answered; });
    const Clock::time_point compiled = Clock::now();
    if (!ok) {
      state.SkipWithError("the piece did not compile");
      return;
    }
    const std::int64_t revision = model.compile_cycle().compiled_revision();
    clock.advance(PreviewExport::kPreviewDelay);
    run_events_until([&] { return model.preview_export().preview_revision() == revision; });
    const Clock::time_point installed = Clock::now();
    const TimedDecoder::Record decoded = decoder.record();
    state.SetIterationTime(seconds_between(asked, installed));

    compile_s += seconds_between(asked, compiled);
    render_s += seconds_between(compiled, decoded.first_start);
    decode_s += seconds_between(decoded.first_start, decoded.last_end);
    decode_user_s += decoded.user;
    decode_sys_s += decoded.system;
    install_s += seconds_between(decoded.last_end, installed);
    share += seconds_between(decoded.first_start, decoded.last_end) / seconds_between(compiled, installed);
    files = decoded.files;
  }
  const auto per_round = benchmark::Counter::kAvgIterations;
  state.counters["compile_s"] = benchmark::Counter(compile_s, per_round);
  state.counters["render_s"] = benchmark::Counter(render_s, per_round);
  state.counters["decode_s"] = benchmark::Counter(decode_s, per_round);
  state.counters["decode_user_s"] = benchmark::Counter(decode_user_s, per_round);
  state.counters["decode_sys_s"] = benchmark::Counter(decode_sys_s, per_round);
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
