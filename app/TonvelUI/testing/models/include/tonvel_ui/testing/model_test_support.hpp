#pragma once
// Fakes of the bridge for model tests: an engine and an audio service that
// record calls, and a compiler session whose answers the test releases by
// hand; a window built over them; timelines and compile results to answer
// with; the library's own session for the tests that keep it; and a wait
// for the answers of the real session (which come from its worker thread)
// that runs the event loop.

#include <QCoreApplication>
#include <QTest>
#include <algorithm>
#include <cstdint>
#include <deque>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "tonvel_bridge/lab.hpp"
#include "tonvel_bridge/sound_output.hpp"
#include "tonvel_ui/models/compile_cycle.hpp"
#include "tonvel_ui/models/compiler_port.hpp"
#include "tonvel_ui/models/document_model.hpp"
#include "tonvel_ui/models/document_project.hpp"
#include "tonvel_ui/models/engine_lender.hpp"
#include "tonvel_ui/models/engine_port.hpp"
#include "tonvel_ui/models/templates.hpp"
#include "tonvel_ui/models/thread_pool_executor.hpp"
#include "tonvel_ui/models/tonvel_document.hpp"
#include "tonvel_ui/models/undo_manager.hpp"
#include "tonvel_ui/testing/library_compiler.hpp"
#include "tonvel_ui/testing/manual_executor.hpp"
#include "tonvel_ui/testing/manual_scheduler.hpp"

namespace tonvel_ui::models::testing {

// Records every call as a line of text; answers what the test sets.
class FakeEngine final : public EngineHandle {
 public:
  std::vector<std::string> calls;
  TransportState transport = TransportState::stopped;
  double at = 0;
  std::vector<MeterReading> readings;
  EngineStatistics statistics_record;
  std::uint64_t next_note = 100;
  double rate = 48000;
  // The tap's recording, oldest frame first; its count of frames written
  // is the length unless set otherwise.
  std::vector<float> tap_left;
  std::vector<float> tap_right;
  std::optional<std::uint64_t> tap_written;

  void play() override {
    calls.push_back("play");
    transport = TransportState::playing;
  }
  void pause() override {
    calls.push_back("pause");
    transport = TransportState::paused;
  }
  void stop() override {
    calls.push_back("stop");
    transport = TransportState::stopped;
  }
  void seek(double s) override { calls.push_back("seek " + std::to_string(s)); }
  TransportState state() const override { return transport; }
  double position() const override { return at; }
  void set_loop(bool on, double a, double b) override {
    calls.push_back("loop " + std::to_string(on) + " " + std::to_string(a) + " " + std::to_string(b));
  }
  void set_metronome(bool on, float db, std::uint32_t bars) override {
    calls.push_back("metronome " + std::to_string(on) + " " + std::to_string(db) + " " + std::to_string(bars));
  }
  void set_monitor_gain(float db) override { calls.push_back("monitor " + std::to_string(db)); }
  void set_gain(StripID s, float db) override { calls.push_back("gain " + std::to_string(s.id) + " " + std::to_string(db)); }
  void set_pan(StripID s, float p) override { calls.push_back("pan " + std::to_string(s.id) + " " + std::to_string(p)); }
  void set_mute(StripID s, bool m) override { calls.push_back("mute " + std::to_string(s.id) + " " + std::to_string(m)); }
  void set_solo(StripID s, bool m) override { calls.push_back("solo " + std::to_string(s.id) + " " + std::to_string(m)); }
  std::uint64_t note_on(std::uint32_t track, float pitch, float velocity) override {
    calls.push_back("on " + std::to_string(track) + " " + std::to_string(pitch) + " " + std::to_string(velocity));
    return next_note++;
  }
  void note_off(std::uint32_t track, std::uint64_t id) override {
    calls.push_back("off " + std::to_string(track) + " " + std::to_string(id));
  }
  void all_notes_off() override { calls.push_back("all off"); }
  std::vector<MeterReading> meters() const override { return readings; }
  EngineStatistics statistics() const override { return statistics_record; }
  void reset_statistics() override { calls.push_back("reset statistics"); }
  double sample_rate() const override { return rate; }
  void set_tap(StripID s) override {
    calls.push_back("tap " + std::to_string(static_cast<int>(s.kind)) + " " + std::to_string(s.id));
  }
  std::uint64_t tap_frames() const override { return tap_written.value_or(tap_left.size()); }
  // As the engine: the newest frames, at most 65536, into the buffers' start.
  std::int64_t read_tap(std::vector<float>& left, std::vector<float>& right, std::int64_t frames) const override {
    if (frames <= 0) return 0;
    const std::size_t n = std::min({static_cast<std::size_t>(frames), left.size(), right.size(), std::size_t{65536},
                                    tap_left.size(), tap_right.size()});
    std::copy(tap_left.end() - static_cast<std::ptrdiff_t>(n), tap_left.end(), left.begin());
    std::copy(tap_right.end() - static_cast<std::ptrdiff_t>(n), tap_right.end(), right.begin());
    return static_cast<std::int64_t>(n);
  }

