/*
 * Decodes and encodes the project manifest, a JSON object. decode parses the bytes and checks the
 * "format" number against ProjectManifest::kCurrentFormat. It upgrades a format 1 object in place
 * with migrate_from_format_1, then hands it to read_record. read_record pulls each field through a
 * RecordReader, which keeps only the first failure as the reason for manifest_unreadable. encode
 * writes the same keys from a ProjectManifest and prints them with json_values::pretty. The
 * Decoded result records the format it was migrated from, which is set only for format 1.
 */
#include "tonvel_project/manifest.hpp"

#include <fmt/format.h>

#include "tonvel_project/json_values.hpp"

namespace tonvel_project {
namespace {

using json_values::Json;

// Format 1 named the main source "entry", kept dates as seconds since 1970
// and could lack the later keys; the upgrade rewrites the parsed object.
void migrate_from_format_1(Json& object) {
  // The value is copied out before erase because erase invalidates the iterator. For example,
  // {"entry": "src/main.tonvel"} becomes {"main": "src/main.tonvel"}. If a "main" key is also
  // present, the value of "entry" replaces it.
  if (auto entry = object.find("entry"); entry != object.end()) {
    Json main = *entry;
    object.erase(entry);
    object["main"] = std::move(main);
  }
  // read_record treats every key as required, so each key an old file may lack gets a default
  // here: an empty asset list, an empty writtenBy and language "0.1".
  if (!object.contains("assets")) object["assets"] = Json::array();
  for (const char* key : {"created", "modified"}) {
    auto it = object.find(key);
    // Only numeric dates are rewritten. A date that is already a string is left for read_record to
    // check, and a created value of 0 becomes the date-time string of the 1970 epoch instant.
    if (it != object.end() && it->is_number()) {
      *it = internet_date_time(instant_from_seconds(it->get<double>()));
    }
  }
  if (!object.contains("writtenBy")) object["writtenBy"] = "";
  if (!object.contains("languageVersion")) object["languageVersion"] = "0.1";
  // This is set last, so read_record reads the current format number and not 1.
  object["format"] = ProjectManifest::kCurrentFormat;
}

// Reads the fields of a format 2 object. Each failure names the key and
// what it should hold; it becomes the reason of ManifestUnreadable.
class RecordReader {
 public:
  // prefix_ is put in front of every key in messages, so a nested asset field is reported as
  // "assets[0].file".
  explicit RecordReader(const Json& object, std::string prefix = {})
      : object_(object), prefix_(std::move(prefix)) {}

  // A missing key records the error and returns null, and each typed accessor then returns its
  // default value.
  const Json* field(const char* key) {
    auto it = object_.find(key);
    if (it == object_.end()) {
      fail(fmt::format("missing key \"{}{}\"", prefix_, key));
      return nullptr;
    }
    return &*it;
  }
  // A missing key and a non-string value both give an empty string. Only the non-string case adds
  // its own "must be a string" reason, because the missing case was already recorded by field.
  std::string string(const char* key) {
    const Json* v = field(key);
    if (v && !v->is_string()) wrong(key, "a string");
    return v && v->is_string() ? v->get<std::string>() : std::string{};
  }
  std::int64_t integer(const char* key) {
    const Json* v = field(key);
    if (!v) return 0;
    // Any value that json_values::whole_number rejects gives 0 and an "an integer" reason.
    const auto n = json_values::whole_number(*v);
    if (!n) wrong(key, "an integer");
    return n.value_or(0);
  }
  Instant date(const char* key) {
    const Json* v = field(key);
    if (!v) return {};
    // A non-string value and an unparsable string fall into the same empty optional and so get the
    // same message.
    const auto instant = v->is_string() ? parse_internet_date_time(v->get_ref<const std::string&>()) : std::nullopt;
    if (!instant) wrong(key, "an internet date-time such as 2025-03-14T09:26:53Z");
    return instant.value_or(Instant{});
  }
  Uuid uuid(const char* key) {
    const Json* v = field(key);
    if (!v) return {};
    const auto id = v->is_string() ? Uuid::parse(v->get_ref<const std::string&>()) : std::nullopt;
    if (!id) wrong(key, "a UUID");
    return id.value_or(Uuid{});
  }

  void wrong(const char* key, const char* expected) {
    fail(fmt::format("key \"{}{}\" must be {}", prefix_, key, expected));
  }
  // Only the first failure is kept, so the reason names the earliest bad key in reading order.
  void fail(std::string reason) {
    if (!error) error = std::move(reason);
  }

