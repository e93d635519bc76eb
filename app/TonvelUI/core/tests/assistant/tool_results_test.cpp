/*
 * Tests the helpers that turn project sources, the registry, compile results, renders and tool
 * arguments into the ToolResult texts the assistant's tools send back. A ToolResult pairs its
 * content with a `failed` flag that marks refusals. The JSON results come out with sorted keys and
 * with "/" escaped. The tests pin three size limits: the per-file cut in read_project, the clip on
 * a whole result, and the 4 MiB limit on source and proposal text. They also pin how many
 * diagnostics and errors are listed or named.
 */
#include "tonvel_ui/core/assistant/tool_results.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>

#include "composer_fixtures.hpp"
#include "tonvel_ui/core/assistant/assistant_tools.hpp"

namespace tonvel_ui::core {
namespace {

using Object = JSONValue::Object;
using Array = JSONValue::Array;
using testing::error_at;

// This builds a parameter with a name, a unit and a range, leaving the other fields at their
// defaults.
tonvel_bridge::ParamDescription parameter(std::string name, std::string unit, double min, double max) {
  tonvel_bridge::ParamDescription p;
  p.name = std::move(name);
  p.unit = std::move(unit);
  p.min = min;
  p.max = max;
  return p;
}

TEST(ToolResults, ReadProjectListsSourcesInTextOrder) {
  // "é" decomposed sorts after "f" and "z" once composed (U+00E9).
  const SourceMap sources{
      {"src/e\xCC\x81.tonvel", "c"}, {"src/b.tonvel", "a"}, {"src/f.tonvel", "b"}, {"src/z.tonvel", "d"}};
  // Files are listed in text order: b, f, z, and then the decomposed name last. Only the path
  // given as main is marked main.
  const ToolResult result = read_project_result(sources, "src/f.tonvel");
  EXPECT_FALSE(result.failed);
  EXPECT_EQ(result.content,
            "{\"files\":[{\"main\":false,\"path\":\"src\\/b.tonvel\",\"text\":\"a\",\"truncated\":false},"
            "{\"main\":true,\"path\":\"src\\/f.tonvel\",\"text\":\"b\",\"truncated\":false},"
            "{\"main\":false,\"path\":\"src\\/z.tonvel\",\"text\":\"d\",\"truncated\":false},"
            "{\"main\":false,\"path\":\"src\\/e\xCC\x81.tonvel\",\"text\":\"c\",\"truncated\":false}]}");
  // When the main path is not among the sources, no file is marked main.
  EXPECT_EQ(read_project_result(sources, "src/gone.tonvel").content.find("\"main\":true"), std::string::npos);
  EXPECT_EQ(sorted_source_paths(sources).back(), "src/e\xCC\x81.tonvel");
}

TEST(ToolResults, ReadProjectCutsLongFilesThenTheWholeResult) {
  const SourceMap sources{{"a.tonvel", std::string(200001, 'x')}, {"b.tonvel", "short"}};
  const std::vector<ProjectFile> files = project_files(sources, "b.tonvel");
  ASSERT_EQ(files.size(), 2u);
  // The 200001-character file is cut to 200000 and flagged as truncated. The short file is
  // untouched and marked as main.
  EXPECT_EQ(files[0].text.size(), 200000u);
  EXPECT_TRUE(files[0].truncated);
  EXPECT_EQ(files[1], (ProjectFile{"b.tonvel", true, "short", false}));
  const ToolResult result = read_project_result(sources, "b.tonvel");
  EXPECT_TRUE(result.content.ends_with(AssistantTools::kClipNote));
  // Even after the per-file cut, the listing is too long, so the whole result is clipped to 60000
  // characters and the clip note is added.
  EXPECT_EQ(result.content.size(), 60000 + AssistantTools::kClipNote.size());
}

TEST(ToolResults, ReadProjectWritesNoFileBeyondTheClipYetReadsTheSame) {
  // Files of accented text and emoji (some cut at 200000 characters) whose
  // listing passes the clip inside the fourth file.
  SourceMap sources;
  for (int i = 0; i < 12; ++i) {
    std::string text;
    // Only file 5 passes the 200000-character cut. Its characters take more bytes than their
    // count, so the cut must count characters, not bytes.
    const std::size_t characters = i == 5 ? 200005 : 7000 + static_cast<std::size_t>(i) * 1000;
    for (std::size_t n = 0; n < characters; ++n)
      text += n % 3 == 0 ? "\xC3\xA9" : n % 3 == 1 ? "\xF0\x9F\x8E\xB5" : "a";
    sources.emplace("src/f" + std::to_string(i) + ".tonvel", std::move(text));
  }
  // This tries prefixes of 1, 4, 7 and 10 files of the sorted map.
  for (std::size_t files = 1; files <= sources.size(); files += 3) {
    SourceMap some(sources.begin(), std::next(sources.begin(), static_cast<std::ptrdiff_t>(files)));
    Array listed;
    for (const ProjectFile& f : project_files(some, "src/f0.tonvel")) {
      listed.push_back(Object{{"path", f.path}, {"main", f.main}, {"text", f.text}, {"truncated", f.truncated}});
    }
    SCOPED_TRACE(files);
    // The result must equal the clip of the full listing built by hand, so writing fewer files
    // past the clip must not change what the caller reads.
    EXPECT_EQ(read_project_result(some, "src/f0.tonvel").content,
              AssistantTools::clip(JSONValue(Object{{"files", std::move(listed)}}).text()));
  }
}

TEST(ToolResults, ListInstrumentsFiltersOnLowerCasedNames) {
  tonvel_bridge::TonvelRegistry registry;
  tonvel_bridge::EngineDescription plucked;
  plucked.model = "plucked_string";
  plucked.title = "Plucked String";
  plucked.family = "strings";
  plucked.presets = {{"nylon", ""}, {"steel", ""}};
  plucked.params = {parameter("damping", "scalar", 0, 1), parameter("cutoff", "hertz", 20, 20000)};
  tonvel_bridge::EngineDescription organ;
  organ.model = "organ";
  organ.title = "Organ";
  organ.family = "keys";
  tonvel_bridge::EffectDescription reverb;
  reverb.kind = "hall";
  reverb.title = "Hall Reverb";
  reverb.params = {parameter("mix", "", 0, 1), parameter("tiny", "seconds", 1e-05, 100000)};
  registry.engines = {plucked, organ};
  registry.effects = {reverb};

  std::vector<tonvel_bridge::CompletionItem> completions(3);
  completions[0] = {"GrandPiano", "instrument", {}, {}, {}, 0, 0};
  completions[1] = {"let", "keyword", {}, {}, {}, 0, 0};
  completions[2] = {"Revue", "instrument", {}, {}, {}, 0, 0};
  // Only completions of kind "instrument" become labels, and they keep their order.
  const std::vector<std::string> labels = standard_instrument_labels(completions);
  EXPECT_EQ(labels, (std::vector<std::string>{"GrandPiano", "Revue"}));

  // The filter "REV" matches the lower-cased title "hall reverb" and the label "Revue", but
  // neither engine. A parameter reads "name [unit] min..max". Very small or very large bounds are
  // written with an exponent; others get one decimal place.
  EXPECT_EQ(list_instruments_result(labels, registry, "REV").content,
            "{\"effects\":[{\"kind\":\"hall\",\"parameters\":[\"mix [] 0.0..1.0\",\"tiny [seconds] 1e-05..1e+05\"],"
            "\"presets\":[],\"title\":\"Hall Reverb\"}],\"engines\":[],\"standard_instruments\":[\"Revue\"]}");
  const std::string all = list_instruments_result(labels, registry, "").content;
  EXPECT_NE(all.find("\"parameters\":[\"damping [scalar] 0.0..1.0\",\"cutoff [hertz] 20.0..20000.0\"]"),
            std::string::npos);
  EXPECT_NE(all.find("\"presets\":[\"nylon\",\"steel\"]"), std::string::npos);
  // Engines keep their registry order; they are not sorted.
  EXPECT_LT(all.find("plucked_string"), all.find("organ"));
  // The offset is the probe's length, so it points just past the probe text.
  EXPECT_EQ(kInstrumentProbe.size(), static_cast<std::size_t>(kInstrumentProbeOffset));
}

TEST(ToolResults, OverlaysOfGoneSourcesAreRemovedBeforeTheOthersAreSet) {
  const SourceMap sources{{"lib/a.tonvel", "A"}, {"lib/b.tonvel", "B"}, {"main.tonvel", "M"}};
  // Previously overlaid paths that are gone from sources are removed. Every source except the main
  // one is set, including lib/b, which was not overlaid before.
  const OverlayPlan plan = overlay_plan({"lib/a.tonvel", "lib/gone.tonvel", "main.tonvel"}, sources, "main.tonvel");
  EXPECT_EQ(plan.remove, std::vector<std::string>{"lib/gone.tonvel"});
  EXPECT_EQ(plan.set, (std::vector<std::pair<std::string, std::string>>{{"lib/a.tonvel", "A"}, {"lib/b.tonvel", "B"}}));
}

TEST(ToolResults, CheckListsTheFirstFortyDiagnostics) {
  // Without a compile result, the answer is ok false with no diagnostics, and the tool itself does
  // not fail.
  EXPECT_EQ(check_tool_result(std::nullopt), (ToolResult{"{\"diagnostics\":[],\"ok\":false}", false}));

  tonvel_bridge::CompileResult compiled = testing::compiled_with_notes(
      {2, 3}, {testing::diagnostic("W1", tonvel_bridge::DiagnosticSeverity::Warning, 4, "unused", "remove it")});
  compiled.diagnostics[0].file = "main.tonvel";
  compiled.timeline->duration_sec = 12.25;
  // Columns are written one higher than the diagnostic records them. The note counts {2, 3} give 2
  // tracks and 2 + 3 = 5 notes.
  EXPECT_EQ(
      check_tool_result(compiled).content,
      "{\"diagnostics\":[{\"code\":\"W1\",\"column\":5,\"file\":\"main.tonvel\",\"line\":4,\"message\":\"unused\","
      "\"severity\":\"warning\",\"suggestion\":\"remove it\"}],\"duration_seconds\":12.25,\"notes\":5,\"ok\":true,"
      "\"tracks\":2}");

  // Fifty errors are coded E101 to E150. E140 is the fortieth and appears, while E141 does not, so
  // only the first forty are listed.
  const tonvel_bridge::CompileResult failed = testing::failed_with_errors(50);
  const std::string text = check_tool_result(failed).content;
  EXPECT_NE(text.find("\"code\":\"E140\""), std::string::npos);
  EXPECT_EQ(text.find("\"code\":\"E141\""), std::string::npos);
  EXPECT_NE(text.find("\"suggestion\":null"), std::string::npos);
  // A failed compile is reported as content: the check tool itself succeeded.
  EXPECT_FALSE(check_tool_result(failed).failed);

  // 4 MiB is 4194304 bytes. Text of exactly that size passes, and one byte more is refused.
  EXPECT_EQ(check_refusal(std::string(4194304, 'x')), std::nullopt);
  EXPECT_EQ(check_refusal(std::string(4194305, 'x')), (ToolResult{"the source is larger than 4 MiB", true}));
}

TEST(ToolResults, ProposalsAreRefusedBeforeAnythingCompiles) {
  const SourceMap sources{{"src/main.tonvel", "caf\xC3\xA9"}, {"lib/a.tonvel", "x"}};
  // An unknown path is refused with the known paths listed in sorted order.
  EXPECT_EQ(proposal_refusal(sources, "src/other.tonvel", "y"),
            (ToolResult{"there is no source at 'src/other.tonvel'; paths are: lib/a.tonvel, src/main.tonvel", true}));
  EXPECT_EQ(proposal_refusal(sources, "lib/a.tonvel", std::string(4194305, 'y')),
            (ToolResult{"the new text is larger than 4 MiB", true}));
  // A decomposed spelling of the current text counts as identical, so the comparison is not byte
  // for byte. "cafe" without the accent is a real change.
  EXPECT_EQ(proposal_refusal(sources, "src/main.tonvel", "cafe\xCC\x81"),
            (ToolResult{"the new text is identical to the current file", true}));
  EXPECT_EQ(proposal_refusal(sources, "src/main.tonvel", "cafe"), std::nullopt);

  // Changing a library file keeps main_text as the main file's text. When the main path is gone,
  // main_text becomes the patched file's text.
  const PatchedProject library_change = patched_project(sources, "lib/a.tonvel", "z", "src/main.tonvel");
  EXPECT_EQ(library_change.sources.at("lib/a.tonvel"), "z");
  EXPECT_EQ(library_change.main_text, "caf\xC3\xA9");
  EXPECT_EQ(patched_project(sources, "lib/a.tonvel", "z", "src/gone.tonvel").main_text, "z");
}

TEST(ToolResults, ProposalResultsNameTheFirstFiveErrors) {
  tonvel_bridge::CompileResult failed = testing::failed_with_errors(41);
  failed.diagnostics[1].severity = tonvel_bridge::DiagnosticSeverity::Warning;
  // Of 41 errors, the first 40 diagnostics are taken and the one turned into a warning is dropped,
  // which leaves 39. That is why errors[1] is E103.
  const std::vector<std::string> errors = proposal_errors(failed);
  ASSERT_EQ(errors.size(), 39u);  // the first 40 diagnostics, less one warning
  EXPECT_EQ(errors[1], "E103 line 3: problem 3");
  // The message reports all 7 errors in its count but names only the first five.
  EXPECT_EQ(
      proposal_recorded_result(std::vector<std::string>(errors.begin(), errors.begin() + 7), true),
      (ToolResult{"The proposal is recorded and shown to the user as a diff. Nothing has changed yet: the user "
                  "must accept it. WARNING: it does not compile (7 error(s)): E101 line 1: problem 1; E103 line 3: "
                  "problem 3; E104 line 4: problem 4; E105 line 5: problem 5; E106 line 6: problem 6",
                  false}));
  EXPECT_TRUE(proposal_recorded_result({}, true).content.ends_with("the user must accept it. It compiles."));
  // A check that could not compile must not read as a success.
  EXPECT_TRUE(proposal_recorded_result({}, false).content.ends_with(
      "WARNING: it could not be checked: the compiler gave no answer."));

  const std::string summary(310, 's');
  const PatchProposal proposal = new_proposal("a.tonvel", summary, "old", "new", errors);
  // A 310-character summary is cut to 300.
  EXPECT_EQ(proposal.summary, std::string(300, 's'));
  EXPECT_EQ(proposal.state, PatchProposal::State::Pending);
  EXPECT_EQ(proposal.errors.size(), 39u);
}

TEST(ToolResults, RenderPreviewReportsTheMeasuredFacts) {
  // A composition that compiles is not refused. One that fails names its first five of 7 errors.
  EXPECT_EQ(composition_refusal(testing::compiled_with_notes({1})), std::nullopt);
  EXPECT_EQ(
      composition_refusal(testing::failed_with_errors(7)),
      (ToolResult{"the composition does not compile: E101 line 1: problem 1; E102 line 2: problem 2; E103 line 3: "
                  "problem 3; E104 line 4: problem 4; E105 line 5: problem 5",
                  true}));

  tonvel_bridge::RenderOptions options("/tmp/x/preview.wav");
  options.bit_depth = 32;
  options.floating_point = true;
  // The preview is rendered to preview.wav in the given folder as 32-bit floating point.
  EXPECT_EQ(preview_render_options("/tmp/x"), options);

  tonvel_bridge::RenderResult render;
  render.ok = true;
  render.realtime_factor = 41.5;
  render.files.push_back({"/tmp/x/preview.wav", 96000, 48000, 2, -3.25, -2.5, -14.0});
  // 96000 frames at 48000 Hz is 2 seconds, and a 41.5 render speed is written as 42. The file's
  // values are, in order: path, frames, rate, channels, sample peak, true peak and integrated
  // loudness.
  EXPECT_EQ(preview_result(render),
            (ToolResult{"{\"duration_seconds\":2,\"integrated_lufs\":-14,\"render_speed_x_realtime\":42,"
                        "\"sample_peak_dbfs\":-3.25,\"sample_rate\":48000,\"true_peak_dbtp\":-2.5}",
                        false}));
  // Silence measures -inf, which JSON cannot hold: that member is null.
  render.files[0].peak_db = -std::numeric_limits<double>::infinity();
  EXPECT_NE(preview_result(render).content.find("\"sample_peak_dbfs\":null,\"sample_rate\":48000"), std::string::npos);

  render.ok = false;
  // A failed render with no error text gets a generic message; otherwise its own error text is
  // passed on unchanged.
  EXPECT_EQ(preview_result(render), (ToolResult{"the render failed", true}));
  render.error = "out of memory";
  EXPECT_EQ(preview_result(render), (ToolResult{"out of memory", true}));
}

TEST(ToolResults, SpectrumArguments) {
  struct Case {
    const char* name;
    JSONValue at;
    std::optional<double> time;
  };
  // Negative zero is accepted, since it is not below zero. Negative numbers, infinity and numeric
  // text are refused.
  const Case cases[] = {
      {"zero", 0, 0.0},
      {"negative zero", -0.0, -0.0},
      {"a time", 2.5, 2.5},
      {"negative", -1, std::nullopt},
      {"infinite", std::numeric_limits<double>::infinity(), std::nullopt},
      {"a text", "3", std::nullopt},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(spectrum_time(Object{{"at_seconds", c.at}}), c.time);
  }
  // A null track counts the same as no track.
  EXPECT_EQ(spectrum_track(Object{{"at_seconds", 1}, {"track", nullptr}}), std::nullopt);
  EXPECT_EQ(spectrum_track(Object{{"track", "Bass"}}), "Bass");
  EXPECT_EQ(spectrum_time_refusal(), (ToolResult{"at_seconds must be a non-negative number", true}));
  EXPECT_TRUE(no_rendered_audio_result().failed);
  EXPECT_EQ(invalid_tool_input("the input must be a JSON object"),
            (ToolResult{"invalid input: the input must be a JSON object", true}));
  EXPECT_EQ(document_closed_result(), (ToolResult{"the document is closed", true}));
  // An argument that is not a string reads as the empty string.
  EXPECT_EQ(text_argument(Object{{"path", 5}}, "path"), "");
}

}  // namespace
}  // namespace tonvel_ui::core
