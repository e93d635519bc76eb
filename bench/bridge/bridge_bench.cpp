// What the bridge adds to the flat interface: each case runs the same work
// as a raw flat call (the answer copied out and released, nothing read) and
// through the bridge (the compiler session's worker, the answer decoded into
// records). Cases: the project of about a thousand lines, warm (an unchanged
// re-compile, what the editor does as one types) and cold (a new session);
// the composition of 999,936 notes, whose compile answer carries the whole
// timeline; and that answer's decoding alone, and its parsing alone (also at
// a tenth of the size, quick enough to profile). The session compiles on its
// worker thread, so every case is timed by the wall clock: that is what the
// caller waits for.

#include <benchmark/benchmark.h>

#include <cstdint>
#include <cstring>
#include <string>

#include "common/generated_sources.hpp"
#include "tonvel_bridge/compiler_session.hpp"
#include "tonvel_bridge/decode.hpp"
#include "tonvel_ffi/tonvel.h"

namespace {

using tonvel_bridge::Answer;
using tonvel_bridge::CompileResult;
using tonvel_bridge::CompilerSession;

// The generated modules as unsaved texts beside the entry main.tonvel.
TonvelCompiler* raw_session(const tonvel_bench::Project& project) {
  TonvelCompiler* session = tonvel_compiler_new();
  for (const auto& [name, text] : project.loader.modules) {
    tonvel_compiler_set_overlay(session, (name + ".tonvel").c_str(), text.c_str());
  }
  return session;
}

void bridge_overlays(CompilerSession& session, const tonvel_bench::Project& project) {
  for (const auto& [name, text] : project.loader.modules) session.set_overlay(name + ".tonvel", text);
}

// An answer text allocated as the library hands out its answers, so the
// bridge can take ownership of it.
Answer library_answer(const std::string& text) {
  char* copy = new char[text.size() + 1];
  std::memcpy(copy, text.c_str(), text.size() + 1);
  return Answer(copy);
}

// The flat call as a caller without the bridge makes it: the answer copied
// out and released. False (and the case skipped) unless it is a success.
bool raw_compile(benchmark::State& state, TonvelCompiler* session, const std::string& source, std::size_t& bytes) {
  const std::string answer = tonvel_bridge::answer_text(
      Answer(tonvel_compiler_compile(session, "main.tonvel", source.c_str(), nullptr)));
  bytes = answer.size();
  benchmark::DoNotOptimize(answer.data());
  if (answer.find("\"ok\":true") != std::string::npos) return true;
  state.SkipWithError(answer.substr(0, 300).c_str());
  return false;
}

bool bridge_compile(benchmark::State& state, CompilerSession& session, const std::string& source,
                    std::size_t& notes) {
  std::expected<CompileResult, tonvel_bridge::TonvelError> result = session.compile("main.tonvel", source).get();
  if (result && result->ok && result->timeline) {
    notes = 0;
    for (const auto& track : result->timeline->tracks) notes += track.notes.size();
    return true;
  }
  state.SkipWithError(result ? "the compile failed" : result.error().description().c_str());
  return false;
}

void BM_ProjectWarmRaw(benchmark::State& state) {
  tonvel_bench::Project project = tonvel_bench::thousand_line_project();
  TonvelCompiler* session = raw_session(project);
  std::size_t bytes = 0;
  if (raw_compile(state, session, project.entry, bytes)) {
    for (auto _ : state) {
      if (!raw_compile(state, session, project.entry, bytes)) break;
    }
  }
  tonvel_compiler_free(session);
  state.counters["answer_bytes"] = static_cast<double>(bytes);
}
BENCHMARK(BM_ProjectWarmRaw)->Unit(benchmark::kMicrosecond)->UseRealTime();

void BM_ProjectWarmBridge(benchmark::State& state) {
  tonvel_bench::Project project = tonvel_bench::thousand_line_project();
  CompilerSession session;
  bridge_overlays(session, project);
  std::size_t notes = 0;
  if (bridge_compile(state, session, project.entry, notes)) {
    for (auto _ : state) {
      if (!bridge_compile(state, session, project.entry, notes)) break;
    }
  }
  state.counters["notes"] = static_cast<double>(notes);
}
BENCHMARK(BM_ProjectWarmBridge)->Unit(benchmark::kMicrosecond)->UseRealTime();

void BM_ProjectColdRaw(benchmark::State& state) {
  tonvel_bench::Project project = tonvel_bench::thousand_line_project();
  std::size_t bytes = 0;
  for (auto _ : state) {
    TonvelCompiler* session = raw_session(project);
    const bool ok = raw_compile(state, session, project.entry, bytes);
    tonvel_compiler_free(session);
    if (!ok) break;
  }
}
BENCHMARK(BM_ProjectColdRaw)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_ProjectColdBridge(benchmark::State& state) {
  tonvel_bench::Project project = tonvel_bench::thousand_line_project();
  std::size_t notes = 0;
  for (auto _ : state) {
    CompilerSession session;
    bridge_overlays(session, project);
    if (!bridge_compile(state, session, project.entry, notes)) break;
  }
}
BENCHMARK(BM_ProjectColdBridge)->Unit(benchmark::kMillisecond)->UseRealTime();

// The decoding alone of the project's compile answer.
void BM_ProjectDecode(benchmark::State& state) {
  tonvel_bench::Project project = tonvel_bench::thousand_line_project();
  TonvelCompiler* session = raw_session(project);
  const std::string text = tonvel_bridge::answer_text(
      Answer(tonvel_compiler_compile(session, "main.tonvel", project.entry.c_str(), nullptr)));
  tonvel_compiler_free(session);
  for (auto _ : state) {
    auto result = tonvel_bridge::ffi::decode<tonvel_bridge::read_compile_result>(library_answer(text));
    if (!result || !result->ok) {
      state.SkipWithError("the answer did not decode");
      break;
    }
  }
  state.counters["answer_bytes"] = static_cast<double>(text.size());
}
BENCHMARK(BM_ProjectDecode)->Unit(benchmark::kMicrosecond)->UseRealTime();

void BM_MillionNotesRaw(benchmark::State& state) {
  const std::string source = tonvel_bench::million_note_composition();
  std::size_t bytes = 0;
  for (auto _ : state) {
    TonvelCompiler* session = tonvel_compiler_new();
    const bool ok = raw_compile(state, session, source, bytes);
    tonvel_compiler_free(session);
    if (!ok) break;
  }
  state.counters["answer_bytes"] = static_cast<double>(bytes);
}
BENCHMARK(BM_MillionNotesRaw)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(2);

void BM_MillionNotesBridge(benchmark::State& state) {
  const std::string source = tonvel_bench::million_note_composition();
  std::size_t notes = 0;
  for (auto _ : state) {
    CompilerSession session;
    if (!bridge_compile(state, session, source, notes)) break;
  }
  state.counters["notes"] = static_cast<double>(notes);
}
BENCHMARK(BM_MillionNotesBridge)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(2);

// The compile answer of the generated composition of 128 × `turns` notes.
std::string composition_answer(std::uint32_t turns) {
  const std::string source = tonvel_bench::million_note_composition(turns);
  TonvelCompiler* session = tonvel_compiler_new();
  std::string answer = tonvel_bridge::answer_text(
      Answer(tonvel_compiler_compile(session, "main.tonvel", source.c_str(), nullptr)));
  tonvel_compiler_free(session);
  return answer;
}

// The decoding alone: the answer read into a CompileResult with its
// timeline of notes (parse, strict reading, the records' vectors).
void notes_decode(benchmark::State& state, const std::string& text) {
  std::size_t notes = 0;
  for (auto _ : state) {
    auto result = tonvel_bridge::ffi::decode<tonvel_bridge::read_compile_result>(library_answer(text));
    if (!result || !result->timeline) {
      state.SkipWithError("the answer did not decode");
      break;
    }
    notes = 0;
    for (const auto& track : result->timeline->tracks) notes += track.notes.size();
  }
  state.counters["notes"] = static_cast<double>(notes);
  state.counters["answer_bytes"] = static_cast<double>(text.size());
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * text.size()));
}