  bool called(const std::string& prefix) const {
    for (const auto& c : calls) {
      if (c.rfind(prefix, 0) == 0) return true;
    }
    return false;
  }
};

// A device that plays nothing but lets a player start: its stream never
// calls back. It counts the streams opened on it.
class SilentSoundOutput final : public tonvel_bridge::SoundOutput {
 public:
  int opened = 0;

  [[nodiscard]] std::expected<std::unique_ptr<tonvel_bridge::SoundStream>, std::string> open(double,
                                                                              tonvel_bridge::SoundRenderer&) override {
    ++opened;
    return std::make_unique<Stream>();
  }

 private:
  class Stream final : public tonvel_bridge::SoundStream {
   public:
    [[nodiscard]] std::expected<void, std::string> start() override { return {}; }
    void stop() override {}
  };
};

// A holder of the engine that notes what the lender tells it: a borrower
// within `window`, as the instrument lab's live session is, or of no window.
class FakeEngineHolder final : public EngineHolder {
 public:
  explicit FakeEngineHolder(EngineLender& lender, DocumentModel* window = nullptr) : lender_(lender), window_(window) {}
  ~FakeEngineHolder() { lender_.forget(*this); }
  FakeEngineHolder(const FakeEngineHolder&) = delete;
  FakeEngineHolder& operator=(const FakeEngineHolder&) = delete;

  // "taken", "given back", "replaced", in order.
  std::vector<std::string> heard;

  DocumentModel* engine_window() const override { return window_; }
  void engine_taken(const EngineHolder&) override { heard.emplace_back("taken"); }
  void engine_given_back() override { heard.emplace_back("given back"); }
  void engine_replaced() override { heard.emplace_back("replaced"); }

 private:
  EngineLender& lender_;
  DocumentModel* window_;
};

// A device that refuses every stream, as one in use by another program does.
class RefusingSoundOutput final : public tonvel_bridge::SoundOutput {
 public:
  std::string reason = "The sound device is in use by another program.";

  [[nodiscard]] std::expected<std::unique_ptr<tonvel_bridge::SoundStream>, std::string> open(double,
                                                                              tonvel_bridge::SoundRenderer&) override {
    return std::unexpected(reason);
  }
};

class FakeAudio final : public AudioPort {
 public:
  FakeEngine engine_record;
  // The engine lent now; a test swaps it to stand for the host's rebuild.
  FakeEngine* current_engine = &engine_record;
  bool enabled = true;
  bool running = false;
  int ensure_calls = 0;
  HostState state;
  double gain_db = -6;
  // The output of finished audio: the application's fallback, the null
  // output, unless a test sets another.
  std::unique_ptr<tonvel_bridge::SoundOutput> sound = std::make_unique<tonvel_bridge::NullSoundOutput>();