  // The error is public so that read_record can copy a nested reader's error and stop its asset
  // loop.
  std::optional<std::string> error;

 private:
  // The object is held by reference, so the reader must not outlive it.
  const Json& object_;
  std::string prefix_;
};

// Reading continues after a failure because every accessor returns a default. The order of the
// calls decides which error wins: a bad "format" is reported before a bad "id".
std::expected<ProjectManifest, std::string> read_record(const Json& object) {
  RecordReader r(object);
  ProjectManifest m;
  m.format = r.integer("format");
  m.id = r.uuid("id");
  m.name = r.string("name");
  m.language_version = r.string("languageVersion");
  m.main = r.string("main");
  m.created = r.date("created");
  m.modified = r.date("modified");
  if (const Json* assets = r.field("assets")) {
    if (!assets->is_array()) r.wrong("assets", "an array");
    else {
      // The loop stops at the first error, whether it came from an earlier field or from an
      // earlier asset.
      for (std::size_t i = 0; i < assets->size() && !r.error; ++i) {
        const Json& item = (*assets)[i];
        if (!item.is_object()) {
          // Items after a non-object item are not read.
          r.fail(fmt::format("key \"assets[{}]\" must be an object", i));
          break;
        }
        RecordReader a(item, fmt::format("assets[{}].", i));
        // Braced initialisers evaluate left to right, so within one asset a bad "file" is reported
        // before a bad "sha256".
        ProjectManifest::AssetEntry entry{a.string("file"), a.string("originalName"), a.string("sha256"),
                                          a.integer("bytes")};
        // The entry is still pushed, but the whole record is discarded once r.error is set.
        if (a.error) r.fail(*a.error);
        m.assets.push_back(std::move(entry));
      }
    }
  }
  m.written_by = r.string("writtenBy");
  if (r.error) return std::unexpected(*r.error);
  return m;
}

}  // namespace

// Only the id, name, both dates and written_by are set. Every other field keeps ProjectManifest's
// default.
ProjectManifest ProjectManifest::make(std::string name, Uuid id, Instant now, std::string written_by) {
  ProjectManifest m;
  m.id = id;
  m.name = std::move(name);
  m.created = now;
  m.modified = now;
  m.written_by = std::move(written_by);
  return m;
}

std::expected<ManifestMigration::Decoded, ProjectError> ManifestMigration::decode(std::string_view bytes) {
  Json object = json_values::parse(bytes);
  // A parse failure comes back as a discarded value. Arrays and scalars are refused here too.
  if (object.is_discarded() || !object.is_object()) {
    return std::unexpected(ProjectError::manifest_unreadable("not a JSON object"));
  }
  const auto format_it = object.find("format");
  // A missing "format" key and a value that is not a whole number both end as the same "no format
  // number" error.
  const std::optional<std::int64_t> format =
      format_it == object.end() ? std::nullopt : json_values::whole_number(*format_it);
  if (!format) return std::unexpected(ProjectError::manifest_unreadable("no format number"));
  // A newer format gets its own error, carrying both numbers. It is checked before the lower
  // bound.
  if (*format > ProjectManifest::kCurrentFormat) {
    return std::unexpected(ProjectError::newer_format(*format, ProjectManifest::kCurrentFormat));
  }
  if (*format < 1) {
    return std::unexpected(ProjectError::manifest_unreadable(fmt::format("format {} never existed", *format)));
  }
  std::optional<std::int64_t> migrated_from;
  // Only format 1 is upgraded. For a current-format file migrated_from stays empty.
  if (*format == 1) {
    migrate_from_format_1(object);
    migrated_from = 1;
  }
  auto record = read_record(object);
  if (!record) return std::unexpected(ProjectError::manifest_unreadable(record.error()));
  return Decoded{std::move(*record), migrated_from};
}

// m.format is written as held, not replaced with kCurrentFormat. The id is written as its text
// form and both dates as internet date-time strings.
std::string ManifestMigration::encode(const ProjectManifest& m) {
  Json assets = Json::array();
  for (const auto& a : m.assets) {
    assets.push_back(Json{{"file", a.file}, {"originalName", a.original_name}, {"sha256", a.sha256},
                          {"bytes", a.bytes}});
  }
  const Json document{{"format", m.format},
                      {"id", m.id.text()},
                      {"name", m.name},
                      {"languageVersion", m.language_version},
                      {"main", m.main},
                      {"created", internet_date_time(m.created)},
                      {"modified", internet_date_time(m.modified)},
                      {"assets", std::move(assets)},
                      {"writtenBy", m.written_by}};
  return json_values::pretty(document);
}

}  // namespace tonvel_project
