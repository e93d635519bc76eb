#pragma once
// One entry of the library browser: a named instrument, an engine, an
// effect, a patch node, an example or a snippet. The texts a list row shows
// and the text the search looks in are computed from the payload.

#include <cstddef>
#include <string>
#include <variant>
#include <vector>

#include "tonvel_bridge/registry.hpp"
#include "tonvel_ui/core/library/library_example.hpp"
#include "tonvel_ui/core/library/library_snippet.hpp"
#include "tonvel_ui/core/library/std_instrument.hpp"

namespace tonvel_ui::core {

struct LibraryItem {
  // The alternatives' order is the item's case index, which the hash feeds.
  using Payload = std::variant<StdInstrument, tonvel_bridge::EngineDescription, tonvel_bridge::EffectDescription,
                               tonvel_bridge::PatchNodeDescription, LibraryExample, LibrarySnippet>;
  Payload payload;

  // Unique in a catalogue: "instrument:GrandPiano", "engine:piano", …
  std::string id() const;
  std::string title() const;
  std::string subtitle() const;
  // The name of the symbol image shown beside the item.
  std::string system_image() const;
  // Title, subtitle and the payload's searchable texts, one a line,
  // lower-cased as a whole.
  std::string haystack() const;

  friend bool operator==(const LibraryItem&, const LibraryItem&) = default;
};

std::size_t hash_value(const LibraryItem& item);

// A titled group of items; identified by its title.
struct LibrarySection {
  std::string title;
  std::vector<LibraryItem> items;

  friend bool operator==(const LibrarySection&, const LibrarySection&) = default;
};

}  // namespace tonvel_ui::core
