/*
 * Tests rendering a compiled session to audio files through tonvel_compiler_render, the
 * tonvel_stem_paths helper, and the driver's render called directly. Each test gets a fresh
 * project folder from the fixture. out builds paths inside it and files_in_root counts what was
 * written, so refusals and cancellations can be checked to leave nothing behind. Options go in as
 * JSON text and answers come back as JSON documents. A progress callback with its context and a
 * cancel word are passed as plain C pointers.
 */
#include <gtest/gtest.h>

#include <fmt/format.h>

#include <atomic>
#include <filesystem>
#include <fstream>
#include <thread>

#include "compiled_session.hpp"
#include "tonvel_driver/project_assets.hpp"
#include "tonvel_driver/render.hpp"
#include "tonvel_testing/project_folder.hpp"

namespace tonvel_ffi {
namespace {

using nlohmann::json;

class RenderExportTest : public tonvel_testing::ProjectFolder {
 protected:
  json render(TonvelCompiler* session, const json& options, const int32_t* cancel = nullptr) {
    // Passes no progress callback or context; only the cancel word can be given.
    return take_json(tonvel_compiler_render(session, options.dump().c_str(), nullptr, nullptr, cancel));
  }
  std::string out(std::string_view name) const { return (root_ / name).string(); }
  std::size_t files_in_root() const {
    // Counts only entries directly in the root, not in subfolders.
    return static_cast<std::size_t>(std::distance(std::filesystem::directory_iterator(root_), {}));
  }
};

TEST_F(RenderExportTest, RefusalsComeBeforeRenderingAndWriteNothing) {
  SessionPtr session = compiled_session();
  // A file placed beforehand, so that the refusal of an existing output path can be checked.
  write("taken.wav", "x");
  const struct {
    json options;
    std::string error;
  } cases[] = {
      {{{"path", out("a.wav")}, {"sample_rate", 32000}}, "unsupported sample rate 32000 Hz"},
      {{{"path", out("a.flac")}, {"format", "FLAC"}}, "unknown audio format 'FLAC' (wav, aiff, flac)"},
      {{{"path", out("a.flac")}, {"format", "flac"}, {"float", true}}, "FLAC stores 16 or 24-bit integer samples"},
      {{{"path", out("a.flac")}, {"format", "flac"}, {"bit_depth", 32}}, "FLAC stores 16 or 24-bit integer samples"},
      {{{"path", out("a.wav")}, {"bit_depth", 8}}, "unsupported bit depth 8 (16, 24, 32)"},
      {{{"path", out("taken.wav")}}, out("taken.wav") + " already exists"},
      {json::object(), "no output path"},
      {{{"path", ""}}, "no output path"},
      {{{"path", 7}}, "no output path"},
  };
  // Each case must be refused by an option check: a 32000 Hz rate, an upper-case format name,
  // float or 32-bit FLAC, an 8-bit depth, an existing path, or a path that is missing, empty or
  // not a string.
  for (const auto& c : cases) {
    json doc = render(session.get(), c.options);
    EXPECT_EQ(doc["error"], c.error) << c.options.dump();
    EXPECT_EQ(doc["ok"], false);
  }
  // Only taken.wav is left, so no refused case wrote anything.
  EXPECT_EQ(files_in_root(), 1u);
  // The failure document carries all six keys.
  EXPECT_EQ(take(tonvel_compiler_render(session.get(), "{}", nullptr, nullptr, nullptr)),
            R"({"cancelled":false,"error":"no output path","files":[],"ok":false,"realtime_factor":0.0,"seconds":0.0})");
}

TEST_F(RenderExportTest, ArgumentAndProgramProblems) {
  SessionPtr empty(tonvel_compiler_new());
  EXPECT_EQ(render(empty.get(), {{"path", out("a.wav")}})["error"], "there is no compiled program to render");
  // A null session or null options get the short two-key document, not the six-key render answer.
  EXPECT_EQ(take(tonvel_compiler_render(nullptr, "{}", nullptr, nullptr, nullptr)),
            R"({"error":"null pointer","ok":false})");
  EXPECT_EQ(take(tonvel_compiler_render(empty.get(), nullptr, nullptr, nullptr, nullptr)),
            R"({"error":"null pointer","ok":false})");
  // Options that are not valid JSON are refused with this prefix, and the answer still carries an
  // empty files array.
  json doc = take_json(tonvel_compiler_render(empty.get(), "{", nullptr, nullptr, nullptr));
  EXPECT_TRUE(doc["error"].get<std::string>().starts_with("invalid render options: ")) << doc.dump();
  EXPECT_EQ(doc["files"], json::array());
}

TEST_F(RenderExportTest, RangesSetTheLength) {
  SessionPtr session = compiled_session();
  // Frames are seconds × 48000: an end of 0.5 gives 24000; a negative start counts from 0, so 0 to
  // 0.25 gives 12000; and 0.25 to 0.5 gives 12000.
  const struct {
    json range;
    std::uint64_t frames;
  } cases[] = {
      {{{"end_sec", 0.5}}, 24000},
      {{{"start_sec", -1.0}, {"end_sec", 0.25}}, 12000},
      {{{"start_sec", 0.25}, {"end_sec", 0.5}}, 12000},
  };
  int n = 0;
  for (const auto& c : cases) {
    json options = c.range;
    options["path"] = out(fmt::format("r{}.wav", n++));
    // Without a tail the file is exactly as long as the range.
    options["tail"] = false;
    json doc = render(session.get(), options);
    ASSERT_EQ(doc["ok"], true) << doc.dump();
    EXPECT_EQ(doc["files"][0]["frames"], c.frames) << c.range.dump();
    EXPECT_EQ(doc["files"][0]["sample_rate"], 48000);
    EXPECT_EQ(doc["files"][0]["channels"], 2);
    EXPECT_EQ(doc["files"][0]["path"], options["path"]);
  }
}

TEST_F(RenderExportTest, SilenceIsReportedAtMinus200) {
  SessionPtr session = compiled_session(
      "composition \"s\" {\n    instrument a: SynthLead {\n        rest 1/2\n        play C4 duration 1/4\n    }\n}\n");
  // The composition opens with a rest, so the first 0.1 s, 4800 frames, is silent; its levels are
  // reported as -200, since JSON has no infinity.
  json doc = render(session.get(), {{"path", out("s.wav")}, {"end_sec", 0.1}, {"tail", false}});
  ASSERT_EQ(doc["ok"], true) << doc.dump();
  // The document dumps with its keys in sorted order, so the whole entry can be compared as text.
  EXPECT_EQ(doc["files"][0].dump(), fmt::format(R"({{"channels":2,"frames":4800,"lufs":-200.0,"path":{},)"
                                                R"("peak_db":-200.0,"sample_rate":48000,"true_peak_db":-200.0}})",
                                                json(out("s.wav")).dump()));
}

TEST_F(RenderExportTest, StemsLieBesideTheMixWithDistinctNames) {
  SessionPtr session = compiled_session();
  // Names that only differ in characters a file name cannot keep.
  tonvel_ir::music::Program& program = own_program(*session);
  // Both names turn into "a_b"; the second track's stem then takes "-2".
  program.tracks[0].name = "a b";
  program.tracks[1].name = "a_b";
  json doc = render(session.get(), {{"path", out("mix.wav")}, {"stems", true}, {"end_sec", 0.25}, {"tail", false}});
  ASSERT_EQ(doc["ok"], true) << doc.dump();
  std::vector<std::string> paths;
  for (const json& f : doc["files"]) paths.push_back(f["path"]);
  // The mix and two track stems at least; buses can add more.
  ASSERT_GE(paths.size(), 3u);
  EXPECT_EQ(paths[0], out("mix.wav"));
  EXPECT_EQ(paths[1], out("mix - a_b.wav"));
  EXPECT_EQ(paths[2], out("mix - a_b-2.wav"));
  for (const std::string& p : paths) EXPECT_TRUE(std::filesystem::exists(p)) << p;
  // Every file in the folder is one of the reported paths, so nothing else was written.
  EXPECT_EQ(files_in_root(), paths.size());
}

TEST_F(RenderExportTest, StemPathsAreTheFilesTheRenderWrites) {
  SessionPtr session = compiled_session();
  tonvel_ir::music::Program& program = own_program(*session);
  program.tracks[0].name = "a b";
  program.tracks[1].name = "a_b";
  json doc = render(session.get(), {{"path", out("mix.wav")}, {"stems", true}, {"end_sec", 0.25}, {"tail", false}});
  ASSERT_EQ(doc["ok"], true) << doc.dump();
  json names = json::array();
  // Tracks first, then buses: the order the render writes stems in after the mix.
  for (const auto& track : session->program->tracks) names.push_back(track.name);
  for (const auto& bus : session->program->buses) names.push_back(bus.name);
  json paths = take_json(tonvel_stem_paths(out("mix.wav").c_str(), "wav", names.dump().c_str()));
  ASSERT_TRUE(paths.is_array()) << paths.dump();
  // One more file than stem paths, because index 0 is the mix.
  ASSERT_EQ(paths.size() + 1, doc["files"].size());
  for (std::size_t i = 0; i < paths.size(); ++i) EXPECT_EQ(paths[i], doc["files"][i + 1]["path"]);
}

TEST_F(RenderExportTest, StemPathsNameLikeTheRenderAndRefuseBadArguments) {
  // In the first row spaces become "_", an empty name becomes "stem", repeats of "a_b" take "-2"
  // and "-3", and "a-b" stays as it is; a path without an extension takes the format as its
  // extension.
  const struct {
    const char* path;
    const char* format;
    const char* names;
    std::string answer;
  } cases[] = {
      {"out/preview.wav", "wav", R"(["Lead Vox","","a b","a_b","a-b","a b"])",
       R"(["out/preview - Lead_Vox.wav","out/preview - stem.wav","out/preview - a_b.wav",)"
       R"("out/preview - a_b-2.wav","out/preview - a-b.wav","out/preview - a_b-3.wav"])"},
      // A label made earlier as a numbered name is skipped, and a name that
      // looks numbered counts on from its own label.
      {"mix.wav", "wav", R"(["a-2","a","a","a","a-2","a-2"])",
       R"(["mix - a-2.wav","mix - a.wav","mix - a-3.wav","mix - a-4.wav","mix - a-2-2.wav","mix - a-2-3.wav"])"},
      // Each character outside ASCII is one "_", whatever its length in bytes.
      {"take", "aif", R"(["été"])", R"(["take - _t_.aif"])"},
      {"mix.wav", "wav", "[]", "[]"},
      {"mix.wav", "wav", R"(["a",1])", R"({"error":"invalid stem names: invalid type: integer `1`, expected a string","ok":false})"},
      {"mix.wav", "wav", "{", ""},
      {nullptr, "wav", "[]", R"({"error":"null pointer","ok":false})"},
      {"mix.wav", nullptr, "[]", R"({"error":"null pointer","ok":false})"},
      {"mix.wav", "wav", nullptr, R"({"error":"null pointer","ok":false})"},
  };
  for (const auto& c : cases) {
    const std::string answer = take(tonvel_stem_paths(c.path, c.format, c.names));
    // An empty expected answer marks the malformed names, whose parser message is not fixed, so
    // only the prefix is checked.
    if (c.answer.empty()) {
      EXPECT_TRUE(answer.starts_with(R"({"error":"invalid stem names: )")) << answer;
    } else {
      EXPECT_EQ(answer, c.answer) << (c.names ? c.names : "null");
    }
  }
}

TEST_F(RenderExportTest, StemsWithoutExtensionOrNameUseFormatAndStem) {
  SessionPtr session = compiled_session();
  // An empty track name makes the stem named "stem".
  own_program(*session).tracks[0].name = "";
  json doc = render(session.get(),
                    {{"path", out("take")}, {"format", "aif"}, {"stems", true}, {"end_sec", 0.25}, {"tail", false}});
  ASSERT_EQ(doc["ok"], true) << doc.dump();
  // With no extension in the path the mix is written at "take" itself, while the stems take ".aif"
  // from the format.
  EXPECT_EQ(doc["files"][1]["path"], out("take - stem.aif"));
  EXPECT_EQ(doc["files"][2]["path"], out("take - bass.aif"));
  // "aif" writes an AIFF file.
  std::ifstream in(out("take"), std::ios::binary);
  char magic[4] = {};
  in.read(magic, 4);
  // AIFF files open with the FORM chunk id.
  EXPECT_EQ(std::string(magic, 4), "FORM");
}

TEST_F(RenderExportTest, AnExistingStemStopsTheRenderAndKeepsWhatWasWritten) {
  SessionPtr session = compiled_session();
  write("mix - bass.wav", "x");
  json doc = render(session.get(), {{"path", out("mix.wav")}, {"stems", true}, {"end_sec", 0.25}, {"tail", false}});
  // Unlike the up-front refusal of an existing mix path, this stem's path is only found taken
  // after the mix and the lead stem are written; those stay, and the one-byte file is not
  // overwritten.
  EXPECT_EQ(doc["error"], out("mix - bass.wav") + " already exists");
  EXPECT_TRUE(std::filesystem::exists(out("mix.wav")));
  EXPECT_TRUE(std::filesystem::exists(out("mix - lead.wav")));
  EXPECT_EQ(std::filesystem::file_size(out("mix - bass.wav")), 1u);
}

TEST_F(RenderExportTest, NormalisationModesReachTheirTargets) {
  SessionPtr session = compiled_session();
  // Peak mode aims at -1 dBTP by default, and a +3 target is expected to end at 0. A LUFS target
  // of -20 is met within 0.1. A -2 LUFS target is held back by the -1 dBTP ceiling.
  const struct {
    json options;
    const char* field;
    double expected;
  } cases[] = {
      {{{"normalize", "peak"}}, "true_peak_db", -1.0},
      {{{"normalize", "peak"}, {"target", 3.0}}, "true_peak_db", 0.0},
      {{{"normalize", "lufs"}, {"target", -20.0}}, "lufs", -20.0},
      {{{"normalize", "lufs"}, {"target", -2.0}, {"float", true}}, "lufs", -5.0},
  };
  int n = 0;
  for (const auto& c : cases) {
    json options = c.options;
    options["path"] = out(fmt::format("n{}.wav", n++));
    options["end_sec"] = 1.0;
    options["tail"] = false;
    json doc = render(session.get(), options);
    ASSERT_EQ(doc["ok"], true) << doc.dump();
    const double level = doc["files"][0][c.field];
    // Picks out the fourth case by its expected value, whose loudness can only be bounded.
    if (c.expected == -5.0) {
      // The ceiling of -1 dBTP may hold the loudness below its target.
      EXPECT_LE(level, -5.0 + 0.1) << c.options.dump();
      EXPECT_LE(doc["files"][0]["true_peak_db"].get<double>(), -1.0 + 0.05);
    } else {
      EXPECT_NEAR(level, c.expected, 0.1) << c.options.dump();
    }
  }
}

struct Watcher {
  // Atomic because the canceller thread polls it while the render reports progress.
  std::atomic<int> reports{0};
  double last = -1.0;
  bool in_range = true;
  static void progress(void* context, double fraction) {
    auto* w = static_cast<Watcher*>(context);
    // Once any fraction falls outside 0 to 1, the flag stays false.
    w->in_range = w->in_range && fraction >= 0.0 && fraction <= 1.0;
    w->last = fraction;
    w->reports.fetch_add(1);
  }
};

TEST_F(RenderExportTest, ProgressEndsAtOne) {
  SessionPtr session = compiled_session();
  Watcher watcher;
  // No range is given, so the whole program is rendered with progress reports.
  json doc = take_json(tonvel_compiler_render(session.get(), json{{"path", out("p.wav")}}.dump().c_str(),
                                              &Watcher::progress, &watcher, nullptr));
  ASSERT_EQ(doc["ok"], true) << doc.dump();
  EXPECT_GE(watcher.reports.load(), 2);
  EXPECT_TRUE(watcher.in_range);
  // The final report must be exactly 1.0.
  EXPECT_EQ(watcher.last, 1.0);
  EXPECT_GT(doc["realtime_factor"].get<double>(), 0.0);
}

// Rendering reports progress from its first block on, so a refusal with no
// progress report came before any audio was made.
TEST_F(RenderExportTest, UnknownNormalisationIsRefusedBeforeRenderingAndNothingIsWritten) {
  SessionPtr session = compiled_session();
  Watcher watcher;
  json doc = take_json(tonvel_compiler_render(
      session.get(), json{{"path", out("a.wav")}, {"normalize", "loud"}, {"tail", false}}.dump().c_str(),
      &Watcher::progress, &watcher, nullptr));
  EXPECT_EQ(doc["error"], "unknown normalisation 'loud' (none, peak, lufs)");
  // Zero reports shows the refusal came before any audio was made.
  EXPECT_EQ(watcher.reports.load(), 0);
  EXPECT_EQ(files_in_root(), 0u);
}

TEST_F(RenderExportTest, ACancelledRenderAnswersCancelledAndWritesNothing) {
  SessionPtr session = compiled_session();
  // The word is set before the call, so the render is cancelled at once.
  const int32_t cancel = 1;
  json doc = take_json(tonvel_compiler_render(session.get(), json{{"path", out("c.wav")}}.dump().c_str(), nullptr,
                                              nullptr, &cancel));
  EXPECT_EQ(doc["cancelled"], true);
  // On cancel the error is JSON null rather than a message.
  EXPECT_EQ(doc["error"], nullptr);
  EXPECT_EQ(doc["files"], json::array());
  EXPECT_EQ(doc["ok"], false);
  EXPECT_EQ(files_in_root(), 0u);
}

TEST_F(RenderExportTest, AnotherThreadCancelsARunningRender) {
  SessionPtr session = compiled_session();
  int32_t cancel = 0;
  Watcher watcher;
  // The canceller waits until the render reports progress, so the word is
  // set while the renderer runs.
  std::thread canceller([&] {
    while (watcher.reports.load() == 0) std::this_thread::yield();
    // A relaxed atomic store to a plain int32_t, because the API takes a pointer to int32_t that
    // the renderer reads while it runs.
    __atomic_store_n(&cancel, 1, __ATOMIC_RELAXED);
  });
  json doc = take_json(tonvel_compiler_render(session.get(), json{{"path", out("c.wav")}}.dump().c_str(),
                                              &Watcher::progress, &watcher, &cancel));
  canceller.join();
  EXPECT_EQ(doc["cancelled"], true) << doc.dump();
  // A final fraction below 1 shows the render stopped before it finished.
  EXPECT_LT(watcher.last, 1.0);
  EXPECT_EQ(files_in_root(), 0u);
}

TEST_F(RenderExportTest, ACancelledRenderWithStemsLeavesNoTemporaryFile) {
  SessionPtr session = compiled_session();
  // Both ways of writing: straight into the files, and kept aside for
  // normalisation.
  for (const char* normalize : {"none", "peak"}) {
    int32_t cancel = 0;
    Watcher watcher;
    std::thread canceller([&] {
      while (watcher.reports.load() == 0) std::this_thread::yield();
      __atomic_store_n(&cancel, 1, __ATOMIC_RELAXED);
    });
    // FLAC with stems, in each of the two writing modes selected by normalize.
    const json options{{"path", out("c.flac")}, {"format", "flac"}, {"stems", true}, {"normalize", normalize}};
    json doc = take_json(tonvel_compiler_render(session.get(), options.dump().c_str(), &Watcher::progress,
                                                &watcher, &cancel));
    canceller.join();
    EXPECT_EQ(doc["cancelled"], true) << doc.dump();
    // Neither output files nor anything kept aside for normalisation may remain.
    EXPECT_EQ(files_in_root(), 0u) << normalize;
  }
}

TEST_F(RenderExportTest, ACancelSeenOnlyAfterRenderingStillWritesNothing) {
  SessionPtr session = compiled_session();
  tonvel_driver::ProjectAssets assets(std::nullopt, session->assets);
  tonvel_driver::RenderRequest request;
  request.path = out("late.wav");
  request.end_sec = 0.1;
  request.tail = false;
  // The renderer reports progress at its start; the query says "cancel" only
  // once that report has been passed on, that is, after the renderer's work.
  int reports = 0;
  std::expected<tonvel_driver::RenderOutcome, std::string> outcome = tonvel_driver::render(
      *session->program, assets, request, [&](double) { ++reports; }, [&] { return reports > 0; });
  ASSERT_TRUE(outcome.has_value()) << outcome.error();
  EXPECT_TRUE(outcome->cancelled);
  // A cancel seen late is still a value, not an error: cancelled, with no files listed and none on
  // disk.
  EXPECT_TRUE(outcome->files.empty());
  EXPECT_EQ(files_in_root(), 0u);
}

}  // namespace
}  // namespace tonvel_ffi
