/*
 * Reads and writes the lock file at root/kLockFile. Lock::read loads it whole and parses it with
 * the located JSON reader, treating a missing file as a default Lock. It then maps each object
 * field by field into Lock and Locked through members_of. Lock::text lays the entries out sorted
 * by name, and Lock::write replaces the file through the atomic writer. Each key array must stay
 * in the same order as its field enum, because member indexes the members_of result by enumerator
 * value.
 */
#include "tonvel_pkg/lock.hpp"

#include <algorithm>
#include <array>
#include <cerrno>
#include <charconv>
#include <limits>

#include <fmt/format.h>

#include "file_io.hpp"
#include "located_json.hpp"
#include "tonvel_base/atomic_file.hpp"
#include "tonvel_base/json_writer.hpp"

namespace tonvel_pkg {
namespace {

using json::Value;

// Enumerator values are indexes into kLockKeys; reordering one without the other reads the wrong
// field.
enum class LockField : std::size_t { Version, Packages };
constexpr std::array<json::Key, 2> kLockKeys{{{"version", true}, {"packages", true}}};

// Enumerator values are indexes into kEntryKeys, whose only optional key is dependencies.
enum class EntryField : std::size_t { Name, Version, Sha256, Dependencies };
constexpr std::array<json::Key, 4> kEntryKeys{{
    {"name", true},
    {"version", true},
    {"sha256", true},
    {"dependencies", false},
}};

// Dereferences without a check, so it is safe only for required keys or after the slot is tested
// for null, as the dependencies branch does.
const Value& member(const std::vector<const Value*>& members, auto field) {
  return *members[static_cast<std::size_t>(field)];
}

[[nodiscard]] std::expected<std::uint32_t, std::string> read_u32(const Value& v) {
  constexpr std::string_view kExpected = "a 32-bit unsigned integer";
  // Fraction or exponent text is a type error before any conversion, so "1.0" and "1e3" fail even
  // though they name integers.
  if (v.kind != Value::Kind::Number || v.number.find_first_of(".eE") != std::string::npos) {
    return json::invalid_type(v, kExpected);
  }
  std::uint32_t n = 0;
  const char* end = v.number.data() + v.number.size();
  // from_chars refuses a leading minus for an unsigned target and reports values past 4294967295
  // as out of range; ptr != end catches anything left over. So "-1" and "4294967296" both become
  // "invalid value".
  const auto [ptr, ec] = std::from_chars(v.number.data(), end, n);
  if (ec != std::errc() || ptr != end) {
    return std::unexpected(
        json::at(fmt::format("invalid value: {}, expected {}", json::found_text(v), kExpected), v.end));
  }
  return n;
}

// An object of strings; a key may appear once.
[[nodiscard]] std::expected<std::map<std::string, std::string>, std::string> read_dependencies(const Value& v) {
  if (v.kind != Value::Kind::Object) return json::invalid_type(v, "a map");
  std::map<std::string, std::string> out;
  for (const auto& [name, req] : v.members) {
    std::expected<std::string, std::string> text = read_text(req);
    if (!text) return std::unexpected(std::move(text.error()));
    // members_of keeps repeats, so a repeated dependency name is caught here, at its key. A value
    // that is not a string fails first.
    if (!out.emplace(name, std::move(*text)).second) {
      return std::unexpected(json::at(fmt::format("duplicate field `{}`", name), req.key_end));
    }
  }
  return out;
}

[[nodiscard]] std::expected<Locked, std::string> read_entry(const Value& v) {
  if (v.kind != Value::Kind::Object) return json::invalid_type(v, "struct Locked");
  std::expected<std::vector<const Value*>, std::string> members = json::members_of(v, kEntryKeys);
  if (!members) return std::unexpected(std::move(members.error()));
  Locked entry;
  // The three required strings. members_of has already made sure their slots are non-null.
  for (auto [field, text] : {std::pair{EntryField::Name, &entry.name}, std::pair{EntryField::Version, &entry.version},
                             std::pair{EntryField::Sha256, &entry.sha256}}) {
    std::expected<std::string, std::string> s = read_text(member(*members, field));
    if (!s) return std::unexpected(std::move(s.error()));
    *text = std::move(*s);
  }
  // Optional; when absent, the map stays empty.
  if ((*members)[static_cast<std::size_t>(EntryField::Dependencies)] != nullptr) {
    std::expected<std::map<std::string, std::string>, std::string> deps =
        read_dependencies(member(*members, EntryField::Dependencies));
    if (!deps) return std::unexpected(std::move(deps.error()));
    entry.dependencies = std::move(*deps);
  }
  return entry;
}

[[nodiscard]] std::expected<Lock, std::string> parse(std::string_view bytes) {
  std::expected<Value, std::string> doc = json::parse(bytes);
  if (!doc) return std::unexpected(std::move(doc.error()));
  // The document must be an object before members_of is called.
  if (doc->kind != Value::Kind::Object) return json::invalid_type(*doc, "struct Lock");
  std::expected<std::vector<const Value*>, std::string> members = json::members_of(*doc, kLockKeys);
  if (!members) return std::unexpected(std::move(members.error()));
  Lock lock;
  std::expected<std::uint32_t, std::string> version = read_u32(member(*members, LockField::Version));
  if (!version) return std::unexpected(std::move(version.error()));
  lock.version = *version;
  const Value& packages = member(*members, LockField::Packages);
  if (packages.kind != Value::Kind::Array) return json::invalid_type(packages, "a sequence");
  for (const Value& e : packages.elements) {
    std::expected<Locked, std::string> entry = read_entry(e);
    if (!entry) return std::unexpected(std::move(entry.error()));
    lock.packages.push_back(std::move(*entry));
  }
  return lock;
}

}  // namespace

std::expected<Lock, std::string> Lock::read(const std::filesystem::path& root) {
  std::expected<std::string, io::IoError> bytes =
      io::read_file(root / kLockFile, std::numeric_limits<std::size_t>::max(), io::Links::Follow);
  if (!bytes) {
    // A missing lock file reads as a default Lock, so the first install on a fresh root starts
    // from it.
    if (bytes.error().code == ENOENT) return Lock{};
    return std::unexpected(fmt::format("tonvel.lock: {}", bytes.error().text));
  }
  std::expected<Lock, std::string> lock = parse(*bytes);
  if (!lock) return std::unexpected(fmt::format("tonvel.lock: {}", lock.error()));
  return lock;
}

std::string Lock::text() const {
  std::vector<const Locked*> sorted;
  for (const Locked& p : packages) sorted.push_back(&p);
  // Sorts pointers, leaving packages in its stored order. stable_sort keeps entries with the same
  // name in that stored order.
  std::stable_sort(sorted.begin(), sorted.end(), [](const Locked* a, const Locked* b) { return a->name < b->name; });
  // The shared writer's pretty layout is the lock's layout: two spaces per
  // level, ": " after keys, [] and {} when empty.
  std::string out;
  tonvel_base::JsonWriter w(out, tonvel_base::JsonLayout::Pretty);
  w.begin_object();
  w.key("version");
  // Always written as 1, whatever version was read.
  w.unsigned_integer(1);
  w.key("packages");
  w.begin_array();
  for (const Locked* p : sorted) {
    w.begin_object();
    w.key("name");
    w.string(p->name);
    w.key("version");
    w.string(p->version);
    w.key("sha256");
    w.string(p->sha256);
    // Always written, as {} when empty, even though reading treats it as optional.
    w.key("dependencies");
    w.begin_object();
    for (const auto& [name, requirement] : p->dependencies) {
      w.key(name);
      w.string(requirement);
    }
    w.end_object();
    w.end_object();
  }
  w.end_array();
  w.end_object();
  // The file ends with a newline after the closing brace.
  out += '\n';
  return out;
}

std::expected<void, std::string> Lock::write(const std::filesystem::path& root) const {
  std::expected<void, tonvel_base::AtomicWriteError> written =
      tonvel_base::write_atomic(root / kLockFile, text(), /*overwrite=*/true);
  if (!written) return std::unexpected(fmt::format("tonvel.lock: {}", written.error().reason));
  return {};
}

}  // namespace tonvel_pkg
