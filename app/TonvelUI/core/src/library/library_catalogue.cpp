/*
 * Gathers the library browser's content: standard instruments read from the resource folder, the
 * registry's engines, effects and patch nodes, bundled examples grouped by category, and snippets.
 * It filters all of this by a search text into titled sections. read loads the files once into the
 * catalogue's fields. sections and example_sections only regroup and filter what read stored. When
 * the instruments cannot be had, instruments_note holds the sentence shown in their place.
 */
#include "tonvel_ui/core/library/library_catalogue.hpp"

#include <algorithm>
#include <array>
#include <expected>
#include <map>
#include <system_error>

#include "library_text.hpp"
#include "tonvel_base/read_file.hpp"
#include "tonvel_base/utf8.hpp"
#include "tonvel_bridge/library.hpp"
#include "tonvel_ui/core/library/library_texts.hpp"
#include "tonvel_ui/core/manual/manual_text.hpp"
#include "tonvel_ui/core/text_case.hpp"

namespace tonvel_ui::core {
namespace {

namespace fs = std::filesystem;

// Where the standard library's instruments may lie in the resource folder;
// only the first that exists is read.
constexpr std::array<std::string_view, 2> kInstrumentSources = {"StandardLibrary/std/instruments.tonvel",
                                                                "std/instruments.tonvel"};

// The TooLarge reason spells out 4 MiB by hand, so this fails the build if kMaxBytes changes
// without that text.
static_assert(LibraryExample::kMaxBytes == 4 * 1024 * 1024, "the reason below names the bound");

// Why a standard instruments file that is there could not be read.
std::string unreadable_reason(const tonvel_base::ReadFailure& failure) {
  using tonvel_base::ReadStep;
  switch (failure.step) {
    case ReadStep::TooLarge:
      return "it is larger than 4 MiB";
    case ReadStep::NotRegular:
      return "it is not a regular file";
    case ReadStep::Open:
      return "it could not be opened (" + std::generic_category().message(failure.error) + ")";
    // Status and Read failures share the generic "could not be read" text with the system's
    // message for the error.
    case ReadStep::Status:
    case ReadStep::Read:
      break;
  }
  return "it could not be read (" + std::generic_category().message(failure.error) + ")";
}

// The source of the named instruments, or the sentence shown in their
// place: that the sources are not bundled when no candidate is there, else
// which file could not be read and why.
std::expected<std::string, std::string> instruments_source(const std::optional<fs::path>& resources) {
  // No resource folder, like no candidate present at the end, gives the not-bundled note rather
  // than a read failure.
  if (!resources) return std::unexpected(std::string(LibraryCatalogue::kInstrumentsNote));
  for (std::string_view relative : kInstrumentSources) {
    const fs::path path = *resources / relative;
    // Links are followed: a link to nowhere counts as absent, a loop of
    // links or a folder that may not be searched as a file not read.
    std::error_code ec;
    const fs::file_status status = fs::status(path, ec);
    // The not_found type is checked before ec, so an absent candidate moves on to the next
    // whatever ec holds.
    if (status.type() == fs::file_type::not_found) continue;
    if (ec) {
      return std::unexpected(
          library_text::instruments_unreadable(path.string(), "it could not be looked at (" + ec.message() + ")"));
    }
    // A file over kMaxBytes fails as TooLarge instead of being read in part.
    auto text = tonvel_base::read_whole_file(path, LibraryExample::kMaxBytes);
    if (!text) {
      return std::unexpected(library_text::instruments_unreadable(path.string(), unreadable_reason(text.error())));
    }
    // Ill-formed text is refused and named, not repaired.
    if (!tonvel_base::valid_utf8(*text))
      return std::unexpected(library_text::instruments_unreadable(path.string(), "it is not UTF-8 text"));
    // The first candidate that exists decides the result, good or bad. A later candidate is never
    // tried after an unreadable earlier one.
    return std::move(*text);
  }
  return std::unexpected(std::string(LibraryCatalogue::kInstrumentsNote));
}

template <typename Payload>
std::vector<LibraryItem> items_of(const std::vector<Payload>& payloads) {
  std::vector<LibraryItem> items;
  items.reserve(payloads.size());
  for (const Payload& payload : payloads) items.push_back(LibraryItem{payload});
  return items;
}

// The search words: the text trimmed of tabs and space separators,
// lower-cased like the haystacks, split at U+0020 only.
std::vector<std::string> query_words(std::string_view search) {
  // Example: "  Warm  Pad " trims and lower-cases to "warm  pad", which splits into "warm", "" and
  // "pad". The empty word is dropped.
  const std::string query = lower_case(trim_whitespace(search));
  std::vector<std::string> words;
  for (std::string_view word : split_at(query, ' ')) {
    if (!word.empty()) words.emplace_back(word);
  }
  return words;
}

// Every word must occur somewhere in the haystack, in any order. An empty word list matches every
// item.
bool matches(const LibraryItem& item, const std::vector<std::string>& words) {
  const std::string haystack = item.haystack();
  return std::all_of(words.begin(), words.end(),
                     [&](const std::string& word) { return haystack.find(word) != std::string::npos; });
}

std::size_t category_rank(std::string_view category) {
  const auto& order = BundledExamples::category_order;
  // The rank is the category's index in category_order. Any unlisted category, including the empty
  // one, gets the list's size and sorts after every listed one.
  return static_cast<std::size_t>(std::find(order.begin(), order.end(), category) - order.begin());
}

}  // namespace

LibraryCatalogue LibraryCatalogue::bundled() {
  return read(BundledExamples::resources(), tonvel_bridge::TonvelLibrary::registry(), BundledExamples::all());
}

LibraryCatalogue LibraryCatalogue::read(const std::optional<fs::path>& resources,
                                        tonvel_bridge::TonvelRegistry registry,
                                        std::vector<BundledExample> example_list) {
  LibraryCatalogue catalogue;
  // An instruments failure only sets the note, and the registry and examples are still filled.
  if (auto source = instruments_source(resources)) {
    catalogue.instruments = StdInstrument::parse(*source);
  } else {
    catalogue.instruments_note = std::move(source.error());
  }
  catalogue.registry = std::move(registry);
  // Examples come only from the resource folder's Examples subfolder. Without a folder the list
  // stays empty.
  if (resources) catalogue.examples = LibraryExample::load(*resources / "Examples");
  catalogue.example_list = std::move(example_list);
  return catalogue;
}

std::vector<std::pair<std::string, std::vector<LibraryItem>>> LibraryCatalogue::example_sections() const {
  std::map<std::string, std::string, std::less<>> category_of;
  for (const BundledExample& entry : example_list) {
    // Keyed by the file name without its extension, so "warm.tonvel" becomes "warm". try_emplace
    // keeps the first category for a repeated name.
    category_of.try_emplace(fs::path(entry.file).replace_extension().string(), entry.category);
  }
  // Category → items; ordered below by rank, then by the category's bytes.
  std::map<std::string, std::vector<LibraryItem>> groups;
  for (const LibraryExample& example : examples) {
    const auto found = category_of.find(example.name);
    // An example absent from the list falls into the empty category.
    groups[found == category_of.end() ? std::string() : found->second].push_back(LibraryItem{example});
  }
  std::vector<std::pair<std::string, std::vector<LibraryItem>>> ordered(std::make_move_iterator(groups.begin()),
                                                                        std::make_move_iterator(groups.end()));
  // The map hands over its groups in byte order of their names, and the stable sort keeps that
  // order among equal ranks. Unlisted categories therefore come last, sorted by bytes.
  std::stable_sort(ordered.begin(), ordered.end(), [](const auto& a, const auto& b) {
    return category_rank(a.first) < category_rank(b.first);
  });
  for (auto& [category, items] : ordered) {
    // Titles are set after sorting, because the rank is looked up by the bare category names.
    category = category.empty() ? std::string("Examples") : "Examples \u2014 " + category;
  }
  return ordered;
}

std::vector<LibrarySection> LibraryCatalogue::sections(std::string_view search) const {
  std::vector<LibrarySection> raw;
  // The section order is fixed: Instruments, Engines, Effects and Patch Nodes, then the example
  // sections, then Snippets.
  raw.push_back({"Instruments", items_of(instruments)});
  raw.push_back({"Engines", items_of(registry.engines)});
  raw.push_back({"Effects", items_of(registry.effects)});
  raw.push_back({"Patch Nodes", items_of(registry.patch_nodes)});
  for (auto& [title, items] : example_sections()) raw.push_back({std::move(title), std::move(items)});
  std::vector<LibraryItem> snippets;
  for (const LibrarySnippet& snippet : LibrarySnippet::all()) snippets.push_back(LibraryItem{snippet});
  raw.push_back({"Snippets", std::move(snippets)});

  const std::vector<std::string> words = query_words(search);
  std::vector<LibrarySection> shown;
  for (LibrarySection& section : raw) {
    // An empty search keeps every item. Any section left empty, by filtering or from the start, is
    // not shown.
    if (!words.empty()) std::erase_if(section.items, [&](const LibraryItem& item) { return !matches(item, words); });
    if (!section.items.empty()) shown.push_back(std::move(section));
  }
  return shown;
}

std::size_t LibraryCatalogue::engine_preset_count() const {
  std::size_t count = 0;
  // Sums the preset counts over all registry engines.
  for (const auto& engine : registry.engines) count += engine.presets.size();
  return count;
}

std::size_t LibraryCatalogue::effect_preset_count() const {
  std::size_t count = 0;
  // Sums the preset counts over all registry effects.
  for (const auto& effect : registry.effects) count += effect.presets.size();
  return count;
}

}  // namespace tonvel_ui::core
