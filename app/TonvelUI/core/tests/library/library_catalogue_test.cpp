/*
 * Checks what the library browser builds from its sources: each item's row texts, its search text,
 * equality and hash, and the sections a catalogue shows for a query. A hand-built sample catalogue
 * drives the ordering and search cases. The reading cases build a temporary resource folder and
 * then remove, break, lock or replace the instruments file between calls to read, so each fallback
 * and each failure note is seen in turn. Two helpers flatten sections into titles or item ids, so
 * a whole result compares as one vector.
 */
#include "tonvel_ui/core/library/library_catalogue.hpp"

#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <string>
#include <string_view>
#include <system_error>
#include <vector>

#include "library_fixtures.hpp"
#include "tonvel_testing/temp_dir.hpp"
#include "tonvel_ui/core/library/library_texts.hpp"

namespace tonvel_ui::core {
namespace {

namespace lib_fx = library_fixtures;

// The path ends in "<name>.tonvel", matching the file names given to listed(); for example "beats"
// gives "/examples/beats.tonvel", which the entry listed("beats.tonvel", …) places under a
// category.
LibraryExample catalogue_example(std::string name, std::string source) {
  return LibraryExample::from_source(name, "/examples/" + name + ".tonvel", std::move(source));
}

// Fills only the file and the category; every other field of the entry keeps its default.
BundledExample listed(std::string file, std::string category) {
  BundledExample e;
  e.file = std::move(file);
  e.category = std::move(category);
  return e;
}

// Built so that each row shape appears: an instrument with a preset and one without, engines with
// one preset and with none, an effect with two presets, and a node with one port.
LibraryCatalogue sample_catalogue() {
  LibraryCatalogue c;
  c.instruments = {{"GrandPiano", "piano", "grand", "Keyboards"}, {"Cello", "bowed_string", {}, "Strings"}};
  c.registry.engines = {lib_fx::engine("piano", {"grand"}), lib_fx::engine("organ", {})};
  c.registry.effects = {lib_fx::effect("reverb", {"hall", "room"})};
  c.registry.patch_nodes = {lib_fx::node("lowpass", {lib_fx::port("cutoff", "hertz", 1000)})};
  // Only "beats" has a description line and the word glockenspiel, which the search cases look
  // for; "loose" appears in no list entry below.
  c.examples = {catalogue_example("beats", "// Description: Drums.\ncomposition \"b\" { glockenspiel }"),
                catalogue_example("chords", "composition \"c\" {}"), catalogue_example("loose", "composition \"l\" {}"),
                catalogue_example("odd", "composition \"o\" {}")};
  // "beats.tonvel" is listed twice, first as Rhythm; SectionsInDisplayOrder expects that first
  // entry to decide, so "beats" appears once, under Rhythm. "chords" goes under Harmony and "odd"
  // under Zebra.
  c.example_list = {listed("chords.tonvel", "Harmony"), listed("beats.tonvel", "Rhythm"),
                    listed("beats.tonvel", "Harmony"), listed("odd.tonvel", "Zebra")};
  return c;
}

std::vector<std::string> section_titles(const std::vector<LibrarySection>& sections) {
  std::vector<std::string> titles;
  for (const auto& s : sections) titles.push_back(s.title);
  return titles;
}

// Collects ids across all sections in order, so a search result can be compared with one flat
// list.
std::vector<std::string> item_ids(const std::vector<LibrarySection>& sections) {
  std::vector<std::string> ids;
  for (const auto& s : sections) {
    for (const auto& item : s.items) ids.push_back(item.id());
  }
  return ids;
}

// One row per item kind. The id is the kind's prefix and a name. The subtitle joins its parts with
// a middle dot, so the Cello, with no preset, shows only "bowed_string". The engine and effect
// rows end with their preset count, for example "0 presets" for organ.
TEST(LibraryItem, RowTextsPerCase) {
  struct Case {
    LibraryItem item;
    const char* id;
    const char* title;
    const char* subtitle;
    const char* image;
  };
  const Case cases[] = {
      {{StdInstrument{"GrandPiano", "piano", "grand", "K"}},
       "instrument:GrandPiano",
       "GrandPiano",
       "piano \u00b7 grand",
       "pianokeys"},
      {{StdInstrument{"Cello", "bowed_string", {}, "S"}}, "instrument:Cello", "Cello", "bowed_string", "pianokeys"},
      {{lib_fx::engine("piano", {"grand"})},
       "engine:piano",
       "piano engine",
       "piano \u00b7 keyboard \u00b7 1 presets",
       "gearshape.2"},
      {{lib_fx::engine("organ", {})},
       "engine:organ",
       "organ engine",
       "organ \u00b7 keyboard \u00b7 0 presets",
       "gearshape.2"},
      {{lib_fx::effect("reverb", {"hall", "room"})},
       "effect:reverb",
       "reverb effect",
       "reverb \u00b7 space \u00b7 2 presets",
       "dial.medium"},
      {{lib_fx::node("lowpass", {})},
       "node:lowpass",
       "lowpass node",
       "lowpass \u00b7 filter",
       "point.3.filled.connected.trianglepath.dotted"},
      {{catalogue_example("beats", "// Description: Drums.\n")}, "example:beats", "beats", "Drums.", "doc.text"},
      {{LibrarySnippet::all()[7]}, "snippet:Rest", "Rest", "Silence that advances the cursor.", "curlybraces"},
  };
  // SCOPED_TRACE labels any failure with the case's id, because the table's rows are not otherwise
  // told apart.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.id);
    EXPECT_EQ(c.item.id(), c.id);
    EXPECT_EQ(c.item.title(), c.title);
    EXPECT_EQ(c.item.subtitle(), c.subtitle);
    EXPECT_EQ(c.item.system_image(), c.image);
  }
}

// The search text is the item's parts, one per line and lower-cased. Lowering reaches beyond
// ASCII: "É" becomes "é".
TEST(LibraryItem, HaystackJoinsThePartsLowerCased) {
  const LibraryItem piano{StdInstrument{"GrandPiano", "piano", "grand", "Keyboards \u00c9"}};
  EXPECT_EQ(piano.haystack(), "grandpiano\npiano \u00b7 grand\nkeyboards \u00e9");
  // For an engine the parts are the title, the subtitle, the doc, the method, each parameter name,
  // each preset name and each articulation; "Grand" shows up as "grand".
  EXPECT_EQ(
      LibraryItem{lib_fx::engine("piano", {"Grand"})}.haystack(),
      "piano engine\npiano \u00b7 keyboard \u00b7 1 presets\nan engine.\nmodal synthesis\nbrightness\ngrand\nstaccato");
  // For a node the port names follow the title, the subtitle and the doc.
  const LibraryItem node{lib_fx::node("lowpass", {lib_fx::port("In", "scalar", 0), lib_fx::port("q", "scalar", 1)})};
  EXPECT_EQ(node.haystack(), "lowpass node\nlowpass \u00b7 filter\na node.\nin\nq");
  // For a snippet the parts are the title, the description, the code and the scope.
  EXPECT_EQ(LibraryItem{LibrarySnippet::all()[8]}.haystack(),
            "tempo change\na new tempo from the cursor on.\ntempo 90bpm\ntrack");
}

// Dropping only the preset makes both the equality and the hash differ, so the preset field takes
// part in both.
TEST(LibraryItem, EqualityAndHashFollowCaseAndFields) {
  const LibraryItem piano{StdInstrument{"GrandPiano", "piano", "grand", "K"}};
  const LibraryItem same{StdInstrument{"GrandPiano", "piano", "grand", "K"}};
  const LibraryItem no_preset{StdInstrument{"GrandPiano", "piano", {}, "K"}};
  EXPECT_EQ(piano, same);
  EXPECT_EQ(std::hash<LibraryItem>{}(piano), std::hash<LibraryItem>{}(same));
  EXPECT_NE(piano, no_preset);
  EXPECT_NE(std::hash<LibraryItem>{}(piano), std::hash<LibraryItem>{}(no_preset));
}

// Fixed sections come first, then one section per example category, then the snippets. The
// unlisted "loose" falls into the plain "Examples" section, which the expected order puts between
// Harmony and Zebra.
TEST(LibraryCatalogue, SectionsInDisplayOrder) {
  const LibraryCatalogue c = sample_catalogue();
  const std::vector<std::string> all = {"Instruments",
                                        "Engines",
                                        "Effects",
                                        "Patch Nodes",
                                        "Examples \u2014 Rhythm",
                                        "Examples \u2014 Harmony",
                                        "Examples",
                                        "Examples \u2014 Zebra",
                                        "Snippets"};
  // An empty query keeps every item and every section that has items.
  EXPECT_EQ(section_titles(c.sections("")), all);
  // The ideographic space U+3000 counts as a blank here, as do the space and the tab.
  EXPECT_EQ(section_titles(c.sections(" \t\u3000 ")), all);  // blanks only: unfiltered
  // The first entry for a file decides its category.
  const auto pairs = c.example_sections();
  // Four groups: Rhythm, Harmony, the plain group and Zebra.
  ASSERT_EQ(pairs.size(), 4u);
  // Rhythm holds only beats, because the later Harmony entry for the same file is ignored.
  ASSERT_EQ(pairs[0].second.size(), 1u);
  EXPECT_EQ(pairs[0].second[0].id(), "example:beats");
  EXPECT_EQ(pairs[2].second[0].id(), "example:loose");
  // The last section is Snippets, with all twelve built-in snippets.
  EXPECT_EQ(c.sections("").back().items.size(), 12u);
  // Preset totals over the registry: the engines give 1 + 0 = 1, and the single reverb gives its
  // 2.
  EXPECT_EQ(c.engine_preset_count(), 1u);
  EXPECT_EQ(c.effect_preset_count(), 2u);
}

// The query splits on spaces, ignores case and drops leading and trailing blanks such as the tab
// and U+00A0. An item stays only if every word occurs somewhere in its search text, and the words
// may occur in different parts.
TEST(LibraryCatalogue, SearchKeepsItemsHoldingEveryWord) {
  const LibraryCatalogue c = sample_catalogue();
  struct Case {
    const char* query;
    std::vector<std::string> ids;
  };
  // The expected result for "track" is every snippet whose scope is "track", in the order of
  // LibrarySnippet::all().
  std::vector<std::string> track_snippets;
  for (const auto& s : LibrarySnippet::all()) {
    if (s.scope == "track") track_snippets.push_back("snippet:" + s.title);
  }
  track_snippets.push_back("snippet:Reverb bus");  // "send tracks to it"
  // "grand zither" keeps nothing, because every word must match. "étude" keeps nothing, because no
  // part holds it.
  const Case cases[] = {
      {"GRAND  piano", {"instrument:GrandPiano", "engine:piano"}},
      {"\t grand piano \u00a0", {"instrument:GrandPiano", "engine:piano"}},
      {"grand zither", {}},
      {"piano\tgrand", {}},  // a tab joins, it does not split
      {"GLOCKENSPIEL", {"example:beats"}},
      {"track", track_snippets},
      {"preset hall", {"effect:reverb"}},  // words match in different parts
      {"HALL", {"effect:reverb", "snippet:Reverb bus"}},
      {"\u00e9tude", {}},
  };
  for (const Case& cs : cases) {
    SCOPED_TRACE(cs.query);
    EXPECT_EQ(item_ids(c.sections(cs.query)), cs.ids);
  }
}

// The instruments are looked for first under StandardLibrary/std and then under std. Every file in
// Examples/, even an empty one, becomes an example.
TEST(LibraryCatalogue, ReadsInstrumentsAndExamplesFromResources) {
  tonvel_testing::TempDir dir("tonvel-library-catalogue");
  dir.write("StandardLibrary/std/instruments.tonvel", "instrument GrandPiano {\nmodel piano\n}\n");
  dir.write("std/instruments.tonvel", "instrument Other {\nmodel other\n}\n");
  dir.write("Examples/song.tonvel", "");
  tonvel_bridge::TonvelRegistry registry;
  registry.engines = {lib_fx::engine("piano", {})};

  // The third argument, an empty brace list, is left at its default in every call here.
  const auto c = LibraryCatalogue::read(dir.path(), registry, {});
  ASSERT_EQ(c.instruments.size(), 1u);
  EXPECT_EQ(c.instruments[0].name, "GrandPiano");
  EXPECT_FALSE(c.instruments_note);
  ASSERT_EQ(c.examples.size(), 1u);

  // The second place is read when the first is absent.
  std::filesystem::remove(dir / "StandardLibrary/std/instruments.tonvel");
  // With the first file gone, the std/ copy, which defines "Other", is read.
  EXPECT_EQ(LibraryCatalogue::read(dir.path(), registry, {}).instruments.at(0).name, "Other");

  // A link to nowhere counts as absent, as a missing file does.
  std::filesystem::create_symlink(dir / "nowhere.tonvel", dir / "StandardLibrary/std/instruments.tonvel");
  // The dangling link is treated like a missing file, so reading falls through to "Other" again.
  EXPECT_EQ(LibraryCatalogue::read(dir.path(), registry, {}).instruments.at(0).name, "Other");
  std::filesystem::remove(dir / "StandardLibrary/std/instruments.tonvel");

  // A first source that is there but cannot be read is named with the
  // reason, in place of the instruments; the second is not tried.
  const std::string first = (dir / "StandardLibrary/std/instruments.tonvel").string();
  const auto unreadable = [&](std::string_view reason) {
    return library_text::instruments_unreadable(first, reason);
  };
  // The byte 0xff is not valid UTF-8, so the file is rejected as a whole: no instruments, a note,
  // and no Instruments section, which leaves Engines first.
  dir.write("StandardLibrary/std/instruments.tonvel", "instrument \xff {\nmodel x\n}\n");
  const auto bad = LibraryCatalogue::read(dir.path(), registry, {});
  EXPECT_TRUE(bad.instruments.empty());
  EXPECT_EQ(bad.instruments_note, unreadable("it is not UTF-8 text"));
  EXPECT_EQ(section_titles(bad.sections("")).front(), "Engines");
  // Spells out the full note once, including the curly quotes around the path and the pointer to
  // the Engines section.
  EXPECT_EQ(*bad.instruments_note,
            "The standard library's instruments could not be read from \u201C" + first +
                "\u201D: it is not UTF-8 text. They still compile: see the Engines section for what they are built "
                "on.");

  // The instruments file shares the examples' size limit; one byte over it gives the "larger than
  // 4 MiB" reason.
  dir.write("StandardLibrary/std/instruments.tonvel", std::string(LibraryExample::kMaxBytes + 1, ' '));
  EXPECT_EQ(LibraryCatalogue::read(dir.path(), registry, {}).instruments_note, unreadable("it is larger than 4 MiB"));

  std::filesystem::remove(dir / "StandardLibrary/std/instruments.tonvel");
  // A folder standing where the file should be is reported as not a regular file, not as missing.
  std::filesystem::create_directory(dir / "StandardLibrary/std/instruments.tonvel");
  EXPECT_EQ(LibraryCatalogue::read(dir.path(), registry, {}).instruments_note, unreadable("it is not a regular file"));

  // A loop of links.
  const std::filesystem::path folder = dir / "StandardLibrary/std";
  std::filesystem::remove(folder / "instruments.tonvel");
  std::filesystem::create_symlink(folder / "loop.tonvel", folder / "instruments.tonvel");
  std::filesystem::create_symlink(folder / "instruments.tonvel", folder / "loop.tonvel");
  const std::error_code loop = std::make_error_code(std::errc::too_many_symbolic_link_levels);
  EXPECT_EQ(LibraryCatalogue::read(dir.path(), registry, {}).instruments_note,
            unreadable("it could not be looked at (" + loop.message() + ")"));
  std::filesystem::remove(folder / "instruments.tonvel");
  std::filesystem::remove(folder / "loop.tonvel");

  // A folder that may not be searched (the superuser searches any).
  if (::geteuid() != 0) {
    // Skipped for the superuser, whose searches the permissions do not stop.
    dir.write("StandardLibrary/std/instruments.tonvel", "instrument GrandPiano {\nmodel piano\n}\n");
    std::filesystem::permissions(folder, std::filesystem::perms::none);
    const auto locked = LibraryCatalogue::read(dir.path(), registry, {});
    // Permissions are restored before the expectation, so a failing check still leaves a folder
    // the temporary directory can remove.
    std::filesystem::permissions(folder, std::filesystem::perms::owner_all);
    const std::error_code denied = std::make_error_code(std::errc::permission_denied);
    EXPECT_EQ(locked.instruments_note, unreadable("it could not be looked at (" + denied.message() + ")"));
  }

  // A readable source without instruments gives neither instruments nor note.
  dir.write("StandardLibrary/std/instruments.tonvel", "// nothing here\n");
  // A file that reads fine but defines nothing is not an error, so it gives neither instruments
  // nor a note.
  const auto empty = LibraryCatalogue::read(dir.path(), registry, {});
  EXPECT_TRUE(empty.instruments.empty());
  EXPECT_FALSE(empty.instruments_note);
}

TEST(LibraryCatalogue, NoResourceFolderGivesTheNoteAndSnippetsOnly) {
  // With no resource folder and an empty registry, only the built-in snippets remain.
  const auto c = LibraryCatalogue::read(std::nullopt, {}, {});
  EXPECT_TRUE(c.instruments.empty());
  EXPECT_TRUE(c.examples.empty());
  // The note is the fixed kInstrumentsNote, not the text built from a path and a reason.
  EXPECT_EQ(c.instruments_note, std::string(LibraryCatalogue::kInstrumentsNote));
  EXPECT_EQ(section_titles(c.sections("")), std::vector<std::string>{"Snippets"});
}

}  // namespace
}  // namespace tonvel_ui::core