  EngineHandle& engine() override { return *current_engine; }
  bool device_enabled() const override { return enabled; }
  bool output_running() const override { return running; }
  void ensure_running() override {
    ++ensure_calls;
    running = true;
  }
  std::shared_ptr<tonvel_bridge::TonvelEngineHandle> engine_handle() override { return nullptr; }
  tonvel_bridge::SoundOutput& sound_output() override { return *sound; }
  const HostState& host_state() const override { return state; }
  double monitor_gain_db() const override { return gain_db; }
  void set_monitor_gain_db(double db) override { gain_db = db; }
};

// A compiler session that answers nothing until the test says so. Calls
// are recorded as lines ("root /x", "overlay src/a.tonvel", "compile
// main.tonvel", "render /x/preview.wav", "export midi /x/a.mid", "load",
// "definition 12"); the answers of each kind are released oldest first.
class FakeCompiler final : public CompilerPort {
 public:
  std::vector<std::string> calls;
  std::vector<Options> compile_options;
  std::vector<std::string> compile_sources;
  std::deque<Reply<CompileAnswer>> compiles;
  std::deque<Reply<RenderAnswer>> renders;
  std::vector<tonvel_bridge::RenderOptions> render_options;
  std::vector<std::shared_ptr<tonvel_bridge::RenderCancellation>> render_cancels;
  std::vector<std::function<void(double)>> render_progress;
  std::deque<Reply<ExportAnswer>> exports;
  std::deque<Reply<LoadAnswer>> loads;
  std::deque<Reply<std::string>> json_exports;
  std::deque<Reply<std::optional<tonvel_bridge::SourceLocation>>> definitions;
  std::deque<Reply<std::vector<tonvel_bridge::DocumentSymbol>>> outlines;
  std::deque<Reply<std::vector<tonvel_bridge::CompletionItem>>> completion_replies;
  // Set when the port goes with its model, with answers still held.
  std::shared_ptr<bool> gone = std::make_shared<bool>(false);

  ~FakeCompiler() override { *gone = true; }

  void set_root(std::optional<std::string> folder) override { calls.push_back("root " + folder.value_or("none")); }
  void set_overlay(std::string path, std::optional<std::string> text) override {
    calls.push_back((text ? "overlay " : "drop ") + path);
  }
  void compile(std::string module_name, std::string source, Options options, Reply<CompileAnswer> reply) override {
    calls.push_back("compile " + module_name);
    compile_sources.push_back(std::move(source));
    compile_options.push_back(std::move(options));
    compiles.push_back(std::move(reply));
  }
  void render(tonvel_bridge::RenderOptions options, std::shared_ptr<tonvel_bridge::RenderCancellation> cancellation,
              std::function<void(double)> progress, Reply<RenderAnswer> reply) override {
    calls.push_back("render " + options.path);
    render_options.push_back(std::move(options));
    render_cancels.push_back(std::move(cancellation));
    render_progress.push_back(std::move(progress));
    renders.push_back(std::move(reply));
  }
  void export_file(std::string format, std::string path, bool, Reply<ExportAnswer> reply) override {
    calls.push_back("export " + format + " " + path);
    exports.push_back(std::move(reply));
  }
  void load(std::shared_ptr<tonvel_bridge::TonvelEngineHandle>, Reply<LoadAnswer> reply) override {
    calls.push_back("load");
    loads.push_back(std::move(reply));
  }
  void has_program(Reply<bool>) override { calls.push_back("has_program"); }
  void export_json(std::string kind, Reply<std::string> reply) override {
    calls.push_back("export_json " + kind);
    json_exports.push_back(std::move(reply));
  }
  void completions(std::string source, std::int64_t offset,
                   Reply<std::vector<tonvel_bridge::CompletionItem>> reply) override {
    calls.push_back("completions " + std::to_string(offset) + " " + source);
    completion_replies.push_back(std::move(reply));
  }
  void hover(std::string, std::int64_t, Reply<std::optional<tonvel_bridge::HoverInfo>>) override {}
  void definition(std::string, std::int64_t offset,
                  Reply<std::optional<tonvel_bridge::SourceLocation>> reply) override {
    calls.push_back("definition " + std::to_string(offset));
    definitions.push_back(std::move(reply));
  }
  void references(std::string, std::int64_t, Reply<std::vector<tonvel_bridge::SourceLocation>>) override {}
  void symbols(std::string, Reply<std::vector<tonvel_bridge::DocumentSymbol>> reply) override {
    outlines.push_back(std::move(reply));
  }
  void signature(std::string, std::int64_t, Reply<std::optional<tonvel_bridge::SignatureInfo>>) override {}

