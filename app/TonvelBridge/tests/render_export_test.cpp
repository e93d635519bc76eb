/*
 * Tests the render and export path. RenderOptions must write its request document, and
 * read_render_result and read_export_result must decode answers or refuse broken ones. A
 * CompilerSession fixture also compiles songs and renders or exports them into a temporary folder.
 * render and export_file return futures whose get() yields an expected. A failure inside the
 * library comes back as a result with ok false and an error text, not as a TonvelError.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <limits>
#include <memory>
#include <string>
#include <vector>

#include "answers.hpp"
#include "tonvel_bridge/compiler_session.hpp"
#include "tonvel_bridge/decode.hpp"
#include "tonvel_bridge/render_export.hpp"
#include "tonvel_testing/temp_dir.hpp"

namespace tonvel_bridge {
namespace {

using testing::answer_of;

TEST(RenderOptions, RequestDocument) {
  // With only a path set, the optional members sample_rate, start_sec and target are left out; the
  // rest have defaults.
  RenderOptions options("/tmp/a b.wav");
  EXPECT_EQ(options.json(),
            R"({"path":"/tmp/a b.wav","format":"wav","bit_depth":24,"float":false,"tail":true,"dither":true,)"
            R"("normalize":"none","stems":false,"overwrite":false})");
  options.start_sec = 0;
  options.sample_rate = 48000;
  options.target = -14;
  // Once set, each optional member appears at its fixed place in the order. Doubles are written
  // with a decimal point even when assigned whole numbers, so 0 becomes 0.0 and -14 becomes -14.0.
  EXPECT_EQ(options.json(),
            R"({"path":"/tmp/a b.wav","format":"wav","bit_depth":24,"float":false,"sample_rate":48000,)"
            R"("start_sec":0.0,"tail":true,"dither":true,"normalize":"none","target":-14.0,"stems":false,)"
            R"("overwrite":false})");
  options.end_sec = std::numeric_limits<double>::infinity();
  // A non-finite end_sec makes json() return an empty object rather than a partial request.
  EXPECT_EQ(options.json(), "{}");
}

TEST(RenderExportRecords, AnswersAndBrokenAnswers) {
  // A cancelled render is still a decoded result, and its null error reads as an absent optional.
  auto cancelled = ffi::decode<read_render_result>(
      answer_of(R"({"ok":false,"files":[],"seconds":0.1,"realtime_factor":0,"cancelled":true,"error":null})"));
  ASSERT_TRUE(cancelled);
  EXPECT_TRUE(cancelled->cancelled);
  EXPECT_FALSE(cancelled->error);
  auto exported = ffi::decode<read_export_result>(answer_of(R"({"ok":true,"warnings":[]})"));
  ASSERT_TRUE(exported);
  EXPECT_TRUE(exported->warnings.empty());

  // render picks which reader decodes the answer; complaint is text that must appear in the
  // refusal.
  struct Case {
    const char* what;
    bool render;
    const char* answer;
    const char* complaint;
  };
  // Each answer lacks or mistypes exactly one member, and the refusal must name it.
  const Case cases[] = {
      {"render without realtime_factor", true, R"({"ok":true,"files":[],"seconds":1,"cancelled":false})",
       "missing field `realtime_factor`"},
      {"rendered file without lufs", true,
       R"({"ok":true,"files":[{"path":"a","frames":1,"sample_rate":1,"channels":2,"peak_db":0,"true_peak_db":0}],)"
       R"("seconds":1,"realtime_factor":1,"cancelled":false})",
       "missing field `lufs`"},
      {"frames fractional", true,
       R"({"ok":true,"files":[{"path":"a","frames":1.5,"sample_rate":1,"channels":2,"peak_db":0,"true_peak_db":0,)"
       R"("lufs":0}],"seconds":1,"realtime_factor":1,"cancelled":false})",
       "expected i64"},
      {"export without warnings", false, R"({"ok":true})", "missing field `warnings`"},
      {"export warning a number", false, R"({"ok":true,"warnings":[1]})", "expected a string"},
  };
  for (const Case& c : cases) {
    std::string description;
    if (c.render) {
      auto r = ffi::decode<read_render_result>(answer_of(c.answer));
      ASSERT_FALSE(r) << c.what;
      description = r.error().description();
    } else {
      auto r = ffi::decode<read_export_result>(answer_of(c.answer));
      ASSERT_FALSE(r) << c.what;
      description = r.error().description();
    }
    EXPECT_NE(description.find(c.complaint), std::string::npos) << c.what << ": " << description;
  }
}

// Two quarter notes on one instrument, short enough to render quickly.
const std::string kTwoNoteSong =
    "composition \"song\" {\n    instrument lead: SynthLead {\n        play C4 duration 1/4\n"
    "        play E4 duration 1/4\n    }\n}\n";

class RenderSession : public ::testing::Test {
 protected:
  tonvel_testing::TempDir temp_{"tonvel-bridge"};
  // folder_ is a reference into temp_, so temp_ must stay declared before it; members are
  // initialised in declaration order.
  const std::filesystem::path& folder_ = temp_.path();
  CompilerSession session_;
};

TEST_F(RenderSession, RendersWithProgressAndExports) {
  // Rendering before anything is compiled still yields a result, with ok false and an error text.
  auto nothing = session_.render(RenderOptions((folder_ / "none.wav").string())).get();
  ASSERT_TRUE(nothing) << nothing.error().description();
  EXPECT_FALSE(nothing->ok);
  EXPECT_TRUE(nothing->error);

  // value() throws if the compile itself failed, so the test stops there rather than rendering
  // nothing.
  ASSERT_TRUE(session_.compile("main.tonvel", kTwoNoteSong).get().value().ok);
  std::vector<double> fractions;
  // No cancellation is passed. The progress callback records each fraction it is handed.
  auto r = session_.render(RenderOptions((folder_ / "mix.wav").string()), nullptr,
                           [&fractions](double f) { fractions.push_back(f); })
               .get();
  ASSERT_TRUE(r) << r.error().description();
  ASSERT_TRUE(r->ok) << r->error.value_or("");
  ASSERT_EQ(r->files.size(), 1U);
  EXPECT_EQ(r->files[0].channels, 2);
  EXPECT_GT(r->files[0].frames, 0);
  EXPECT_TRUE(std::filesystem::exists(folder_ / "mix.wav"));
  ASSERT_FALSE(fractions.empty());
  // Every reported fraction must lie between 0 and 1.
  for (double f : fractions) {
    EXPECT_GE(f, 0.0);
    EXPECT_LE(f, 1.0);
  }

  auto exported = session_.export_file("midi", (folder_ / "song.mid").string(), false).get();
  ASSERT_TRUE(exported) << exported.error().description();
  EXPECT_TRUE(exported->ok) << exported->error.value_or("");
  EXPECT_TRUE(std::filesystem::exists(folder_ / "song.mid"));
  // An unknown format is refused by the library as a result with ok false, not as a bridge error.
  auto unknown = session_.export_file("pdf", (folder_ / "song.pdf").string(), false).get();
  ASSERT_TRUE(unknown);
  EXPECT_FALSE(unknown->ok);
}

TEST_F(RenderSession, StemPathsAreTheLibrarysNamesForTheStemsItWrites) {
  const std::string two =
      "composition \"two\" {\n    instrument lead: SynthLead {\n        play C4 duration 1/16\n    }\n"
      "    instrument bass: SynthLead {\n        play C2 duration 1/16\n    }\n}\n";
  ASSERT_TRUE(session_.compile("main.tonvel", two).get().value().ok);
  RenderOptions options((folder_ / "mix.wav").string());
  options.stems = true;
  auto r = session_.render(options).get();
  ASSERT_TRUE(r && r->ok);
  // With stems on, three files come back: the mix first, then one per instrument in the order they
  // are declared.
  ASSERT_EQ(r->files.size(), 3U);
  auto paths = stem_paths(options.path, "wav", {"lead", "bass"});
  ASSERT_TRUE(paths) << paths.error().description();
  // stem_paths must predict the exact paths the library wrote for lead and bass.
  EXPECT_EQ(*paths, (std::vector<std::string>{r->files[1].path, r->files[2].path}));

  // Names equal in a file name are told apart in order; the folder and the
  // extension come from the mix's path.
  EXPECT_EQ(stem_paths("p.wav", "wav", {"a b", "a_b", ""}),
            (std::vector<std::string>{"p - a_b.wav", "p - a_b-2.wav", "p - stem.wav"}));
  // The mix path here has no extension, and the stem still ends in .flac, taken from the format
  // argument.
  EXPECT_EQ(stem_paths("out/take", "flac", {"x"}), std::vector<std::string>{"out/take - x.flac"});
}

TEST_F(RenderSession, ACancelledRenderIsAResult) {
  ASSERT_TRUE(session_.compile("main.tonvel", kTwoNoteSong).get().value().ok);
  // The cancellation is shared with the render and is already cancelled before it starts. The
  // outcome must be a result with cancelled true, not an error.
  auto cancellation = std::make_shared<RenderCancellation>();
  cancellation->cancel();
  EXPECT_TRUE(cancellation->is_cancelled());
  auto r = session_.render(RenderOptions((folder_ / "mix.wav").string()), cancellation).get();
  ASSERT_TRUE(r) << r.error().description();
  EXPECT_FALSE(r->ok);
  EXPECT_TRUE(r->cancelled);
}

}  // namespace
}  // namespace tonvel_bridge
