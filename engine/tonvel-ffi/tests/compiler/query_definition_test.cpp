// Definitions through the query export: a name from a standard module keeps
// the module's name; a name from an imported project module is reported by
// its file under the main module's folder, after a compile told the session
// which file is the main one.

#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include "answer.hpp"
#include "tonvel_testing/project_folder.hpp"
#include "tonvel_ffi/tonvel.h"

namespace tonvel_ffi {
namespace {

class QueryDefinition : public tonvel_testing::ProjectFolder {};

TEST_F(QueryDefinition, InStdAndInImportedProjectModules) {
  write("src/lib/motifs.tonvel", "// motifs\nconst root = C4\n");
  write("packages/chords/src/triads.tonvel", "const fifth = G4\n");
  const std::string main =
      "import lib.motifs\nimport chords.triads\nconst a = root\nconst b = quarter\nconst c = fifth\n"
      "composition \"q\" {\n    instrument x: synth {\n        play a\n    }\n}\n";
  TonvelCompiler* s = tonvel_compiler_new();
  tonvel_compiler_set_root(s, root_.c_str());
  auto definition = [&](std::string_view needle) {
    const auto offset = static_cast<std::uint32_t>(main.rfind(needle));
    return take(tonvel_compiler_query(s, "definition", main.c_str(), offset));
  };
  // Before a compile the current file is main.tonvel at the project's top,
  // where lib/motifs.tonvel does not exist.
  EXPECT_EQ(definition("root"), "null");
  ASSERT_NE(take(tonvel_compiler_compile(s, "src/main.tonvel", main.c_str(), nullptr)).find("\"ok\":true"),
            std::string::npos);
  EXPECT_EQ(definition("root"), R"({"column":7,"end":20,"file":"src/lib/motifs.tonvel","line":2,"start":16})");
  // An installed package's module is named by its module path as well.
  EXPECT_EQ(definition("fifth"), R"({"column":7,"end":11,"file":"src/chords/triads.tonvel","line":1,"start":6})");

  nlohmann::json in_std = nlohmann::json::parse(definition("quarter"));
  EXPECT_EQ(in_std["file"], "std.music");
  EXPECT_EQ(in_std["line"], 10);
  EXPECT_EQ(in_std["column"], 7);
  EXPECT_EQ(in_std["end"].get<int>() - in_std["start"].get<int>(), 7);

  // References start at the definition in the other module.
  nlohmann::json refs =
      nlohmann::json::parse(take(tonvel_compiler_query(s, "references", main.c_str(),
                                                       static_cast<std::uint32_t>(main.rfind("root")))));
  ASSERT_EQ(refs.size(), 2u) << refs;
  EXPECT_EQ(refs[0]["file"], "src/lib/motifs.tonvel");
  EXPECT_EQ(refs[1]["file"], "src/main.tonvel");
  tonvel_compiler_free(s);
}

}  // namespace
}  // namespace tonvel_ffi
