/*
 * Builds the items of a three-mode palette and filters and navigates them. Commands come from the
 * command rows, open mode lists source files and flattened outline symbols, and search mode lists
 * text hits from search_project. Each item carries an id, title, subtitle, symbol name and an
 * action closure. filter_palette ranks items by fuzzy score against the title, but passes search
 * items through as they came.
 */
#include "tonvel_ui/core/palette.hpp"

#include <algorithm>
#include <filesystem>

#include <fmt/format.h>

#include "tonvel_ui/core/palette_search.hpp"
#include "tonvel_ui/core/unicode_text.hpp"

namespace tonvel_ui::core {
namespace {

struct ModeRow {
  PaletteMode mode;
  std::string_view raw;
  std::string_view placeholder;
  std::string_view symbol;
};

// row_of indexes this array by the enum's value, so rows must stay in the enum's order.
constexpr ModeRow kModes[] = {
    {PaletteMode::commands, "commands", "Run a command", "command"},
    {PaletteMode::open, "open", "Open a file or go to a symbol", "doc.text.magnifyingglass"},
    {PaletteMode::search, "search", "Search in the project", "magnifyingglass"},
};

const ModeRow& row_of(PaletteMode mode) { return kModes[static_cast<int>(mode)]; }

}  // namespace

std::string_view raw_value(PaletteMode mode) { return row_of(mode).raw; }
std::string_view palette_placeholder(PaletteMode mode) { return row_of(mode).placeholder; }
std::string_view palette_symbol(PaletteMode mode) { return row_of(mode).symbol; }

// Reverse lookup by raw name; an unknown name gives nullopt.
std::optional<PaletteMode> palette_mode(std::string_view raw) {
  for (const ModeRow& row : kModes) {
    if (row.raw == raw) return row.mode;
  }
  return std::nullopt;
}

// Each action copies `run` and keeps a pointer to its command row, which must outlive the item.
std::vector<PaletteItem> command_items(const CommandContext& context, std::function<void(const CommandRow&)> run) {
  std::vector<PaletteItem> items;
  for (const CommandRow* row : palette_rows()) {
    items.push_back({std::string(row->id), palette_title(*row, context), std::string(row->shortcut),
                     std::string(row->symbol), [run, row] { run(*row); }});
  }
  return items;
}

// Actions keep a pointer to `target`, which must outlive the items. Files and symbols get distinct
// id prefixes; a symbol's id also holds its start and name, which tells apart same-named symbols
// in one file.
std::vector<PaletteItem> open_items(PaletteTarget& target, const std::vector<std::string>& source_paths,
                                    const std::vector<PaletteSymbol>& symbols, const ShownSourceNames& names) {
  PaletteTarget* t = &target;
  std::vector<PaletteItem> items;
  items.reserve(source_paths.size() + symbols.size());
  for (const std::string& path : source_paths) {
    items.push_back({"file-" + path, names.shown_name(path), names.shown_path(path), "doc.text",
                     [t, path] { t->open_source(path); }});
  }
  for (const PaletteSymbol& entry : symbols) {
    const auto& symbol = entry.symbol;
    items.push_back({fmt::format("sym-{}-{}-{}", entry.path, symbol.start, symbol.name), symbol.name,
                     fmt::format("{} · {}", symbol.kind, names.shown_name(entry.path)), "number",
                     [t, path = entry.path, start = symbol.start] { t->reveal(path, start, start); }});
  }
  return items;
}

std::vector<PaletteItem> search_items(PaletteTarget& target, const std::map<std::string, std::string_view>& sources,
                                      std::string_view query, const ShownSourceNames& names) {
  PaletteTarget* t = &target;
  std::vector<PaletteItem> items;
  // The hit list is capped at kPaletteSearchLimit, and its text is moved into the item title.
  for (SearchHit& hit : search_project(sources, query, kPaletteSearchLimit)) {
    items.push_back({fmt::format("hit-{}-{}", hit.path, hit.utf8_start), std::move(hit.text),
                     fmt::format("{}:{}", names.shown_name(hit.path), hit.line), "text.magnifyingglass",
                     [t, path = hit.path, start = hit.utf8_start, end = hit.utf8_end] { t->reveal(path, start, end); }});
  }
  return items;
}

// Pre-order depth-first walk. Each symbol is copied without its children, so it appears once. An
// outline A{B, C} gives A, B, C.
std::vector<PaletteSymbol> flatten_symbols(const std::string& path,
                                           const std::vector<tonvel_bridge::DocumentSymbol>& outline) {
  std::vector<PaletteSymbol> out;
  auto visit = [&](auto&& self, const std::vector<tonvel_bridge::DocumentSymbol>& level) -> void {
    for (const auto& symbol : level) {
      tonvel_bridge::DocumentSymbol flat = symbol;
      flat.children.clear();
      out.push_back({path, std::move(flat)});
      self(self, symbol.children);
    }
  };
  visit(visit, outline);
  return out;
}

// Items without a score are dropped, and lower scores come first. The stable sort keeps the input
// order among equal scores.
std::vector<PaletteItem> filter_palette(PaletteMode mode, std::string_view query, std::vector<PaletteItem> items) {
  if (mode == PaletteMode::search) return items;
  const FuzzyQuery prepared(query);
  std::vector<std::pair<int, PaletteItem>> scored;
  scored.reserve(items.size());
  for (PaletteItem& item : items) {
    if (auto score = prepared.score(item.title)) scored.emplace_back(*score, std::move(item));
  }
  std::stable_sort(scored.begin(), scored.end(), [](const auto& a, const auto& b) { return a.first < b.first; });
  std::vector<PaletteItem> out;
  out.reserve(scored.size());
  for (auto& entry : scored) out.push_back(std::move(entry.second));
  return out;
}

// Clamps to the last row shown. For example, selection 4 with 3 items gives 2, and with no items
// it gives 0.
int selection_down(int selection, std::size_t count) {
  const int last = count == 0 ? 0 : static_cast<int>(std::min(count, kPaletteRowsShown)) - 1;
  return std::min(selection + 1, last);
}

int selection_up(int selection) { return std::max(selection - 1, 0); }

std::string_view palette_empty_message(PaletteMode mode, std::string_view query) {
  // Counts characters rather than bytes, matching the two-character minimum below which
  // search_project returns nothing.
  if (mode == PaletteMode::search && characters(query).size() < 2) return "Type at least two characters.";
  return "No match.";
}

}  // namespace tonvel_ui::core
