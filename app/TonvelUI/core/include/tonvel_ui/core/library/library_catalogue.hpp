#pragma once
// The library browser's whole model: the standard library's named
// instruments, the engine registry's engines, effects and patch nodes, the
// bundled examples and the fixed snippets. Built once from the application's
// resources, never changed afterwards, and searched word by word.

#include <cstddef>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "tonvel_bridge/registry.hpp"
#include "tonvel_ui/core/bundled_examples.hpp"
#include "tonvel_ui/core/library/library_item.hpp"

namespace tonvel_ui::core {

struct LibraryCatalogue {
  // Shown in place of the named instruments when their source is missing.
  static constexpr std::string_view kInstrumentsNote =
      "The standard library sources are not bundled with this build, so its named instruments cannot be "
      "listed here. They still compile: see the Engines section for what they are built on.";

  std::vector<StdInstrument> instruments;
  tonvel_bridge::TonvelRegistry registry;
  std::vector<LibraryExample> examples;  // sorted by file name
  std::optional<std::string> instruments_note;
  // The shell's list of examples, which files each example under its
  // category.
  std::vector<BundledExample> example_list;

  // The catalogue of this running program: its resource folder, the
  // engine library's registry and the shell's example list.
  static LibraryCatalogue bundled();
  // The catalogue read from a resource folder (none: no folder). Never
  // fails; what cannot be read is left empty.
  static LibraryCatalogue read(const std::optional<std::filesystem::path>& resources,
                               tonvel_bridge::TonvelRegistry registry, std::vector<BundledExample> example_list);

  // The sections to list for the search text, in display order; the empty
  // ones left out. Every word of the text (split at spaces, after trimming
  // and lower-casing) must occur in an item's haystack for it to stay.
  std::vector<LibrarySection> sections(std::string_view search) const;
  // One (title, items) pair per example category, in menu order.
  std::vector<std::pair<std::string, std::vector<LibraryItem>>> example_sections() const;

  std::size_t engine_preset_count() const;
  std::size_t effect_preset_count() const;
};

}  // namespace tonvel_ui::core
