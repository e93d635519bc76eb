#include "tonvel_project/locations.hpp"

#include <pwd.h>
#include <unistd.h>

#include <algorithm>
#include <charconv>
#include <cstdlib>
#include <system_error>

#include <fmt/format.h>
#include <nlohmann/json.hpp>

#include "package_paths.hpp"
#include "tonvel_base/atomic_file.hpp"
#include "tonvel_project/file_tree.hpp"
#include "tonvel_project/json_values.hpp"

namespace tonvel_project {

namespace fs = std::filesystem;

namespace {

fs::path home_folder() {
  if (const char* home = std::getenv("HOME"); home && *home) return home;
  if (const passwd* pw = ::getpwuid(::getuid()); pw && pw->pw_dir) return pw->pw_dir;
  return "/";
}

// An XDG base folder: the variable when it holds an absolute path, else the
// default below the home folder.
fs::path xdg_folder(const char* variable, const char* fallback) {
  if (const char* value = std::getenv(variable); value && value[0] == '/') return value;
  return home_folder() / fallback;
}

// Milliseconds since 1970, rounded half away from zero, from whole
// nanoseconds (no binary fractions: 0.0125 s is exactly 13 ms).
std::int64_t rounded_milliseconds(Instant now) {
  const std::int64_t ns = now.time_since_epoch().count();
  const std::int64_t magnitude = ns < 0 ? -(ns + 1) + 1 : ns;  // no overflow at the minimum
  const std::int64_t ms = static_cast<std::int64_t>((static_cast<std::uint64_t>(magnitude) + 500'000) / 1'000'000);
  return ns < 0 ? -ms : ms;
}

// The sources as one line of JSON with sorted keys and every "/" written
// "\/"; after a compact dump "/" can only stand inside strings, so the
// replacement is exact.
std::string encode_backup(const BackupStore::Sources& sources) {
  nlohmann::json object = nlohmann::json::object();
  for (const auto& [path, text] : sources) object[path] = text;
  const std::string compact = object.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace);
  std::string out;
  out.reserve(compact.size() + compact.size() / 16);
  for (char c : compact) {
    if (c == '/') out += "\\/";
    else out.push_back(c);
  }
  return out;
}

// A backup's name: a signed 64-bit decimal (one optional sign, then digits
// only) followed by ".json".
std::optional<std::int64_t> backup_number(const std::string& name) {
  if (package_paths::extension_of(name) != "json") return std::nullopt;
  std::string_view stem(name.data(), name.size() - 5);
  bool negative = false;
  if (!stem.empty() && (stem.front() == '+' || stem.front() == '-')) {
    negative = stem.front() == '-';
    stem.remove_prefix(1);
  }
  if (stem.empty() || !std::all_of(stem.begin(), stem.end(), [](char c) { return c >= '0' && c <= '9'; })) {
    return std::nullopt;
  }
  // Read with the sign attached so that the minimum of the range fits.
  const std::string digits = (negative ? "-" : "") + std::string(stem);
  std::int64_t value = 0;
  const auto [end, ec] = std::from_chars(digits.data(), digits.data() + digits.size(), value);
  if (ec != std::errc{} || end != digits.data() + digits.size()) return std::nullopt;
  return value;
}

FileSystemError backup_error(const fs::path& path, const std::string& reason) {
  return FileSystemError{fmt::format("cannot write the backup {}: {}", path.string(), reason)};
}

}  // namespace

fs::path application_support_folder() { return xdg_folder("XDG_DATA_HOME", ".local/share") / "ZUPH Tonvel"; }

ProjectLocations::ProjectLocations(const Uuid& project_id, std::optional<fs::path> caches_root,
                                   std::optional<fs::path> support_root) {
  const fs::path cache_base = caches_root ? *caches_root : xdg_folder("XDG_CACHE_HOME", ".cache") / "ai.quillet.zuph.tonvel";
  const fs::path support_base = support_root ? *support_root : application_support_folder();
  caches = cache_base / "projects" / project_id.text();
  backups = support_base / "Backups" / project_id.text();
}

BackupStore::BackupStore(fs::path directory, int keep) : directory_(std::move(directory)), keep_(std::max(keep, 1)) {}

std::expected<std::optional<BackupStore::Entry>, FileSystemError> BackupStore::save(const Sources& sources,
                                                                                    Instant now) const {
  std::error_code ec;
  fs::create_directories(directory_, ec);
  if (ec) return std::unexpected(backup_error(directory_, ec.message()));
  const std::string bytes = encode_backup(sources);

  const auto existing = list();
  if (!existing.empty()) {
    if (auto newest = read_regular_file(existing.front().url); newest && *newest == bytes) return std::nullopt;
  }
  const fs::path file = directory_ / fmt::format("{}.json", rounded_milliseconds(now));
  if (auto written = tonvel_base::write_atomic(file, bytes, true); !written) {
    return std::unexpected(backup_error(file, written.error().reason));
  }
  const auto after = list();
  for (std::size_t i = static_cast<std::size_t>(keep_); i < after.size(); ++i) {
    fs::remove(after[i].url, ec);  // a failure is ignored; the next is tried
  }
  return Entry{file, now};
}

std::vector<BackupStore::Entry> BackupStore::list() const {
  std::vector<Entry> entries;
  std::error_code ec;
  for (fs::directory_iterator it(directory_, ec), end; !ec && it != end; it.increment(ec)) {
    const auto number = backup_number(it->path().filename().string());
    if (!number) continue;
    // The clock spans about ±292 years; names beyond it sort at its ends.
    constexpr std::int64_t kLimitMs = 9'223'372'036'854;
    const std::int64_t ms = std::clamp(*number, -kLimitMs, kLimitMs);
    entries.push_back(Entry{it->path(), Instant{std::chrono::milliseconds{ms}}});
  }
  if (ec) return {};
  std::stable_sort(entries.begin(), entries.end(), [](const Entry& a, const Entry& b) { return a.date > b.date; });
  return entries;
}

std::expected<BackupStore::Sources, FileSystemError> BackupStore::load(const Entry& entry) const {
  auto bytes = read_regular_file(entry.url);
  if (!bytes) return std::unexpected(FileSystemError{fmt::format("cannot read the backup {}: {}", entry.url.string(), bytes.error())});
  const auto document = json_values::parse(*bytes);
  if (document.is_discarded() || !document.is_object()) {
    return std::unexpected(FileSystemError{fmt::format("the backup {} is not a JSON object", entry.url.string())});
  }
  Sources sources;
  for (const auto& [path, text] : document.items()) {
    if (!text.is_string()) {
      return std::unexpected(FileSystemError{fmt::format("the backup {} holds a value that is not text", entry.url.string())});
    }
    sources[path] = text.get<std::string>();
  }
  return sources;
}

}  // namespace tonvel_project
