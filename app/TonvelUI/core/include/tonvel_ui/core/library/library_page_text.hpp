#pragma once
// The texts of the library workspace's detail pages and search bar: a
// parameter's value range, a port's range, an engine's playable range, an
// effect's default mix, the catalogue's counts and what each Insert button
// does. Numbers print as the C library's "%g" does, whatever the locale.

#include <string>
#include <string_view>

#include "tonvel_bridge/registry.hpp"
#include "tonvel_ui/core/library/library_item.hpp"

namespace tonvel_ui::core {

struct LibraryCatalogue;

struct LibraryPageText {
  LibraryPageText() = delete;

  // The lowest and highest notes an engine's range names; an empty range
  // stands for every MIDI note, 0 to 127.
  static constexpr std::int64_t kLowestNote = 0;
  static constexpr std::int64_t kHighestNote = 127;

  // The short unit after a number ("Hz", "dB", …); empty for a unit it
  // does not know.
  static std::string unit_text(std::string_view unit);
  // A parameter's choices with the default one, its list unit, or its
  // range with unit and default: "20 … 20000 Hz  (default 440)".
  static std::string value_text(const tonvel_bridge::ParamDescription& param);
  // A patch port's range with unit and default, and whether it takes only
  // a constant.
  static std::string port_range_text(const tonvel_bridge::PatchPortDescription& port);
  // The engine's playable range as two note names joined by `separator`.
  static std::string range_text(const tonvel_bridge::EngineDescription& engine, std::string_view separator);
  // An effect's default mix in whole percent: 0.125 gives "13 %".
  static std::string mix_text(double mix);
  // The search bar's summary of the whole catalogue.
  static std::string counts(const LibraryCatalogue& catalogue);
  // What the item's Insert button does; empty for a node or an example,
  // which have none.
  static std::string insert_help(const LibraryItem& item);
};

}  // namespace tonvel_ui::core