// The first half of the decoding: the answer parsed into the reader's tree,
// nothing read from it yet.
void notes_parse(benchmark::State& state, const std::string& text) {
  for (auto _ : state) {
    auto document = tonvel_base::JsonDocument::parse(tonvel_bridge::answer_text(library_answer(text)));
    if (!document) {
      state.SkipWithError("the answer did not parse");
      break;
    }
    benchmark::DoNotOptimize(document->root().kind());
  }
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * text.size()));
}

// The timeline of 999,936 notes.
void BM_MillionNotesDecode(benchmark::State& state) { notes_decode(state, composition_answer(7812)); }
BENCHMARK(BM_MillionNotesDecode)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(3);

void BM_MillionNotesParse(benchmark::State& state) { notes_parse(state, composition_answer(7812)); }
BENCHMARK(BM_MillionNotesParse)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(3);

// A tenth of it (99,968 notes): quick enough to profile.
void BM_TenthNotesDecode(benchmark::State& state) { notes_decode(state, composition_answer(781)); }
BENCHMARK(BM_TenthNotesDecode)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_TenthNotesParse(benchmark::State& state) { notes_parse(state, composition_answer(781)); }
BENCHMARK(BM_TenthNotesParse)->Unit(benchmark::kMillisecond)->UseRealTime();

// The same answer only copied out, as the raw caller takes it.
void BM_MillionNotesAnswerCopy(benchmark::State& state) {
  const std::string text = composition_answer(7812);
  for (auto _ : state) {
    std::string copy = tonvel_bridge::answer_text(library_answer(text));
    benchmark::DoNotOptimize(copy.data());
  }
}
BENCHMARK(BM_MillionNotesAnswerCopy)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(3);

}  // namespace
