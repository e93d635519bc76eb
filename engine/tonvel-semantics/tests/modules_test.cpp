/*
 * Tests load_modules, which turns an entry file and its imports into a ModuleSet whose files are
 * numbered in load order: the entry first, then std.music, std.instruments and std.effects, then
 * project modules depth-first. Standard names are answered from built-in modules and never reach
 * the loader; other names go to a MemoryLoader, which records each name it is asked for in calls.
 * Missing, unreadable, cyclic, too deep and too new imports are reported as I7001 to I7004
 * diagnostics while loading goes on. The last argument bounds how deep imports may nest, and
 * load_modules_with lets a test replace the parse step.
 */
#include "tonvel_semantics/modules.hpp"

#include <fmt/format.h>
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <map>

#include "tonvel_semantics/std_modules.hpp"
#include "tonvel_testing/memory_loader.hpp"

namespace tonvel_semantics::modules {
namespace {

using ::testing::ElementsAre;

using tonvel_testing::MemoryLoader;

// The returned names follow the order of set.files, which is also id order.
std::vector<std::string> names(const ModuleSet& set) {
  std::vector<std::string> out;
  for (const auto& f : set.files) out.push_back(f.name);
  return out;
}

TEST(LoadModules, EntryWithoutImportsGetsTheThreeStandardModules) {
  MemoryLoader loader;
  // The final 16 is the import depth limit, the same value the depth test below checks.
  ModuleSet set = load_modules("main.tonvel", "const x = 1\n", loader, 16);
  EXPECT_THAT(names(set),
              ElementsAre("main.tonvel", "std.music", "std.instruments", "std.effects"));
  EXPECT_TRUE(set.diagnostics.empty());
  // The three standard modules come without any loader call.
  EXPECT_TRUE(loader.calls.empty());
  // Each file's id equals its position, and only the entry file at index 0 is not standard.
  for (uint32_t i = 0; i < set.files.size(); ++i) {
    EXPECT_EQ(set.files[i].id, i);
    EXPECT_EQ(set.files[i].is_std, i != 0);
    // Spans of each tree carry the file's own number.
    EXPECT_EQ(set.files[i].parsed->file.span.file, i);
  }
}

TEST(LoadModules, ImportingAStandardModuleLoadsNothingNew) {
  MemoryLoader loader;
  // Importing a standard module reuses the copy already loaded, so the set keeps its four files.
  ModuleSet set = load_modules("main", "import std.music\nimport std.effects\n", loader, 16);
  EXPECT_EQ(set.files.size(), 4u);
  EXPECT_TRUE(set.diagnostics.empty());
  EXPECT_TRUE(loader.calls.empty());
}

TEST(LoadModules, MisspeltStandardModuleGetsSuggestionAndFix) {
  MemoryLoader loader;
  const std::string text = "import std.musik\n";
  ModuleSet set = load_modules("main", text, loader, 16);
  ASSERT_EQ(set.diagnostics.size(), 1u);
  const auto& d = set.diagnostics[0];
  EXPECT_EQ(d.code, "I7001");
  EXPECT_EQ(d.message, "module 'std.musik' was not found");
  // The diagnostic span 0..16 covers the whole line "import std.musik" (7 bytes of "import " plus
  // 9 of the path).
  EXPECT_EQ(d.span.start, 0u);
  EXPECT_EQ(d.span.end, 16u);
  EXPECT_EQ(d.suggestion, "did you mean 'std.music'?");
  ASSERT_TRUE(d.fix);
  EXPECT_EQ(d.fix->title, "import std.music");
  EXPECT_EQ(d.fix->replacement, "std.music");
  // The fix span 7..16 covers only the path, so applying it rewrites "std.musik" to "std.music"
  // and keeps "import ".
  EXPECT_EQ(d.fix->span.start, 7u);  // from the first path segment
  EXPECT_EQ(d.fix->span.end, 16u);
  EXPECT_TRUE(loader.calls.empty());
}

TEST(LoadModules, StdNamesNeverReachTheLoader) {
  MemoryLoader loader;
  // The loader does hold these names, yet std and any std.* name is decided without it and
  // reported missing.
  loader.modules["std.foo"] = "const x = 1\n";
  loader.modules["std"] = "const y = 1\n";
  ModuleSet set = load_modules("main", "import std.foo\nimport std\n", loader, 16);
  EXPECT_TRUE(loader.calls.empty());
  ASSERT_EQ(set.diagnostics.size(), 2u);
  EXPECT_EQ(set.diagnostics[0].message, "module 'std.foo' was not found");
  EXPECT_EQ(set.diagnostics[1].message, "module 'std' was not found");
  EXPECT_EQ(set.files.size(), 4u);
}

TEST(LoadModules, FarUnknownModuleGetsTheGeneralHelpAndNoFix) {
  MemoryLoader loader;
  ModuleSet set = load_modules("main", "import project.harmony\n", loader, 16);
  // A name far from every standard name is still asked of the loader once; when it fails, the help
  // lists where modules come from and no fix is offered.
  EXPECT_THAT(loader.calls, ElementsAre("project.harmony"));
  ASSERT_EQ(set.diagnostics.size(), 1u);
  EXPECT_EQ(set.diagnostics[0].suggestion,
            "standard modules are std.music, std.instruments, std.effects; project modules are "
            "files next to the project root (a.b = a/b.tonvel)");
  EXPECT_FALSE(set.diagnostics[0].fix);
}

// A module that is there but cannot be read is not called missing: the
// message says why, and no other name is suggested.
TEST(LoadModules, UnreadableModuleSaysWhy) {
  MemoryLoader loader;
  // lib exists but cannot be read: the message gives the path and the reason, and no other name is
  // suggested.
  loader.unreadable_files["lib"] = Unreadable{"src/lib.tonvel", "Permission denied"};
  // libs is absent from the loader, so it gets the plain not-found message, showing that
  // unreadable and missing are told apart.
  ModuleSet set = load_modules("main", "import lib\nimport libs\n", loader, 16);
  ASSERT_EQ(set.diagnostics.size(), 2u);
  const auto& d = set.diagnostics[0];
  EXPECT_EQ(d.code, "I7001");
  EXPECT_EQ(d.message, "module 'lib' cannot be read from src/lib.tonvel: Permission denied");
  EXPECT_EQ(d.span.start, 0u);
  EXPECT_EQ(d.suggestion, std::nullopt);
  EXPECT_FALSE(d.fix);
  EXPECT_EQ(set.diagnostics[1].message, "module 'libs' was not found");
  EXPECT_EQ(set.files.size(), 4u);
}

TEST(LoadModules, CycleReportsTheChainAndLoadsEachModuleOnce) {
  MemoryLoader loader;
  // a and b import each other, so loading a pulls in b and b's import of a closes the cycle.
  loader.modules["a"] = "import b\n";
  loader.modules["b"] = "import a\n";
  ModuleSet set = load_modules("main", "import a\n", loader, 16);
  EXPECT_THAT(names(set),
              ElementsAre("main", "std.music", "std.instruments", "std.effects", "a", "b"));
  // Each cycle member is asked for once; the second import of a reuses the file already in the
  // set.
  EXPECT_THAT(loader.calls, ElementsAre("a", "b"));
  ASSERT_EQ(set.diagnostics.size(), 1u);
  EXPECT_EQ(set.diagnostics[0].code, "I7002");
  EXPECT_EQ(set.diagnostics[0].message, "import cycle: a → b → a");
  // File 5 is b, whose import of a closes the cycle, so the report is placed there.
  EXPECT_EQ(set.diagnostics[0].span.file, 5u);  // b's import
  EXPECT_EQ(set.diagnostics[0].suggestion,
            "move the shared definitions into a module that imports neither");
}

TEST(LoadModules, CycleThroughTheEntryBeginsAndEndsWithItsName) {
  MemoryLoader loader;
  loader.modules["lib"] = "import song\n";
  ModuleSet set = load_modules("song", "import lib\n", loader, 16);
  ASSERT_EQ(set.diagnostics.size(), 1u);
  // When the cycle passes through the entry, the chain begins and ends with the entry's own name.
  EXPECT_EQ(set.diagnostics[0].message, "import cycle: song → lib → song");
}

TEST(LoadModules, SharedModuleKeepsTheNumberOfItsFirstImport) {
  MemoryLoader loader;
  loader.modules["a"] = "import shared\n";
  loader.modules["b"] = "import shared\n";
  loader.modules["shared"] = "const s = 1\n";
  // Loading is depth-first: a's import of shared is handled before b, so shared gets id 5 and b id
  // 6.
  ModuleSet set = load_modules("main", "import a\nimport b\n", loader, 16);
  EXPECT_THAT(names(set), ElementsAre("main", "std.music", "std.instruments", "std.effects", "a",
                                      "shared", "b"));
  // b's import of shared reuses the existing file, so the loader sees shared only once.
  EXPECT_THAT(loader.calls, ElementsAre("a", "shared", "b"));
  EXPECT_TRUE(set.diagnostics.empty());
}

TEST(LoadModules, NestingDepthSixteenIsLoadedAndSeventeenRefused) {
  MemoryLoader loader;
  // Builds a chain m1 imports m2 and so on up to m17, which would import m18.
  for (int i = 1; i <= 17; ++i) {
    loader.modules[fmt::format("m{}", i)] = fmt::format("import m{}\n", i + 1);
  }
  ModuleSet set = load_modules("main", "import m1\n", loader, 16);
  // The entry, the three standard modules and m1..m16 are loaded; m16's import of m17 is the
  // seventeenth level and is refused.
  ASSERT_EQ(set.files.size(), 4u + 16u);
  EXPECT_EQ(set.files.back().name, "m16");
  ASSERT_EQ(set.diagnostics.size(), 1u);
  EXPECT_EQ(set.diagnostics[0].code, "I7003");
  EXPECT_EQ(set.diagnostics[0].message, "imports are nested deeper than 16 levels");
  // The I7003 report sits in m16's file, the one whose import went too deep.
  EXPECT_EQ(set.diagnostics[0].span.file, set.files.back().id);
  EXPECT_EQ(loader.calls.size(), 16u);  // m17 is never asked for
}

TEST(LoadModules, NewerVersionLineIsReportedAndTheFileStillLoaded) {
  struct Case {
    const char* line;
    bool reported;
  };
  // Versions above 0.1 are reported and those at or below it are not; in both cases the file is
  // still loaded.
  for (Case c : {Case{"tonvel 0.2", true}, Case{"tonvel 1.0", true}, Case{"tonvel 0.1", false},
                 Case{"tonvel 0.0", false}}) {
    MemoryLoader loader;
    ModuleSet set = load_modules("main", std::string(c.line) + "\nconst x = 1\n", loader, 16);
    EXPECT_EQ(set.files.size(), 4u) << c.line;
    EXPECT_EQ(set.diagnostics.size(), c.reported ? 1u : 0u) << c.line;
    if (c.reported) {
      const auto& d = set.diagnostics[0];
      EXPECT_EQ(d.code, "I7004");
      // c.line + 7 skips "tonvel " and leaves only the version number.
      EXPECT_EQ(d.message, std::string("this file asks for Tonvel ") + (c.line + 7) +
                               ", but this toolchain implements 0.1");
      EXPECT_EQ(d.span.start, 0u);
      // The span 0..10 covers exactly the ten bytes of a line such as "tonvel 0.2".
      EXPECT_EQ(d.span.end, 10u);
    }
  }
}

TEST(LoadModules, CustomParseFunctionIsCalledOncePerFileInLoadOrder) {
  MemoryLoader loader;
  loader.modules["lib"] = "const y = 2\n";
  std::vector<std::pair<std::string, uint32_t>> calls;
  // The parse function receives the module name and the file id that module will have.
  ParseFn parse = [&](std::string_view name, uint32_t file, std::string_view text) {
    calls.emplace_back(std::string(name), file);
    // Passing file through to the parser makes the spans of each tree carry the file's own id.
    return std::make_shared<const Parsed>(tonvel_parser::parser::parse(text, file));
  };
  load_modules_with("main", "import lib\n", loader, 16, parse);
  // Parse calls follow load order and ids: the entry, the three standard modules, then lib.
  EXPECT_THAT(calls, ElementsAre(std::pair<std::string, uint32_t>{"main", 0},
                                 std::pair<std::string, uint32_t>{"std.music", 1},
                                 std::pair<std::string, uint32_t>{"std.instruments", 2},
                                 std::pair<std::string, uint32_t>{"std.effects", 3},
                                 std::pair<std::string, uint32_t>{"lib", 4}));
}

}  // namespace
}  // namespace tonvel_semantics::modules
