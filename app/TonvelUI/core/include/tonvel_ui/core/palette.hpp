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

// What the entries act on and read: the window's document model. The
// actions call exactly one of these each.
class PaletteTarget {
 public:
  virtual ~PaletteTarget() = default;
  virtual bool is_playing() const = 0;
  virtual bool live_reload() const = 0;
  virtual bool loop_enabled() const = 0;
  virtual bool metronome() const = 0;
  virtual std::string space() const = 0;  // the shown workspace's raw value

  virtual void compile(bool load) = 0;
  virtual void play() = 0;
  virtual void pause() = 0;
  virtual void stop() = 0;
  virtual void seek(double seconds) = 0;
  virtual void format_selected_source() = 0;
  virtual void jump_to_definition() = 0;
  virtual void show_render() = 0;
  virtual void set_loop(bool enabled) = 0;
  virtual void set_metronome(bool on) = 0;
  virtual void set_live_reload(bool on) = 0;
  virtual void remove_all_note_overrides() = 0;
  virtual void set_space(const std::string& raw) = 0;
  virtual void set_selected_source(const std::string& path) = 0;
  virtual void reveal(const std::string& path, std::int64_t utf8_start, std::int64_t utf8_end) = 0;
};

// One workspace as the palette lists it ("Show <title>", "Ctrl+<n>"). The
// shortcut texts are hints in the platform's own spelling; the palette binds
// none of them.
struct PaletteWorkspace {
  std::string raw;
  std::string title;
  std::string system_image;
};

// A symbol of a source's outline, with the source's path.
struct PaletteSymbol {
  std::string path;
  tonvel_bridge::DocumentSymbol symbol;
};

// The workspace that file and symbol entries switch to.
inline constexpr std::string_view kCodeSpace = "code";

// The eleven commands, then one entry per workspace in the order given.
// The target must outlive the entries.
std::vector<PaletteItem> command_items(PaletteTarget& target, const std::vector<PaletteWorkspace>& workspaces);
// One entry per source path in the order given, then one per symbol.
std::vector<PaletteItem> open_items(PaletteTarget& target, const std::vector<std::string>& source_paths,
                                    const std::vector<PaletteSymbol>& symbols);
// The search hits of the query over the sources (at most 200).
std::vector<PaletteItem> search_items(PaletteTarget& target, const std::map<std::string, std::string_view>& sources,
                                      std::string_view query);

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
