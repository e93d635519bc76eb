/*
 * Reads a package.json document into a Manifest and checks it. read parses the JSON, requires a
 * top-level object, looks up the keys of kKeys and hands each present value to read_member, which
 * stores the text fields, the authors list and the dependency map; absent keys leave their
 * defaults. Manifest::parse runs read and then validate, so a Manifest it returns has a valid
 * name, a version that parses, a non-blank license and well-formed dependencies. valid_name holds
 * the package naming rule, which also applies to dependency names.
 */
#include "tonvel_pkg/manifest.hpp"

#include <array>
#include <optional>

#include <fmt/format.h>

#include "located_json.hpp"
#include "tonvel_base/utf8.hpp"
#include "tonvel_pkg/semver.hpp"

namespace tonvel_pkg {
namespace {

using json::Value;

// The manifest's keys; every other key is ignored.
enum class Field : std::size_t { Name, Version, Description, License, Authors, Tonvel, Dependencies, Count };

// Indexed by Field, so the order here must match the enumerators, because read turns slot k back
// into Field k. The flag is true for name, version and license only.
constexpr std::array<json::Key, static_cast<std::size_t>(Field::Count)> kKeys{{
    {"name", true},
    {"version", true},
    {"description", false},
    {"license", true},
    {"authors", false},
    {"tonvel", false},
    {"dependencies", false},
}};

// Stores one present value into m and fails on the first value of the wrong kind.
[[nodiscard]] std::expected<void, std::string> read_member(Field key, const Value& v, Manifest& m) {
  // Every plain text field goes through read_text, so a value it rejects fails with its error
  // rather than being converted.
  auto into = [&](std::string& field) -> std::expected<void, std::string> {
    std::expected<std::string, std::string> s = read_text(v);
    if (!s) return std::unexpected(std::move(s.error()));
    field = std::move(*s);
    return {};
  };
  switch (key) {
    case Field::Name: return into(m.name);
    case Field::Version: return into(m.version);
    case Field::Description: return into(m.description);
    case Field::License: return into(m.license);
    case Field::Tonvel: return into(m.tonvel);
    case Field::Authors:
      // Each element must be text; the first bad element stops the read, and authors are appended
      // in document order.
      if (v.kind != Value::Kind::Array) return json::invalid_type(v, "a sequence");
      for (const Value& e : v.elements) {
        std::expected<std::string, std::string> s = read_text(e);
        if (!s) return std::unexpected(std::move(s.error()));
        m.authors.push_back(std::move(*s));
      }
      return {};
    case Field::Dependencies:
      // Each requirement stays as raw text here; validate parses it later.
      if (v.kind != Value::Kind::Object) return json::invalid_type(v, "a map");
      // A name given twice keeps its last requirement.
      for (const auto& [name, req] : v.members) {
        std::expected<std::string, std::string> s = read_text(req);
        if (!s) return std::unexpected(std::move(s.error()));
        m.dependencies[name] = std::move(*s);
      }
      return {};
    // Never reached from read, whose loop stops before Count.
    case Field::Count: break;
  }
  return {};
}

// Turns raw bytes into a Manifest without checking its values; errors come back without the
// package.json prefix, which parse adds.
[[nodiscard]] std::expected<Manifest, std::string> read(std::string_view bytes) {
  std::expected<Value, std::string> doc = json::parse(bytes);
  if (!doc) return std::unexpected(std::move(doc.error()));
  if (doc->kind != Value::Kind::Object) return json::invalid_type(*doc, "struct Manifest");
  // members_of yields one slot per kKeys entry, null where the key is absent.
  std::expected<std::vector<const Value*>, std::string> members = json::members_of(*doc, kKeys);
  if (!members) return std::unexpected(std::move(members.error()));
  Manifest m;
  // Set before the loop, so a manifest without a tonvel key keeps the default language, while a
  // present one overwrites it.
  m.tonvel = std::string(default_language());
  for (std::size_t k = 0; k < kKeys.size(); ++k) {
    if ((*members)[k] == nullptr) continue;
    std::expected<void, std::string> r = read_member(static_cast<Field>(k), *(*members)[k], m);
    if (!r) return std::unexpected(std::move(r.error()));
  }
  return m;
}

// True for empty text, so an empty license counts as missing; bytes that are not valid UTF-8 count
// as non-white-space.
bool only_white_space(std::string_view text) {
  for (std::size_t pos = 0; pos < text.size();) {
    tonvel_base::Decoded d = tonvel_base::decode_utf8(text, pos);
    if (!d.valid || !tonvel_base::is_unicode_white_space(d.cp)) return false;
    pos += d.length;
  }
  return true;
}

}  // namespace

std::expected<Manifest, std::string> Manifest::parse(std::string_view bytes) {
  std::expected<Manifest, std::string> m = read(bytes);
  // Only read's errors get the prefix here; validate's messages already carry it.
  if (!m) return std::unexpected("package.json: " + m.error());
  std::expected<void, std::string> ok = m->validate();
  if (!ok) return std::unexpected(std::move(ok.error()));
  return m;
}

// Checks in a fixed order and reports only the first failure: name, version, license, then each
// dependency in map order. Description, authors and tonvel are not checked.
std::expected<void, std::string> Manifest::validate() const {
  if (!valid_name(name)) {
    return std::unexpected(fmt::format(
        "package.json: '{}' is not a valid package name (lower-case letters, digits and _, "
        "starting with a letter; not 'std' or 'src')",
        name));
  }
  if (std::expected<Version, std::string> v = Version::parse(version); !v) {
    return std::unexpected("package.json: " + v.error());
  }
  if (only_white_space(license)) return std::unexpected("package.json: a license is required");
  for (const auto& [dep, req] : dependencies) {
    if (!valid_name(dep)) {
      return std::unexpected(fmt::format("package.json: dependency '{}' is not a valid package name", dep));
    }
    if (dep == name) return std::unexpected("package.json: a package cannot depend on itself");
    if (std::expected<Requirement, std::string> r = Requirement::parse(req); !r) {
      return std::unexpected(fmt::format("package.json: dependency '{}': {}", dep, r.error()));
    }
  }
  return {};
}

// Example: 'json_2' passes; '2json', 'Json', 'my-pkg', 'std' and an empty name fail.
bool valid_name(std::string_view name) {
  // Names become folder names and import prefixes; 40 bytes keeps paths short.
  constexpr std::size_t kMaxNameBytes = 40;
  if (name.empty() || name.size() > kMaxNameBytes) return false;
  // Only the first byte must be a letter; any byte outside these ASCII ranges, including UTF-8
  // lead bytes, fails here or in the loop.
  if (name[0] < 'a' || name[0] > 'z') return false;
  for (char c : name.substr(1)) {
    if (!((c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '_')) return false;
  }
  return name != "std" && name != "src";
}

// The tonvel value a manifest gets when it has no tonvel key.
std::string_view default_language() { return "0.1"; }

}  // namespace tonvel_pkg
