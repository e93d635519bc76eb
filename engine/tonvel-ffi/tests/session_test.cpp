/*
 * Checks the compiler session's handle, overlay, root and query calls, reaching into the
 * `TonvelCompiler` struct to inspect its overlays, root and asset cache directly. Queries answer
 * with JSON text, and overlays change what later queries see.
 */
#include <gtest/gtest.h>

#include "answer.hpp"
#include "compiler/session.hpp"
#include "tonvel_testing/project_folder.hpp"
#include "tonvel_ffi/tonvel.h"

namespace tonvel_ffi {
namespace {

TEST(Session, NullHandlesAndMissingTexts) {
  // Setters given a null handle return without effect, and has_program reports false.
  tonvel_compiler_set_root(nullptr, "/x");
  tonvel_compiler_set_overlay(nullptr, "a", "b");
  EXPECT_FALSE(tonvel_compiler_has_program(nullptr));
  TonvelCompiler* s = tonvel_compiler_new();
  EXPECT_EQ(take(tonvel_compiler_query(nullptr, "symbols", "", 0)), "null");
  EXPECT_EQ(take(tonvel_compiler_query(s, nullptr, "", 0)), "null");
  // A null kind or invalid UTF-8 source answers null rather than failing.
  EXPECT_EQ(take(tonvel_compiler_query(s, "symbols", "\xFF", 0)), "null");
  // An overlay path that is invalid UTF-8 is ignored.
  tonvel_compiler_set_overlay(s, "\xFF", "text");
  EXPECT_TRUE(s->overlays.empty());
  tonvel_compiler_set_overlay(s, "src/a.tonvel", "text");
  EXPECT_EQ(s->overlays.at("src/a.tonvel"), "text");
  // Text that is invalid UTF-8 removes the existing overlay for that path instead of being stored.
  tonvel_compiler_set_overlay(s, "src/a.tonvel", "bad \xC3");
  EXPECT_TRUE(s->overlays.empty());
  tonvel_compiler_free(s);
}

TEST(Session, ChangingTheRootEmptiesTheAssetCacheOnly) {
  TonvelCompiler* s = tonvel_compiler_new();
  auto asset = std::make_shared<tonvel_runtime::plan::AudioAsset>();
  tonvel_compiler_set_root(s, "/p/a");
  s->assets->assets.emplace("kick.wav", asset);
  tonvel_compiler_set_root(s, "/p//a");  // the same folder, component by component
  EXPECT_EQ(s->assets->assets.size(), 1u);
  // An empty root clears the root and the asset cache.
  tonvel_compiler_set_root(s, "");
  EXPECT_FALSE(s->root.has_value());
  EXPECT_TRUE(s->assets->assets.empty());
  tonvel_compiler_free(s);
}

TEST(Query, AnswersByKind) {
  TonvelCompiler* s = tonvel_compiler_new();
  EXPECT_EQ(take(tonvel_compiler_query(s, "symbols", "", 0)), "[]");
  // An unknown kind, here in capitals, answers null.
  EXPECT_EQ(take(tonvel_compiler_query(s, "HOVER", "tonvel 0.1\n", 0)), "null");
  // The partial word is replaced: an offset past the end is the source's end.
  std::string source = "composition \"t\" {\ninstrument lead: synth {\npl";
  // The source is 45 characters, so offset 1000 is taken as 45; the partial word "pl" spans 43 to
  // 45 and is replaced by "play".
  EXPECT_EQ(take(tonvel_compiler_query(s, "completions", source.c_str(), 1000)),
            R"([{"detail":null,"doc":null,"insert":"play","kind":"keyword","label":"play","replace_end":45,)"
            R"("replace_start":43}])");
  EXPECT_EQ(take(tonvel_compiler_query(s, "symbols", "composition \"t\" {\ninstrument lead: synth {\n}\n}\n", 0)),
            R"([{"children":[{"children":[],"detail":"instrument lead: synth","end":44,"kind":"track","name":"lead",)"
            R"("start":18}],"detail":"composition \"t\"","end":46,"kind":"composition","name":"t","start":0}])");
  tonvel_compiler_free(s);
}

// The session keeps the queries' parsed modules and index; a changed or
// removed overlay must still be seen by the next query.
TEST(Query, SeesEachOverlayChange) {
  TonvelCompiler* s = tonvel_compiler_new();
  const char* source = "import lib\nlet a = tone\n";
  // Offset 20 falls inside "tone" on the second line of the source.
  auto definition = [&] { return take(tonvel_compiler_query(s, "definition", source, 20)); };
  tonvel_compiler_set_overlay(s, "lib.tonvel", "const tone = 3\n");
  // Repeating the same query must give the same location.
  EXPECT_EQ(definition(), R"({"column":7,"end":10,"file":"lib.tonvel","line":1,"start":6})");
  EXPECT_EQ(definition(), R"({"column":7,"end":10,"file":"lib.tonvel","line":1,"start":6})");
  tonvel_compiler_set_overlay(s, "lib.tonvel", "\nconst tone = 3\n");
  EXPECT_EQ(definition(), R"({"column":7,"end":11,"file":"lib.tonvel","line":2,"start":7})");
  // A null text removes the overlay, and with no lib.tonvel the definition is null.
  tonvel_compiler_set_overlay(s, "lib.tonvel", nullptr);
  EXPECT_EQ(definition(), "null");
  tonvel_compiler_free(s);
}

}  // namespace
}  // namespace tonvel_ffi