  // Releases the oldest answer of a kind (false when none is pending).
  bool answer_compile(CompileAnswer answer) { return release(compiles, std::move(answer)); }
  bool answer_render(RenderAnswer answer) { return release(renders, std::move(answer)); }
  bool answer_export(ExportAnswer answer) { return release(exports, std::move(answer)); }
  bool answer_json(std::string answer) { return release(json_exports, std::move(answer)); }
  // Answers the newest document request first (answers out of order).
  bool answer_newest_json(std::string text) {
    if (json_exports.empty()) return false;
    Reply<std::string> reply = std::move(json_exports.back());
    json_exports.pop_back();
    reply(std::move(text));
    return true;
  }
  bool answer_load() {
    tonvel_bridge::EngineLoadResult loaded;
    loaded.ok = true;
    return release(loads, LoadAnswer(loaded));
  }
  bool answer_definition(std::optional<tonvel_bridge::SourceLocation> answer) {
    return release(definitions, std::move(answer));
  }
  bool answer_completions(std::vector<tonvel_bridge::CompletionItem> items) {
    return release(completion_replies, std::move(items));
  }
  bool answer_symbols(std::vector<tonvel_bridge::DocumentSymbol> outline) {
    return release(outlines, std::move(outline));
  }
  // Answers the oldest render as the library would, with a tenth of a
  // second of a steady, loud tone (peak -6 dB, -14 LUFS) written where it
  // was asked to go; false when none is pending or it cannot be written.
  bool answer_render_with_tone() {
    if (renders.empty()) return false;
    const std::string path = render_options.at(render_options.size() - renders.size()).path;
    const std::vector<float> tone(4800, 0.5f);
    if (!tonvel_bridge::TonvelLab::write_audio(path, tone, tone, 48000, 32, true, false, false)) return false;
    tonvel_bridge::RenderResult rendered;
    rendered.ok = true;
    rendered.files.push_back({path, 4800, 48000, 2, -6, -6, -14});
    return answer_render(std::move(rendered));
  }
  bool load_failure(const std::string& message) {
    return release(loads, LoadAnswer(std::unexpected(tonvel_bridge::TonvelError::library(message))));
  }

  std::size_t count(const std::string& prefix) const {
    std::size_t n = 0;
    for (const auto& c : calls) n += c.rfind(prefix, 0) == 0;
    return n;
  }

