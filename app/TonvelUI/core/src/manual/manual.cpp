/*
 * Loads the manual from a directory. A JSON manifest lists chapters with id, title, file, section,
 * language and order. Manual::load reads and decodes the manifest, sorts the chapters by order and
 * keeps those whose file stays under the root and exists. A loaded Manual looks up chapters by id,
 * groups them into sections, resolves relative links between chapter files and reads a chapter's
 * text with size and UTF-8 checks. ManualManifest::encode writes the same fields back as JSON.
 */
#include "tonvel_ui/core/manual/manual.hpp"

#include <fmt/format.h>
#include <nlohmann/json.hpp>

#include <tonvel_base/read_file.hpp>
#include <tonvel_base/utf8.hpp>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <limits>

#include "tonvel_ui/core/slash_path.hpp"

namespace tonvel_ui::core {
namespace {

// A manifest lists chapters, a few kilobytes; the bound only keeps a wrong
// file from being read whole.
constexpr std::size_t kMaxManifestBytes = 16u << 20;

using Json = nlohmann::json;

// A missing key and a non-string value give the same message. The zero-based index is shown
// one-based.
std::expected<std::string, std::string> manifest_string(const Json& object, const char* key, std::size_t index) {
  const auto it = object.find(key);
  if (it == object.end() || !it->is_string()) {
    return std::unexpected(fmt::format("In chapter {} of the manifest, \"{}\" must be a string.", index + 1, key));
  }
  return it->get<std::string>();
}

// "order" is a whole number in the signed 64-bit range; a number written
// with a fraction part that is zero counts as whole.
std::expected<std::int64_t, std::string> manifest_order(const Json& object, std::size_t index) {
  const auto it = object.find("order");
  const auto refuse = [&] {
    return std::unexpected(fmt::format("In chapter {} of the manifest, \"order\" must be a whole number.", index + 1));
  };
  if (it == object.end()) return refuse();
  // Non-negative JSON integers are stored as unsigned by the JSON library. Values above the int64
  // maximum, such as 2^63, are refused rather than wrapped.
  if (it->is_number_unsigned()) {
    const auto value = it->get<std::uint64_t>();
    if (value > static_cast<std::uint64_t>(std::numeric_limits<std::int64_t>::max())) return refuse();
    return static_cast<std::int64_t>(value);
  }
  // Unsigned values were handled above, so in practice this branch takes negative integers.
  if (it->is_number_integer()) return it->get<std::int64_t>();
  // Example: 3.0 is accepted as 3, while 3.5 and infinity are refused.
  if (it->is_number_float()) {
    const double value = it->get<double>();
    // 2^63 is exactly representable; values from it upwards do not fit.
    if (!std::isfinite(value) || std::trunc(value) != value || value < -9223372036854775808.0 ||
        value >= 9223372036854775808.0) {
      return refuse();
    }
    return static_cast<std::int64_t>(value);
  }
  return refuse();
}

// Why the manifest file could not be read, as a sentence.
std::string manifest_read_failure(const std::filesystem::path& path, const tonvel_base::ReadFailure& failure) {
  // Size and file-kind failures get their own sentences. Open, status and read failures share one
  // sentence built from the error number in failure.error.
  switch (failure.step) {
    case tonvel_base::ReadStep::TooLarge:
      // kMaxManifestBytes >> 20 is 16, so the message reads "larger than 16 MiB".
      return fmt::format("The manifest {} is larger than {} MiB.", path.string(), kMaxManifestBytes >> 20);
    case tonvel_base::ReadStep::NotRegular: return fmt::format("The manifest {} is not a file.", path.string());
    case tonvel_base::ReadStep::Open:
    case tonvel_base::ReadStep::Status:
    case tonvel_base::ReadStep::Read: break;
  }
  return fmt::format("The manifest {} cannot be read: {}.", path.string(), std::strerror(failure.error));
}

// Rejects absolute paths and any ".." piece. So "a/../b.md" is refused even though it would land
// inside the root, while "." pieces pass.
bool stays_inside(std::string_view file) {
  if (file.starts_with('/')) return false;
  const auto parts = slash_path_pieces(file);
  return std::find(parts.begin(), parts.end(), "..") == parts.end();
}

}  // namespace

std::expected<ManualManifest, std::string> ManualManifest::decode(std::string_view json) {
  // With the third argument false, a parse error yields a discarded value instead of throwing.
  const Json doc = Json::parse(json, nullptr, false);
  if (doc.is_discarded()) return std::unexpected(std::string("The manifest is not valid JSON."));
  if (!doc.is_object()) return std::unexpected(std::string("The manifest is not a JSON object."));
  const auto list = doc.find("chapters");
  if (list == doc.end() || !list->is_array()) {
    return std::unexpected(std::string("The manifest has no \"chapters\" array."));
  }
  ManualManifest manifest;
  // Any bad chapter aborts the whole decode, and no partial manifest is returned. The first bad
  // field is reported, checked in the order id, title, file, section, language, then order.
  for (std::size_t i = 0; i < list->size(); ++i) {
    const Json& entry = (*list)[i];
    if (!entry.is_object()) return std::unexpected(fmt::format("Chapter {} of the manifest is not an object.", i + 1));
    ManualChapter chapter;
    for (auto [key, field] : {std::pair{"id", &chapter.id}, std::pair{"title", &chapter.title},
                              std::pair{"file", &chapter.file}, std::pair{"section", &chapter.section},
                              std::pair{"language", &chapter.language}}) {
      auto value = manifest_string(entry, key, i);
      if (!value) return std::unexpected(std::move(value.error()));
      *field = std::move(*value);
    }
    const auto order = manifest_order(entry, i);
    if (!order) return std::unexpected(order.error());
    chapter.order = *order;
    manifest.chapters.push_back(std::move(chapter));
  }
  return manifest;
}

std::string ManualManifest::encode() const {
  Json list = Json::array();
  for (const ManualChapter& c : chapters) {
    list.push_back({{"id", c.id},
                    {"title", c.title},
                    {"file", c.file},
                    {"section", c.section},
                    {"language", c.language},
                    {"order", c.order}});
  }
  // The output is compact JSON. Key order inside each object follows the JSON library's object
  // type, not the order written above.
  return Json{{"chapters", std::move(list)}}.dump();
}

std::expected<Manual, std::string> Manual::load(const std::filesystem::path& root) {
  const std::filesystem::path manifest_path = root / kManifestName;
  const auto bytes = tonvel_base::read_whole_file(manifest_path, kMaxManifestBytes);
  if (!bytes) return std::unexpected(manifest_read_failure(manifest_path, bytes.error()));
  auto manifest = ManualManifest::decode(*bytes);
  if (!manifest) return std::unexpected(std::move(manifest.error()));
  // stable_sort keeps manifest order among equal order values. Chapters A, B, C with orders 2, 1,
  // 2 end up as B, A, C.
  std::vector<ManualChapter> sorted = std::move(manifest->chapters);
  std::stable_sort(sorted.begin(), sorted.end(),
                   [](const ManualChapter& a, const ManualChapter& b) { return a.order < b.order; });
  std::vector<ManualChapter> kept;
  for (ManualChapter& chapter : sorted) {
    std::error_code error;
    // Chapters that escape the root or whose file is missing are dropped without failing the load.
    // If exists reports an error, the chapter counts as missing.
    if (!stays_inside(chapter.file) || !std::filesystem::exists(root / chapter.file, error)) continue;
    kept.push_back(std::move(chapter));
  }
  return Manual(root, std::move(kept));
}

std::expected<std::optional<Manual>, std::string> Manual::open(const std::filesystem::path& root) {
  std::error_code error;
  // A missing root, or an error while checking it, means there is no manual rather than an error.
  // A directory whose manifest fails to load does give an error.
  if (!std::filesystem::is_directory(root, error)) return std::optional<Manual>();
  auto manual = load(root);
  if (!manual) return std::unexpected(std::move(manual.error()));
  return std::optional<Manual>(std::move(*manual));
}

std::expected<std::optional<Manual>, std::string> Manual::bundled(const std::filesystem::path& resources) {
  return open(resources / kResourceName);
}

// Linear scan that returns a copy. If ids repeat, the first chapter in sorted order wins.
std::optional<ManualChapter> Manual::chapter(std::string_view id) const {
  for (const ManualChapter& c : chapters_) {
    if (c.id == id) return c;
  }
  return std::nullopt;
}

// Sections appear in the order of their first chapter. Chapters keep their sorted order inside
// each section.
std::vector<ManualGroup> Manual::sections() const {
  std::vector<ManualGroup> out;
  for (const ManualChapter& c : chapters_) {
    auto group = std::find_if(out.begin(), out.end(), [&](const ManualGroup& s) { return s.name == c.section; });
    if (group == out.end()) {
      out.push_back({c.section, {c}});
    } else {
      group->chapters.push_back(c);
    }
  }
  return out;
}

// Web and mail links return nullopt, as does any link that matches no chapter. A link of only "#x"
// targets the from chapter with anchor "x".
std::optional<ManualLinkTarget> Manual::resolve(std::string_view link, const ManualChapter& from) const {
  for (std::string_view scheme : {"http://", "https://", "mailto:"}) {
    if (link.starts_with(scheme)) return std::nullopt;
  }
  const std::size_t hash = link.find('#');
  const std::string_view path = link.substr(0, hash);
  std::optional<std::string> anchor;
  if (hash != std::string_view::npos) anchor = std::string(link.substr(hash + 1));
  if (path.empty()) return ManualLinkTarget{from, std::move(anchor)};

  // The base is the directory of the from file. From "guide/intro.md", the link "../ref/a.md#b"
  // drops intro.md, pops guide and pushes ref and a.md, giving "ref/a.md" with anchor "b". A ".."
  // above the root yields nullopt.
  std::vector<std::string_view> stack = slash_path_pieces(from.file);
  if (!stack.empty()) stack.pop_back();
  for (std::string_view part : slash_path_pieces(path)) {
    if (part == ".") continue;
    if (part == "..") {
      if (stack.empty()) return std::nullopt;
      stack.pop_back();
      continue;
    }
    stack.push_back(part);
  }
  std::string joined;
  for (std::size_t i = 0; i < stack.size(); ++i) {
    if (i > 0) joined.push_back('/');
    joined.append(stack[i]);
  }
  // The joined path is compared exactly with each chapter's file string as written in the
  // manifest.
  for (const ManualChapter& c : chapters_) {
    if (c.file == joined) return ManualLinkTarget{c, std::move(anchor)};
  }
  return std::nullopt;
}

// The file is read on every call. TooLarge maps to too_large, every other read failure to
// unreadable, and bytes that are not valid UTF-8 to not_utf8.
std::expected<std::string, ChapterTextError> Manual::text(const ManualChapter& chapter) const {
  auto bytes = tonvel_base::read_whole_file(root_ / chapter.file, kMaxChapterBytes);
  if (!bytes) {
    return std::unexpected(bytes.error().step == tonvel_base::ReadStep::TooLarge ? ChapterTextError::too_large
                                                                                   : ChapterTextError::unreadable);
  }
  if (!tonvel_base::valid_utf8(*bytes)) return std::unexpected(ChapterTextError::not_utf8);
  return std::move(*bytes);
}

}  // namespace tonvel_ui::core
