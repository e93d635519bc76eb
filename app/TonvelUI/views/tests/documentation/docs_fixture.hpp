#pragma once
// A small manual and a documentation workspace over it, for the widget and
// picture tests: the faked dialogs, which note the web pages asked for, the
// models' manual clock and executor, the library's own compiler sessions,
// and the models' silent sound output, which lets the player start.

#include <QApplication>
#include <QTest>
#include <memory>
#include <string>
#include <vector>

#include "tonvel_testing/temp_dir.hpp"
#include "tonvel_ui/testing/fake_window_services.hpp"
#include "tonvel_ui/models/settings_store.hpp"
#include "tonvel_ui/testing/manual_executor.hpp"
#include "tonvel_ui/testing/manual_scheduler.hpp"
#include "tonvel_ui/testing/model_test_support.hpp"
#include "tonvel_ui/testing/view_test_support.hpp"
#include "tonvel_ui/views/documentation/documentation_space.hpp"

namespace tonvel_ui::views::docs_testing {

inline const char* const kDocsManifest = R"({"chapters":[
 {"id":"getting-started","title":"Getting started","file":"getting-started.md","section":"Start","language":"en","order":1},
 {"id":"examples","title":"Examples","file":"examples.md","section":"Start","language":"en","order":2},
 {"id":"second","title":"Second","file":"guide/second.md","section":"Reference","language":"fr","order":3},
 {"id":"broken","title":"Broken","file":"broken.md","section":"Reference","language":"en","order":4},
 {"id":"long","title":"Long","file":"long.md","section":"Reference","language":"en","order":5}
]})";

inline const char* const kDocsStart =
    "# Getting started\n\n"
    "Read **this** with `code`, and <b>x</b> stays as written.\n\n"
    "See [the second chapter](guide/second.md#part-two), [the web](https://example.org/docs), "
    "[mail](mailto:a@example.org) and [shouting](TONVEL-DOC:guide/second.md).\n\n"
    "## Part one\n\n"
    "3. first\n7. second\n   - a child\n\n"
    "| Name | Meaning |\n|---|---|\n| a | one |\n| b | two |\n\n"
    "> A quote.\n\n---\n\n"
    "```\nplain listing\n```\n";

inline const char* const kDocsExamples =
    "# Examples\n\n"
    "```tonvel, error=T3004\ncomposition \"No Octave\" {\n    instrument a: GrandPiano {\n        play C\n    }\n}\n```\n\n"
    "```tonvel\nimport std.instruments\n\ncomposition \"Short\" {\n    instrument a: GrandPiano {\n"
    "        play C4 duration 1/16\n    }\n}\n```\n\n"
    "```tonvel, module=drums.kit\nlet level = 1\n```\n";

inline std::string docs_second() {
  std::string text = "# Second\n\n";
  for (int i = 0; i < 40; ++i) text += "Filler paragraph number " + std::to_string(i) + " of the second chapter.\n\n";
  return text + "## Part two\n\nThe zebra lives here.\n";
}

// Many screens of sections, a table too wide for the column, and a last
// heading far down.
inline std::string docs_long() {
  std::string text = "# Long\n\n| A | B | C | D | E | F |\n|---|---|---|---|---|---|\n|";
  for (int c = 0; c < 6; ++c) text += " wide_cell_text_that_does_not_wrap_" + std::to_string(c) + " |";
  text += "\n\n";
  for (int i = 0; i < 150; ++i) {
    text += "## Section " + std::to_string(i) + "\n\nA paragraph of section " + std::to_string(i) + ".\n\n";
  }
  return text + "## The end\n\nLast words.\n";
}

struct DocsRig {
  tonvel_testing::TempDir dir;
  tonvel_testing::TempDir scratch;
  models::MemorySettings settings;
  models::ManualScheduler clock;
  models::ManualExecutor executor;
  models::testing::FakeAudio audio;
  testing::NoDialogs ui;
  // The library's sessions; an output on which players start.
  models::testing::FakeWindowServices window = models::testing::FakeWindowServices::over_library();
  std::vector<std::filesystem::path>& opened = window.opener.opened;
  // The window's documentation state, made with the first view; a view
  // made again is a new visit over it.
  std::unique_ptr<models::DocumentationModel> docs;
  std::unique_ptr<DocumentationSpace> space;

  DocsRig() {
    window.folder = scratch.path();
    tonvel_testing::write_file(dir.path() / "manual/manifest.json", kDocsManifest);
    tonvel_testing::write_file(dir.path() / "manual/getting-started.md", kDocsStart);
    tonvel_testing::write_file(dir.path() / "manual/examples.md", kDocsExamples);
    tonvel_testing::write_file(dir.path() / "manual/guide/second.md", docs_second());
    // Not UTF-8: the chapter cannot be read.
    tonvel_testing::write_file(dir.path() / "manual/long.md", docs_long());
    tonvel_testing::write_file(dir.path() / "manual/broken.md", "# Broken \xff\xfe\n");
  }

  DocumentationSpace& make(std::optional<std::filesystem::path> root = std::nullopt) {
    if (!docs) {
      docs = std::make_unique<models::DocumentationModel>(models::DocumentationModel::Services{
          settings, clock, executor, audio, root ? root : std::optional(dir.path() / "manual"), window});
    }
    // The window makes the new view before it deletes the one it shows.
    auto made = std::make_unique<DocumentationSpace>(
        DocumentationSpace::Services{*docs, ui, scratch.path() / "Opened Examples"});
    space = std::move(made);
    space->resize(1100, 760);
    space->show();
    return *space;
  }
};

}  // namespace tonvel_ui::views::docs_testing
