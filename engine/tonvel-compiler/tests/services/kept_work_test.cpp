// The work queries keep between calls: every edit, to the entry text or to
// an imported module, and every change of what the loader answers, is seen
// by the next query; what has not changed is not parsed or indexed again.

#include <gtest/gtest.h>

#include <fmt/format.h>

#include <algorithm>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "services/services_fixture.hpp"

namespace tonvel_compiler::services {
namespace {

using tonvel_testing::MemoryLoader;
using testing::ServicesFixture;

const std::string kKeptLib = "const tone = 3\n";
const std::string kKeptMain = "import lib\nlet a = tone\n";

// The references of the last `tone` of `text`, as "file:line:column".
std::vector<std::string> references_of_tone(const Services& services, std::string_view path,
                                            const std::string& text, MemoryLoader& loader) {
  const auto at = static_cast<std::uint32_t>(text.rfind("tone") + 1);
  std::vector<std::string> out;
  for (const Location& l : services.references(path, text, at, loader)) {
    out.push_back(fmt::format("{}:{}:{}", l.path, l.line, l.column));
  }
  return out;
}

struct Step {
  const char* what;
  std::string path;
  std::optional<std::string> lib;  // absent: the loader has no module `lib`
  std::string text;
  std::vector<std::string> references;
};

TEST(KeptWork, EveryEditIsSeenByTheNextQuery) {
  const std::vector<Step> steps = {
      {"first query", "main.tonvel", kKeptLib, kKeptMain, {"lib:1:7", "main.tonvel:2:9"}},
      {"the same again", "main.tonvel", kKeptLib, kKeptMain, {"lib:1:7", "main.tonvel:2:9"}},
      {"imported module edited", "main.tonvel", "\n\nconst tone = 3\n", kKeptMain,
       {"lib:3:7", "main.tonvel:2:9"}},
      {"entry edited", "main.tonvel", "\n\nconst tone = 3\n", kKeptMain + "let b = tone\n",
       {"lib:3:7", "main.tonvel:2:9", "main.tonvel:3:9"}},
      {"module gone from the loader", "main.tonvel", std::nullopt, kKeptMain, {}},
      {"first texts back", "main.tonvel", kKeptLib, kKeptMain, {"lib:1:7", "main.tonvel:2:9"}},
      {"another entry name", "song.tonvel", kKeptLib, kKeptMain, {"lib:1:7", "song.tonvel:2:9"}},
      {"definition moved into the entry", "song.tonvel", "const other = 1\n",
       "import lib\nconst tone = 2\nlet a = tone\n", {"song.tonvel:2:7", "song.tonvel:3:9"}},
  };
  ServicesFixture f;
  for (const Step& step : steps) {
    if (step.lib) {
      f.loader.modules["lib"] = *step.lib;
    } else {
      f.loader.modules.erase("lib");
    }
    EXPECT_EQ(references_of_tone(f.services, step.path, step.text, f.loader), step.references)
        << step.what;
  }
}

TEST(KeptWork, AnotherLoaderIsSeenByTheNextQuery) {
  ServicesFixture f;
  f.loader.modules["lib"] = kKeptLib;
  MemoryLoader moved;
  moved.modules["lib"] = "\nconst tone = 3\n";
  MemoryLoader empty;
  EXPECT_EQ(references_of_tone(f.services, "main.tonvel", kKeptMain, f.loader),
            (std::vector<std::string>{"lib:1:7", "main.tonvel:2:9"}));
  EXPECT_EQ(references_of_tone(f.services, "main.tonvel", kKeptMain, moved),
            (std::vector<std::string>{"lib:2:7", "main.tonvel:2:9"}));
  EXPECT_TRUE(references_of_tone(f.services, "main.tonvel", kKeptMain, empty).empty());
  EXPECT_EQ(references_of_tone(f.services, "main.tonvel", kKeptMain, f.loader),
            (std::vector<std::string>{"lib:1:7", "main.tonvel:2:9"}));
}

TEST(KeptWork, CompletionsFollowAnEditedModule) {
  ServicesFixture f;
  f.loader.modules["lib"] = kKeptLib;
  const std::string text = "import lib\nlet a = t";
  auto labels = [&] {
    std::vector<std::string> out;
    for (const auto& c : f.services.completions("main.tonvel", text, 20, f.loader)) {
      out.push_back(c.label);
    }
    return out;
  };
  const std::vector<std::string> before = labels();
  EXPECT_NE(std::ranges::find(before, "tone"), before.end());
  f.loader.modules["lib"] = "const tune = 3\n";
  const std::vector<std::string> after = labels();
  EXPECT_EQ(std::ranges::find(after, "tone"), after.end());
  EXPECT_NE(std::ranges::find(after, "tune"), after.end());
}

// The files are entry, std.music, std.instruments, std.effects, lib.
TEST(KeptWork, ARepeatedQueryParsesAndIndexesNothing) {
  ServicesFixture f;
  f.loader.modules["lib"] = kKeptLib;
  const auto first = f.services.index("main.tonvel", kKeptMain, f.loader);
  const auto again = f.services.index("main.tonvel", kKeptMain, f.loader);
  EXPECT_EQ(first, again);
}

TEST(KeptWork, AnEditReparsesOnlyTheEditedFile) {
  ServicesFixture f;
  f.loader.modules["lib"] = kKeptLib;
  const auto first = f.services.index("main.tonvel", kKeptMain, f.loader);
  f.loader.modules["lib"] = "const tone = 4\n";
  const auto lib_edited = f.services.index("main.tonvel", kKeptMain, f.loader);
  const auto entry_edited = f.services.index("main.tonvel", kKeptMain + "\n", f.loader);
  ASSERT_EQ(first->modules.files.size(), 5u);
  ASSERT_EQ(lib_edited->modules.files.size(), 5u);
  ASSERT_EQ(entry_edited->modules.files.size(), 5u);
  for (std::size_t i = 0; i < 4; ++i) {
    EXPECT_EQ(first->modules.files[i].parsed, lib_edited->modules.files[i].parsed) << i;
  }
  EXPECT_NE(first->modules.files[4].parsed, lib_edited->modules.files[4].parsed);
  EXPECT_EQ(*lib_edited->modules.files[4].source, "const tone = 4\n");
  EXPECT_NE(lib_edited->modules.files[0].parsed, entry_edited->modules.files[0].parsed);
  for (std::size_t i = 1; i < 5; ++i) {
    EXPECT_EQ(lib_edited->modules.files[i].parsed, entry_edited->modules.files[i].parsed) << i;
  }
  EXPECT_EQ(*entry_edited->modules.files[0].source, kKeptMain + "\n");
}

// The entry file's tokens view the text kept with them, not the caller's
// buffer: after that buffer is gone, a new index of the same text (a module
// edited) shares them and they still read (a dangling view fails under
// AddressSanitizer), escaped string values included.
TEST(KeptWork, KeptTokensOutliveTheCallersText) {
  ServicesFixture f;
  f.loader.modules["lib"] = kKeptLib;
  const std::string main = "import lib\nlet s = \"a\\tb\"\nlet a = tone\n";
  std::shared_ptr<const Indexed> first;
  {
    const auto buffer = std::make_unique<std::string>(main);
    first = f.services.index("main.tonvel", *buffer, f.loader);
  }
  f.loader.modules["lib"] = "const tone = 4\n";
  const auto second = f.services.index("main.tonvel", main, f.loader);
  EXPECT_NE(first, second);
  EXPECT_EQ(first->entry, second->entry);
  std::vector<std::string> texts;
  for (const tonvel_lexer::Token& t : second->tokens()) {
    if (!t.text().empty()) texts.emplace_back(t.text());
  }
  EXPECT_EQ(texts, (std::vector<std::string>{"import", "lib", "let", "s", "a\tb", "let", "a", "tone"}));
}

// A keystroke makes a new text of a large file; the earlier ones' trees
// must not pile up in the kept work.
TEST(KeptWork, EarlierTextsOfAFileAreNotKept) {
  ServicesFixture f;
  f.loader.modules["lib"] = kKeptLib;
  std::weak_ptr<const tonvel_parser::parser::Parsed> entry;
  std::weak_ptr<const tonvel_parser::parser::Parsed> lib;
  {
    const auto first = f.services.index("main.tonvel", kKeptMain, f.loader);
    entry = first->modules.files[0].parsed;
    lib = first->modules.files[4].parsed;
  }
  f.loader.modules["lib"] = "const tone = 4\n";
  f.services.index("main.tonvel", kKeptMain + "\n", f.loader);
  EXPECT_TRUE(entry.expired());
  EXPECT_TRUE(lib.expired());
}

// Editors may ask from several threads at once: each answer is that of its
// own texts, whatever the other thread asked in between.
TEST(KeptWork, QueriesFromTwoThreadsKeepTheirOwnAnswers) {
  ServicesFixture f;
  const std::string other = "const tone = 1\n\nlet a = tone\n";
  auto ask = [&](const std::string& text, std::vector<std::string> expected, bool& ok) {
    MemoryLoader loader;
    loader.modules["lib"] = kKeptLib;
    ok = true;
    for (int i = 0; i < 6; ++i) {
      ok = ok && references_of_tone(f.services, "main.tonvel", text, loader) == expected;
    }
  };
  bool first_ok = false;
  bool second_ok = false;
  std::thread first(ask, kKeptMain, std::vector<std::string>{"lib:1:7", "main.tonvel:2:9"},
                    std::ref(first_ok));
  std::thread second(ask, other, std::vector<std::string>{"main.tonvel:1:7", "main.tonvel:3:9"},
                     std::ref(second_ok));
  first.join();
  second.join();
  EXPECT_TRUE(first_ok);
  EXPECT_TRUE(second_ok);
}

}  // namespace
}  // namespace tonvel_compiler::services