 private:
  template <typename T>
  static bool release(std::deque<Reply<T>>& pending, T answer) {
    if (pending.empty()) return false;
    Reply<T> reply = std::move(pending.front());
    pending.pop_front();
    reply(std::move(answer));
    return true;
  }
};

// A timeline like the starter's: "piano" (id 0, four notes) and "lead"
// (id 1, two notes), no bus.
inline tonvel_bridge::Timeline two_tracks(double duration = 8) {
  tonvel_bridge::Timeline t;
  t.title = "Untitled";
  t.duration_sec = duration;
  for (std::int64_t id : {0, 1}) {
    tonvel_bridge::TimelineTrack track;
    track.id = id;
    track.name = id == 0 ? "piano" : "lead";
    track.kind = "instrument";
    for (std::int64_t i = 0; i < (id == 0 ? 4 : 2); ++i) {
      tonvel_bridge::TimelineNote note;
      note.index = i;
      note.start = {i, 2};
      note.duration = {1, 2};
      note.start_sec = static_cast<double>(i);
      note.end_sec = static_cast<double>(i) + 1;
      note.pitch = 60.0 + static_cast<double>(i);
      note.velocity = 0.8;
      track.notes.push_back(note);
    }
    t.tracks.push_back(track);
  }
  return t;
}

// A compile that succeeded with `timeline`.
inline CompilerPort::CompileAnswer compiled(tonvel_bridge::Timeline timeline = two_tracks()) {
  tonvel_bridge::CompileResult r;
  r.ok = true;
  r.stats.events = 6;
  r.stats.tracks = static_cast<std::int64_t>(timeline.tracks.size());
  r.timeline = std::move(timeline);
  return r;
}

// A compile that found errors in the code.
inline CompilerPort::CompileAnswer with_errors(std::vector<tonvel_bridge::TonvelDiagnostic> diagnostics) {
  tonvel_bridge::CompileResult r;
  r.diagnostics = std::move(diagnostics);
  return r;
}

// A new window's document and model over the fakes, with a manual clock and
// the window's undo manager.
struct TestWindow {
  TonvelDocument document;
  FakeAudio own_audio;
  FakeAudio& audio;
  ManualScheduler own_clock;
  ManualScheduler& clock;
  ManualExecutor executor;
  UndoManager undo;
  FakeCompiler* compiler;
  DocumentModel model;

  explicit TestWindow(TonvelDocument doc = TonvelDocument()) : TestWindow(std::move(doc), nullptr, nullptr) {}
  // A second window sharing another one's audio service and clock.
  explicit TestWindow(TestWindow& first) : TestWindow(TonvelDocument(), &first.audio, &first.clock) {}

  DocumentProject& project() { return model.project(); }
  CompileCycle& cycle() { return model.compile_cycle(); }

 private:
  TestWindow(TonvelDocument doc, FakeAudio* shared_audio, ManualScheduler* shared_clock)
      : document(std::move(doc)),
        audio(shared_audio ? *shared_audio : own_audio),
        clock(shared_clock ? *shared_clock : own_clock),
        compiler(new FakeCompiler),
        model(document, {audio, clock, executor, std::unique_ptr<CompilerPort>(compiler)}) {
    model.set_undo_manager(&undo);
  }
};

// Compiles now and answers with `answer` (and, when loading, a successful
// load); gives what the compile answered.
inline bool compile_with(TestWindow& w, CompilerPort::CompileAnswer answer = compiled(), bool load = false) {
  std::optional<bool> ok;
  w.model.compile_cycle().compile(load, [&](bool result) { ok = result; });
  w.compiler->answer_compile(std::move(answer));
  if (load) w.compiler->answer_load();
  return ok.value_or(false);
}

// Runs the event loop until `done` holds (answers of the real session and
// of pooled work arrive as posted events); false after a generous limit for
// sanitizer builds.
inline bool wait_until(const std::function<bool()>& done) { return QTest::qWaitFor(done, 60000); }

// A model over the library's own session, for the tests that keep it.
struct BridgeWindow {
  TonvelDocument document;
  FakeAudio audio;
  ManualScheduler clock;
  ThreadPoolExecutor executor;
  DocumentModel model{document, {audio, clock, executor, library_compiler()}};
};

// Compiles now through the real session and waits for the answer.
inline bool compile_and_wait(DocumentModel& model, bool load = false) {
  bool answered = false;
  bool ok = false;
  model.compile_cycle().compile(load, [&](bool result) {
    answered = true;
    ok = result;
  });
  return wait_until([&] { return answered; }) && ok;
}

}  // namespace tonvel_ui::models::testing
