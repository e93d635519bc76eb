/*
 * Finds the example compositions installed with the program, describes them for a menu, and copies
 * one into the user's folder. Descriptions come from catalog.json when it parses whole and names
 * at least one existing file; otherwise they come from the "// key:" header lines of each .tonvel
 * file. Either way the list is sorted by the position in category_order, then by category name,
 * then by lower-cased title. all() loads the list once per process. copy never overwrites: it
 * reuses an identical earlier copy or picks a numbered name, then adds the example's lib modules.
 */
#include "tonvel_ui/core/bundled_examples.hpp"

#include <algorithm>
#include <system_error>

#include <fmt/format.h>
#include <nlohmann/json.hpp>

#include "tonvel_base/atomic_file.hpp"
#include "tonvel_base/utf8.hpp"
#include "tonvel_project/file_tree.hpp"
#include "tonvel_project/locations.hpp"
#include "tonvel_ui/core/text_case.hpp"
#include "tonvel_ui/core/unicode_text.hpp"

namespace tonvel_ui::core {

namespace fs = std::filesystem;
using tonvel_project::FileSystemError;

namespace {

// Used for examples, modules, the plain-name check and the copy stem.
constexpr std::string_view kExtension = ".tonvel";

// Trims only spaces and tabs; a text made only of blanks gives an empty view.
std::string_view trim_blanks(std::string_view text) {
  const auto first = text.find_first_not_of(" \t");
  if (first == std::string_view::npos) return {};
  const auto last = text.find_last_not_of(" \t");
  return text.substr(first, last - first + 1);
}

// The value of "// <key>:" on the first line (trimmed) that starts so.
std::optional<std::string> header_value(std::string_view text, std::string_view key) {
  // The key is matched case-sensitively after the line is trimmed, so indented headers count.
  // start <= size lets a last line with no newline be checked, and start becomes size + 1 after
  // it.
  const std::string prefix = fmt::format("// {}:", key);
  std::size_t start = 0;
  while (start <= text.size()) {
    std::size_t end = text.find('\n', start);
    if (end == std::string_view::npos) end = text.size();
    const std::string_view line = trim_blanks(text.substr(start, end - start));
    if (line.starts_with(prefix)) return std::string(trim_blanks(line.substr(prefix.size())));
    start = end + 1;
  }
  return std::nullopt;
}

// "first_steps" → "First Steps": words at spaces, each with its first
// character upper case and the rest lower case.
std::string title_from_stem(std::string stem) {
  // The first character is taken whole through characters, so a multi-byte letter is upper-cased
  // intact. Doubled separators keep their spaces: "a__b" gives "A  B".
  std::replace(stem.begin(), stem.end(), '_', ' ');
  std::string out;
  std::size_t start = 0;
  while (start <= stem.size()) {
    std::size_t end = stem.find(' ', start);
    if (end == std::string::npos) end = stem.size();
    const std::string word = lower_case(std::string_view(stem).substr(start, end - start));
    const std::vector<std::string_view> chars = characters(word);
    if (!chars.empty()) {
      out += upper_case(chars.front());
      out += std::string_view(word).substr(chars.front().size());
    }
    if (end < stem.size()) out += ' ';
    start = end + 1;
  }
  return out;
}

// One catalogue entry with every key present and of its type, else none.
std::optional<BundledExample> catalogue_entry(const nlohmann::json& entry) {
  // All or nothing: one missing key or wrong type rejects the entry, and read_catalogue then
  // rejects the whole catalogue. duration_sec may be any number; tracks and notes must be
  // integers.
  if (!entry.is_object()) return std::nullopt;
  for (const char* key : {"file", "title", "category", "description"}) {
    if (!entry.contains(key) || !entry[key].is_string()) return std::nullopt;
  }
  if (!entry.contains("teaches") || !entry["teaches"].is_array()) return std::nullopt;
  if (!entry.contains("duration_sec") || !entry["duration_sec"].is_number()) return std::nullopt;
  for (const char* key : {"tracks", "notes"}) {
    if (!entry.contains(key) || !entry[key].is_number_integer()) return std::nullopt;
  }
  BundledExample example;
  // Every element of teaches must be a string.
  for (const nlohmann::json& topic : entry["teaches"]) {
    if (!topic.is_string()) return std::nullopt;
    example.teaches.push_back(topic.get<std::string>());
  }
  example.file = entry["file"].get<std::string>();
  example.title = entry["title"].get<std::string>();
  example.category = entry["category"].get<std::string>();
  example.description = entry["description"].get<std::string>();
  example.duration_sec = entry["duration_sec"].get<double>();
  example.tracks = entry["tracks"].get<long long>();
  example.notes = entry["notes"].get<long long>();
  return example;
}

// The whole catalogue, or none when any part of it is unusable.
std::optional<std::vector<BundledExample>> read_catalogue(const fs::path& folder) {
  auto bytes = tonvel_project::read_regular_file(folder / "catalog.json");
  if (!bytes) return std::nullopt;
  // With exceptions turned off, bad JSON yields a discarded value, which fails the is_object check
  // below.
  const nlohmann::json document = nlohmann::json::parse(*bytes, nullptr, false);
  if (!document.is_object() || !document.contains("examples") || !document["examples"].is_array()) {
    return std::nullopt;
  }
  std::vector<BundledExample> examples;
  for (const nlohmann::json& entry : document["examples"]) {
    auto example = catalogue_entry(entry);
    if (!example) return std::nullopt;
    examples.push_back(std::move(*example));
  }
  return examples;
}

// Skips files that are not .tonvel, cannot be read, or are not valid UTF-8; a directory error just
// ends the listing.
std::vector<BundledExample> from_headers(const fs::path& folder) {
  std::vector<BundledExample> examples;
  std::error_code ec;
  fs::directory_iterator it(folder, ec);
  for (; !ec && it != fs::directory_iterator(); it.increment(ec)) {
    const fs::path& path = it->path();
    if (path.extension() != kExtension) continue;
    auto text = tonvel_project::read_regular_file(path);
    if (!text || !tonvel_base::valid_utf8(*text)) continue;
    examples.push_back(BundledExamples::from_header(path.filename().string(), *text));
  }
  // Listing order is the file system's: start from name order so that the
  // stable sort gives the same menu everywhere.
  std::sort(examples.begin(), examples.end(),
            [](const BundledExample& a, const BundledExample& b) { return a.file < b.file; });
  return examples;
}

// Unknown categories get order.size(), so they come after every known one and are then ordered by
// name among themselves.
std::size_t category_position(std::string_view category) {
  const auto& order = BundledExamples::category_order;
  return static_cast<std::size_t>(std::find(order.begin(), order.end(), category) - order.begin());
}

FileSystemError file_error(std::string_view what, const fs::path& path, std::string_view reason) {
  return FileSystemError{fmt::format("{} “{}”: {}", what, path.string(), reason)};
}

std::expected<void, FileSystemError> make_folder(const fs::path& folder) {
  std::error_code ec;
  fs::create_directories(folder, ec);
  if (ec) return std::unexpected(file_error("Could not create the folder", folder, ec.message()));
  return {};
}

// Never overwrites; an Exists failure means another file took the name after copy checked it.
std::expected<void, FileSystemError> write_new(const fs::path& path, std::string_view bytes) {
  auto written = tonvel_base::write_atomic(path, bytes, false);
  if (written) return {};
  if (written.error().failure == tonvel_base::AtomicWriteFailure::Exists) {
    return std::unexpected(file_error("Could not write", path, "a file of that name appeared meanwhile"));
  }
  return std::unexpected(file_error("Could not write", path, written.error().reason));
}

// The "Examples" folder of a resource folder, when both exist.
std::optional<fs::path> examples_in(const std::optional<fs::path>& resources) {
  if (!resources) return std::nullopt;
  fs::path folder = *resources / "Examples";
  std::error_code ec;
  if (!fs::is_directory(folder, ec)) return std::nullopt;
  return folder;
}

// symlink_status counts a dangling link as something there; an error reads as nothing there.
bool something_at(const fs::path& path) {
  std::error_code ec;
  return fs::symlink_status(path, ec).type() != fs::file_type::not_found && !ec;
}

}  // namespace

// Writes the same keys that catalogue_entry reads.
void to_json(nlohmann::json& out, const BundledExample& example) {
  out = nlohmann::json{{"file", example.file},
                       {"title", example.title},
                       {"category", example.category},
                       {"description", example.description},
                       {"teaches", example.teaches},
                       {"duration_sec", example.duration_sec},
                       {"tracks", example.tracks},
                       {"notes", example.notes}};
}

std::optional<fs::path> BundledExamples::resources_for(const fs::path& program_folder) {
  // A program in /opt/x/bin gives /opt/x/share/zuph-tonvel; lexically_normal removes the "..".
  const fs::path folder = (program_folder / ".." / "share" / "zuph-tonvel").lexically_normal();
  std::error_code ec;
  if (!fs::is_directory(folder, ec)) return std::nullopt;
  return folder;
}

std::optional<fs::path> BundledExamples::resources() {
  std::error_code ec;
  // The program's own path comes from /proc/self/exe; where that cannot be read, the result is
  // none.
  const fs::path program = fs::read_symlink("/proc/self/exe", ec);
  if (ec) return std::nullopt;
  return resources_for(program.parent_path());
}

std::optional<fs::path> BundledExamples::directory_for(const fs::path& program_folder) {
  return examples_in(resources_for(program_folder));
}

std::optional<fs::path> BundledExamples::directory() { return examples_in(resources()); }

fs::path BundledExamples::copies_directory() {
  return tonvel_project::application_support_folder() / "Opened Examples";
}

const std::vector<BundledExample>& BundledExamples::all() {
  // A function-local static is initialised once, on the first call, so later changes to the folder
  // are not seen.
  static const std::vector<BundledExample> examples = [] {
    const auto folder = directory();
    return folder ? load(*folder) : std::vector<BundledExample>{};
  }();
  return examples;
}

// Catalogue entries survive only with a plain file name that is a regular file in folder; if none
// survive, the headers are read instead. Catalogue order is not kept.
std::vector<BundledExample> BundledExamples::load(const fs::path& folder) {
  if (auto catalogue = read_catalogue(folder)) {
    std::vector<BundledExample> kept;
    for (BundledExample& example : *catalogue) {
      std::error_code ec;
      if (is_plain_file_name(example.file) && fs::is_regular_file(folder / example.file, ec)) {
        kept.push_back(std::move(example));
      }
    }
    if (!kept.empty()) return sorted(std::move(kept));
  }
  return sorted(from_headers(folder));
}

// The title defaults to the stem ("first_steps" gives "First Steps") and the category to "Pieces".
// The description is read under the key "Description". teaches is split at commas, trimmed, and
// stripped of empty parts, so "a, ,b" gives ["a", "b"].
BundledExample BundledExamples::from_header(std::string_view file, std::string_view text) {
  BundledExample example;
  example.file = std::string(file);
  const std::string stem = file.ends_with(kExtension) ? std::string(file.substr(0, file.size() - kExtension.size()))
                                                       : fs::path(file).stem().string();
  example.title = header_value(text, "title").value_or(title_from_stem(stem));
  example.category = header_value(text, "category").value_or("Pieces");
  example.description = header_value(text, "Description").value_or("");
  if (auto topics = header_value(text, "teaches")) {
    std::string_view rest = *topics;
    while (true) {
      const std::size_t comma = rest.find(',');
      const std::string_view part = trim_blanks(rest.substr(0, comma));
      if (!part.empty()) example.teaches.emplace_back(part);
      if (comma == std::string_view::npos) break;
      rest.remove_prefix(comma + 1);
    }
  }
  return example;
}

// Each lower-cased title is computed once; stable_sort keeps the input order among equal keys.
std::vector<BundledExample> BundledExamples::sorted(std::vector<BundledExample> examples) {
  std::vector<std::pair<std::string, BundledExample>> keyed;
  keyed.reserve(examples.size());
  for (BundledExample& example : examples) {
    std::string key = lower_case(example.title);
    keyed.emplace_back(std::move(key), std::move(example));
  }
  std::stable_sort(keyed.begin(), keyed.end(), [](const auto& a, const auto& b) {
    const std::size_t pa = category_position(a.second.category);
    const std::size_t pb = category_position(b.second.category);
    if (pa != pb) return pa < pb;
    if (a.second.category != b.second.category) return a.second.category < b.second.category;
    return a.first < b.first;
  });
  std::vector<BundledExample> out;
  out.reserve(keyed.size());
  for (auto& entry : keyed) out.push_back(std::move(entry.second));
  return out;
}

// Sorting makes each category contiguous, so every category forms exactly one group, in menu
// order.
std::vector<ExampleGroup> BundledExamples::grouped(std::vector<BundledExample> examples) {
  std::vector<ExampleGroup> groups;
  for (BundledExample& example : sorted(std::move(examples))) {
    if (groups.empty() || groups.back().category != example.category) {
      groups.push_back(ExampleGroup{example.category, {}});
    }
    groups.back().examples.push_back(std::move(example));
  }
  return groups;
}

// Rejects an empty name, any path separator, and a leading dot (which covers "." and ".."), and
// requires the .tonvel extension.
bool BundledExamples::is_plain_file_name(std::string_view name) {
  return !name.empty() && name.find('/') == std::string_view::npos && name.find('\\') == std::string_view::npos &&
         !name.starts_with('.') && name.ends_with(kExtension);
}

// Steps run in order: check the name, read the example, create the destination, choose a name,
// write, then copy lib. A failure at any step returns its error, and anything written before it
// stays.
std::expected<fs::path, FileSystemError> BundledExamples::copy(std::string_view name, const fs::path& source,
                                                               const fs::path& destination) {
  if (!is_plain_file_name(name)) {
    return std::unexpected(FileSystemError{fmt::format("The file name “{}” is invalid.", name)});
  }
  auto bytes = tonvel_project::read_regular_file(source / name);
  if (!bytes) return std::unexpected(file_error("Could not read", source / name, bytes.error()));
  if (auto made = make_folder(destination); !made) return std::unexpected(made.error());

  const std::string stem(name.substr(0, name.size() - kExtension.size()));
  fs::path candidate = destination / name;
  // Tries "song.tonvel", then "song 2.tonvel", "song 3.tonvel", and so on, stopping at a free name
  // or at a file whose bytes equal the example; an unreadable file counts as different.
  for (int counter = 2; something_at(candidate); ++counter) {
    auto existing = tonvel_project::read_regular_file(candidate);
    if (existing && *existing == *bytes) break;
    candidate = destination / fmt::format("{} {}{}", stem, counter, kExtension);
  }
  // An identical earlier copy is reused without being rewritten.
  if (!something_at(candidate)) {
    if (auto written = write_new(candidate, *bytes); !written) return std::unexpected(written.error());
  }

  std::error_code ec;
  fs::directory_iterator it(source / "lib", ec);
  // An example with no lib folder is done here.
  if (ec) return candidate;
  const fs::path lib = destination / "lib";
  if (auto made = make_folder(lib); !made) return std::unexpected(made.error());
  // The modules go into a real folder, never through a link standing in
  // its place.
  if (fs::symlink_status(lib, ec).type() != fs::file_type::directory) {
    return std::unexpected(file_error("Could not create the folder", lib, "a file or link of that name is in the way"));
  }
  // An iteration error ends the loop quietly and the copy still succeeds. Modules whose names
  // already exist in lib are left as they are.
  for (; !ec && it != fs::directory_iterator(); it.increment(ec)) {
    const fs::path& module = it->path();
    // Regular files only: a link in the example's "lib" is not followed.
    std::error_code type_ec;
    if (fs::symlink_status(module, type_ec).type() != fs::file_type::regular) continue;
    if (module.extension() != kExtension || something_at(lib / module.filename())) continue;
    auto module_bytes = tonvel_project::read_regular_file(module);
    if (!module_bytes) return std::unexpected(file_error("Could not read", module, module_bytes.error()));
    if (auto written = write_new(lib / module.filename(), *module_bytes); !written) {
      return std::unexpected(written.error());
    }
  }
  return candidate;
}

}  // namespace tonvel_ui::core
