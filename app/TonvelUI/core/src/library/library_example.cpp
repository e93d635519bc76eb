/*
 * Loads example programs from a folder into LibraryExample values and hashes them. load resolves
 * the folder, collects the ".tonvel" files sorted by file name, and reads each one within
 * kMaxBytes. It skips files that fail to read or are not valid UTF-8, and passes the rest to
 * from_source. from_source takes the summary from the first "// Description:" line, and sets
 * needs_project when an import line names anything but a "std." module.
 */
#include "tonvel_ui/core/library/library_example.hpp"

#include <algorithm>
#include <string_view>
#include <system_error>

#include "library_text.hpp"
#include "tonvel_base/read_file.hpp"
#include "tonvel_base/utf8.hpp"
#include "tonvel_bridge/record_hash.hpp"
#include "tonvel_ui/core/manual/manual_text.hpp"

namespace tonvel_ui::core {

namespace fs = std::filesystem;

LibraryExample LibraryExample::from_source(std::string name, fs::path url, std::string source) {
  static constexpr std::string_view kDescription = "// Description:";
  // The summary starts empty and needs_project starts false; only the scan below can change them.
  LibraryExample example{std::move(name), std::move(url), {}, {}, false};
  bool summary_found = false;
  for (std::string_view raw : split_at(source, '\n')) {
    const std::string_view line = trim_whitespace(raw);
    if (!summary_found && line.starts_with(kDescription)) {
      // "// Description:   A slow arpeggio" gives the summary "A slow arpeggio". Any later
      // description lines are ignored.
      example.summary = trim_whitespace(line.substr(kDescription.size()));
      summary_found = true;
    }
    // "import std" alone names no module of the standard library.
    if (line.starts_with("import ") && !line.starts_with("import std.")) example.needs_project = true;
  }
  // The line views come from `source`, so it is moved only after the loop has finished with them.
  example.source = std::move(source);
  return example;
}

std::vector<LibraryExample> LibraryExample::load(const fs::path& folder) {
  std::error_code ec;
  // A folder that cannot be resolved yields an empty list.
  const fs::path real = fs::canonical(folder, ec);
  if (ec) return {};
  std::vector<fs::path> files;
  for (fs::directory_iterator it(real, ec), end; !ec && it != end; it.increment(ec)) {
    const fs::path& path = it->path();
    if (path.extension() == ".tonvel") files.push_back(path);
  }
  // An error partway through the listing discards the whole folder, not just the rest of it.
  if (ec) return {};
  // Sorting makes the order independent of the directory's own listing order.
  std::sort(files.begin(), files.end(),
            [](const fs::path& a, const fs::path& b) { return a.filename().native() < b.filename().native(); });

  std::vector<LibraryExample> examples;
  for (const fs::path& path : files) {
    auto text = tonvel_base::read_whole_file(path, kMaxBytes);
    if (!text || !tonvel_base::valid_utf8(*text)) continue;
    // The example's name is the file stem, so "arp.tonvel" is named "arp".
    examples.push_back(from_source(path.stem().string(), path, std::move(*text)));
  }
  return examples;
}

std::size_t hash_value(const LibraryExample& example) {
  return tonvel_bridge::hash_members(example.name, example.url.native(), example.summary, example.source,
                                     example.needs_project);
}

}  // namespace tonvel_ui::core
