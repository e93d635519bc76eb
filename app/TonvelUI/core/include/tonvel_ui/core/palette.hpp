#pragma once
// The command palette's entries: its three modes, the entry record, the
// entries of each mode with their actions on the window, the filtering and
// the selection rules of the list. The widget only shows these.

#include <cstdint>
#include <functional>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "tonvel_bridge/editor_query.hpp"
#include "tonvel_ui/core/commands.hpp"
#include "tonvel_ui/core/file_names.hpp"

namespace tonvel_ui::core {

enum class PaletteMode { commands, open, search };

// "commands", "open", "search"; and back, exactly (none otherwise).
std::string_view raw_value(PaletteMode mode);
std::optional<PaletteMode> palette_mode(std::string_view raw);
std::string_view palette_placeholder(PaletteMode mode);
std::string_view palette_symbol(PaletteMode mode);

struct PaletteItem {
  std::string id;
  std::string title;   // what the query is scored against
  std::string detail;  // a shortcut hint, a path or a position; may be empty
  std::string system_image;
  std::function<void()> action;
};

// What the open and search entries act on: the window's sources. The
// commands mode runs the rows of the command table instead.
class PaletteTarget {
 public:
  virtual ~PaletteTarget() = default;
  // Shows the source in the code workspace.
  virtual void open_source(const std::string& path) = 0;
  // Shows a range of a source in the code workspace.
  virtual void reveal(const std::string& path, std::int64_t utf8_start, std::int64_t utf8_end) = 0;
};

// A symbol of a source's outline, with the source's path.
struct PaletteSymbol {
  std::string path;
  tonvel_bridge::DocumentSymbol symbol;
};

// The command table's palette rows in the palette's order (the commands,
// then one entry per workspace), titled as `context` says; each entry runs
// its row with `run`. Shortcut hints are the menus' own, in the
// platform's spelling; the palette binds none of them.
std::vector<PaletteItem> command_items(const CommandContext& context, std::function<void(const CommandRow&)> run);
// One entry per source path in the order given, then one per symbol;
// files are named by their shown names.
std::vector<PaletteItem> open_items(PaletteTarget& target, const std::vector<std::string>& source_paths,
                                    const std::vector<PaletteSymbol>& symbols, const ShownSourceNames& names = {});
// The search hits of the query over the sources (at most 200).
std::vector<PaletteItem> search_items(PaletteTarget& target, const std::map<std::string, std::string_view>& sources,
                                      std::string_view query, const ShownSourceNames& names = {});

// The outlines of the sources flattened depth-first, each symbol before
// its children.
std::vector<PaletteSymbol> flatten_symbols(const std::string& path,
                                           const std::vector<tonvel_bridge::DocumentSymbol>& outline);

inline constexpr std::size_t kPaletteSearchLimit = 200;
inline constexpr std::size_t kPaletteRowsShown = 100;

// The entries shown: search hits as they are; otherwise the entries that
// score against the query, best first, ties in their order.
std::vector<PaletteItem> filter_palette(PaletteMode mode, std::string_view query, std::vector<PaletteItem> items);

// The selection after Down and Up over `count` filtered entries: Down stops
// at the last row shown.
int selection_down(int selection, std::size_t count);
int selection_up(int selection);

// The message of an empty list.
std::string_view palette_empty_message(PaletteMode mode, std::string_view query);

}  // namespace tonvel_ui::core
