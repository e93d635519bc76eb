/*
 * Tests CompilerSession: how its Options are written as the options document, that a failed
 * compile keeps the last good program, that source stops at the first NUL, and that imports
 * resolve through overlays or a root folder. Session calls return futures, so each check waits
 * with get().
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "tonvel_bridge/compiler_session.hpp"
#include "tonvel_testing/temp_dir.hpp"

namespace tonvel_bridge {
namespace {

using Options = CompilerSession::Options;

// Options hold overrides, sample_rate and composition, written in that order. An empty overrides
// string is left out, but an empty composition is still written.
TEST(CompileOptions, DocumentMembersInOrderOnlyWhenSet) {
  struct Case {
    Options options;
    const char* json;
  };
  const Case cases[] = {
      {{}, "{}"},
      {{"", 48000, std::nullopt}, R"({"sample_rate":48000})"},
      {{R"({"strips":[]})", 44100, "Instrument Lab"},
       R"({"overrides":{"strips":[]},"sample_rate":44100,"composition":"Instrument Lab"})"},
      {{std::nullopt, std::nullopt, "say \"hi\""}, R"({"composition":"say \"hi\""})"},
      {{std::nullopt, std::nullopt, ""}, R"({"composition":""})"},
      // Overrides that are not a JSON object go out as a string, so the rest
      // of the document stays readable.
      {{"{not json", 44100, std::nullopt}, R"({"overrides":"{not json","sample_rate":44100})"},
      {{"[1]", std::nullopt, std::nullopt}, R"({"overrides":"[1]"})"},
  };
  // Overrides that parse as a JSON object are embedded as an object; anything else, valid JSON
  // like [1] included, goes out as a string.
  for (const Case& c : cases) EXPECT_EQ(c.options.json(), c.json);
}

const std::string kSong =
    "composition \"song\" {\n    instrument lead: SynthLead {\n        play C4 duration 1/4\n    }\n}\n";
const std::string kBroken = "composition \"e\" {\n    tempo 1200bpm\n}\n";
const std::string kImporting =
    "import lib\ncomposition \"i\" {\n    instrument lead: SynthLead {\n        play C4 duration 1/4\n    }\n}\n";

TEST(CompilerSession, CompilesAndKeepsTheLastGoodProgram) {
  CompilerSession session;
  EXPECT_FALSE(session.has_program().get());
  auto first = session.compile("main.tonvel", kSong, Options{std::nullopt, 44100, std::nullopt}).get();
  ASSERT_TRUE(first) << first.error().description();
  EXPECT_TRUE(first->ok);
  ASSERT_TRUE(first->timeline);
  EXPECT_EQ(first->timeline->title, "song");
  EXPECT_EQ(first->timeline->master.sample_rate, 44100);
  const std::string program = session.export_json("program").get();
  EXPECT_NE(program.find("\"song\""), std::string::npos);

  // The compile call itself succeeds and the answer decodes; only ok is false.
  auto broken = session.compile("main.tonvel", kBroken).get();
  ASSERT_TRUE(broken);
  EXPECT_FALSE(broken->ok);
  EXPECT_TRUE(session.has_program().get());
  // The exported program is unchanged text for text, so the broken compile replaced nothing.
  EXPECT_EQ(session.export_json("program").get(), program);

  // An unknown kind answers the library's error document as text.
  EXPECT_NE(session.export_json("nonsense").get().find("\"error\""), std::string::npos);
}

TEST(CompilerSession, SourceIsReadUpToANul) {
  CompilerSession session;
  std::string source = kSong;
  source += '\0';
  source += "this is not Tonvel";
  // Nothing after the NUL reaches the compiler, so the trailing non-Tonvel text cannot cause a
  // diagnostic.
  auto r = session.compile("main.tonvel", source).get();
  ASSERT_TRUE(r);
  EXPECT_TRUE(r->ok);
}

TEST(CompilerSession, OverlaysAndRootResolveImports) {
  CompilerSession session;
  auto compiles = [&] {
    auto r = session.compile("main.tonvel", kImporting).get();
    return r && r->ok;
  };
  // main.tonvel imports lib, which fails until lib.tonvel is found either as an overlay or as a
  // file under the root. Clearing either source with nullopt makes the compile fail again.
  EXPECT_FALSE(compiles());
  session.set_overlay("lib.tonvel", "const tone = 3\n");
  EXPECT_TRUE(compiles());
  session.set_overlay("lib.tonvel", std::nullopt);
  EXPECT_FALSE(compiles());

  tonvel_testing::TempDir folder("tonvel-bridge");
  folder.write("lib.tonvel", "const tone = 3\n");
  session.set_root(folder.path().string());
  EXPECT_TRUE(compiles());
  session.set_root(std::nullopt);
  EXPECT_FALSE(compiles());
}

}  // namespace
}  // namespace tonvel_bridge
