// The library's insertions checked with the real compiler: every item that
// has a place in a small composition leaves a source that still compiles.

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <string>

#include "tonvel_bridge/compiler_session.hpp"
#include "tonvel_bridge/library.hpp"
#include "tonvel_ui/core/library/library_catalogue.hpp"
#include "tonvel_ui/core/library/library_insertion.hpp"

namespace tonvel_ui::core {
namespace {

const std::string kCompilingSong =
    "tonvel 0.1\n"
    "\n"
    "composition \"Library\" {\n"
    "    tempo 120bpm\n"
    "\n"
    "    instrument lead: SynthLead {\n"
    "        play C4 duration 1/4\n"
    "    }\n"
    "}\n";

// The repository's root holds StandardLibrary/ and Examples/ as the
// application's resource folder does.
LibraryCatalogue repository_catalogue() {
  return LibraryCatalogue::read(std::filesystem::path(TONVEL_EXAMPLES).parent_path(),
                                tonvel_bridge::TonvelLibrary::registry(), {});
}

TEST(LibraryInsertionCompiles, EveryPlaceableItemKeepsTheSongCompiling) {
  const LibraryCatalogue catalogue = repository_catalogue();
  ASSERT_FALSE(catalogue.instruments.empty());
  ASSERT_FALSE(catalogue.registry.engines.empty());
  ASSERT_FALSE(catalogue.registry.effects.empty());
  ASSERT_FALSE(catalogue.examples.empty());

  tonvel_bridge::CompilerSession session;
  const auto baseline = session.compile("main.tonvel", kCompilingSong).get();
  ASSERT_TRUE(baseline && baseline->ok);

  std::size_t inserted = 0;
  for (const LibrarySection& section : catalogue.sections("")) {
    for (const LibraryItem& item : section.items) {
      const auto source = LibraryInsertion::inserting(item, kCompilingSong);
      if (!source) continue;
      ++inserted;
      const auto answer = session.compile("main.tonvel", *source).get();
      ASSERT_TRUE(answer) << item.id() << ": " << answer.error().description();
      std::string problems;
      for (const auto& d : answer->errors()) problems += d.message + "\n";
      EXPECT_TRUE(answer->ok) << item.id() << "\n" << *source << problems;
    }
  }
  // Instruments, engines, effects and the twelve snippets all found a place.
  EXPECT_EQ(inserted, catalogue.instruments.size() + catalogue.registry.engines.size() +
                          catalogue.registry.effects.size() + LibrarySnippet::all().size());
}

TEST(LibraryCatalogueBundled, ShippedExamplesFallUnderTheShellsCategories) {
  LibraryCatalogue catalogue = repository_catalogue();
  catalogue.example_list = BundledExamples::load(TONVEL_EXAMPLES);
  const auto groups = catalogue.example_sections();
  std::size_t listed = 0;
  std::size_t last_rank = 0;
  for (const auto& [title, items] : groups) {
    // Every shipped example is in the shell's list, so none lands in the
    // plain "Examples" section, and the sections follow the menu's order.
    ASSERT_TRUE(title.starts_with("Examples \u2014 ")) << title;
    const std::string category = title.substr(std::string("Examples \u2014 ").size());
    const auto& order = BundledExamples::category_order;
    const std::size_t rank = static_cast<std::size_t>(std::find(order.begin(), order.end(), category) - order.begin());
    EXPECT_GE(rank, last_rank) << category;
    last_rank = rank;
    listed += items.size();
  }
  EXPECT_EQ(listed, catalogue.examples.size());
}

}  // namespace
}  // namespace tonvel_ui::core
