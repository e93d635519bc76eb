#pragma once
// The manual's four reference chapters, written from the registry of the
// engine library and the named instruments of the standard library: every
// engine with its parameters (unit, range, default), presets, playing range
// and articulations; every effect; every patch node with its ports; every
// standard instrument with its engine and preset. The manual ships these
// texts; its content test compares them with what the registry gives now.

#include <string>
#include <vector>

#include "tonvel_bridge/registry.hpp"
#include "tonvel_ui/core/library/std_instrument.hpp"

namespace tonvel_ui::models::testing {

struct ReferenceChapter {
  std::string file;  // relative to the manual folder
  std::string text;
};

std::vector<ReferenceChapter> reference_chapters(const tonvel_bridge::TonvelRegistry& registry,
                                                 const std::vector<core::StdInstrument>& instruments);

}  // namespace tonvel_ui::models::testing
