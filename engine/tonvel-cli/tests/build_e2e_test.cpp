// build as a process: every --emit kind, modules without a composition, the
// emit value check, and --output with and without --force.

#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include "program_run.hpp"
#include "sources.hpp"

namespace tonvel_cli::testing {
namespace {

using nlohmann::json;

class Build : public TempFolder {};

TEST_F(Build, EveryEmitKindIsJson) {
  write("song.tonvel", kSong);
  for (const char* kind : {"ast", "ir", "graph", "timeline", "score"}) {
    Ran ran = run({"build", "song.tonvel", "--emit", kind});
    EXPECT_EQ(ran.code, 0) << kind << ": " << ran.err;
    EXPECT_EQ(ran.err, "") << kind;
    ASSERT_TRUE(ran.out.ends_with("}\n")) << kind;
    EXPECT_TRUE(json::accept(ran.out)) << kind;
    // Two spaces per level.
    EXPECT_TRUE(ran.out.starts_with("{\n  \"")) << kind;
  }
  // The default is the program document.
  Ran ir = run({"build", "song.tonvel"});
  EXPECT_EQ(ir.code, 0);
  EXPECT_EQ(json::parse(ir.out)["title"], "Song");
  // Notes name their source file as it was compiled.
  Ran timeline = run({"build", "song.tonvel", "--emit=timeline"});
  EXPECT_EQ(json::parse(timeline.out)["tracks"][0]["notes"][0]["span_file"], "song.tonvel");
}

TEST_F(Build, ModuleWithoutComposition) {
  write("lib.tonvel", kModule);
  Ran ast = run({"build", "lib.tonvel", "--emit", "ast"});
  EXPECT_EQ(ast.code, 0);
  EXPECT_TRUE(json::accept(ast.out));
  // No composition is reported before the emit value is looked at.
  for (const char* kind : {"ir", "xml"}) {
    Ran ran = run({"build", "lib.tonvel", "--emit", kind});
    EXPECT_EQ(ran.code, 2) << kind;
    EXPECT_EQ(ran.out, "");
    EXPECT_EQ(ran.err, "tonvel: lib.tonvel: the file has no composition to build\nTry `tonvel help`.\n");
  }
}

TEST_F(Build, UnknownEmitKindAndErrors) {
  write("song.tonvel", kSong);
  Ran xml = run({"build", "song.tonvel", "--emit", "xml"});
  EXPECT_EQ(xml.code, 2);
  EXPECT_EQ(xml.err, "tonvel: --emit xml: expected ast, ir, graph, timeline or score\nTry `tonvel help`.\n");

  write("broken.tonvel", kBroken);
  Ran broken = run({"build", "broken.tonvel", "--emit", "ast"});
  EXPECT_EQ(broken.code, 1);
  EXPECT_EQ(broken.out, "");
  EXPECT_TRUE(broken.err.ends_with("broken.tonvel: 1 error(s), 0 warning(s)\n")) << broken.err;
}

TEST_F(Build, OutputFileIsReplacedOnlyWithForce) {
  write("song.tonvel", kSong);
  Ran fresh = run({"build", "song.tonvel", "-o", "song.json"});
  EXPECT_EQ(fresh.code, 0);
  EXPECT_EQ(fresh.out, "");
  const std::string first = read("song.json");
  EXPECT_EQ(json::parse(first)["title"], "Song");

  write("song.json", "keep me");
  Ran refused = run({"build", "song.tonvel", "--output=song.json"});
  EXPECT_EQ(refused.code, 3);
  EXPECT_EQ(refused.err, "tonvel: song.json already exists\n");
  EXPECT_EQ(read("song.json"), "keep me");

  Ran forced = run({"build", "song.tonvel", "--output", "song.json", "--force"});
  EXPECT_EQ(forced.code, 0);
  EXPECT_EQ(read("song.json"), first);
}

}  // namespace
}  // namespace tonvel_cli::testing
