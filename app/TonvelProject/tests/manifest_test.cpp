/*
 * Tests the manifest decoder, its encoder, the texts of project errors and the parsing of
 * identifiers. Decoding refuses in a fixed order: the whole text must be a single JSON object, it
 * must hold a whole format number, that number must be at least 1, and it must not be newer than
 * 2, before any other field is read. A format 1 manifest is migrated to format 2 with defaults,
 * and the decoder reports the format it came from. Encoding writes sorted, indented JSON with
 * whole-second dates that decodes back to an equal manifest.
 */
#include <gtest/gtest.h>

#include <chrono>

#include "tonvel_project/manifest.hpp"

namespace {

using namespace tonvel_project;
using std::chrono::seconds;

// Builds an Instant from whole seconds since the epoch.
Instant at_seconds(std::int64_t s) { return Instant{seconds{s}}; }

TEST(ManifestDecode, RefusalsInCheckOrder) {
  struct Case {
    std::string bytes;
    ProjectError error;
  };
  // Empty text, arrays, bare numbers, non-JSON text and bytes after the object all get the same
  // refusal.
  const Case cases[] = {
      {"", ProjectError::manifest_unreadable("not a JSON object")},
      {"[]", ProjectError::manifest_unreadable("not a JSON object")},
      {"3", ProjectError::manifest_unreadable("not a JSON object")},
      {"format: 2", ProjectError::manifest_unreadable("not a JSON object")},
      // Bytes after the value, a zero byte among them, are refused.
      {R"({"format": 2}x)", ProjectError::manifest_unreadable("not a JSON object")},
      {std::string(R"({"format": 2})") + '\0' + "garbage", ProjectError::manifest_unreadable("not a JSON object")},
      {"{}", ProjectError::manifest_unreadable("no format number")},
      {R"({"format": "2"})", ProjectError::manifest_unreadable("no format number")},
      {R"({"format": 2.5})", ProjectError::manifest_unreadable("no format number")},
      {R"({"format": null})", ProjectError::manifest_unreadable("no format number")},
      {R"({"format": 0})", ProjectError::manifest_unreadable("format 0 never existed")},
      {R"({"format": -3})", ProjectError::manifest_unreadable("format -3 never existed")},
      {R"({"format": 3})", ProjectError::newer_format(3, 2)},
      // A newer file is refused before anything else of it is read.
      {R"({"format": 3, "id": "nonsense", "main": 7})", ProjectError::newer_format(3, 2)},
  };
  for (const auto& c : cases) {
    auto decoded = ManifestMigration::decode(c.bytes);
    // The bytes are streamed into the failure message so the failing case is named.
    ASSERT_FALSE(decoded) << c.bytes;
    EXPECT_EQ(decoded.error(), c.error) << c.bytes;
  }
}

TEST(ManifestDecode, ErrorTextsAsTheUserSeesThem) {
  EXPECT_EQ(ProjectError::newer_format(3, 2).error_description(),
            "This project was saved by a newer version of ZUPH Tonvel (format 3; this version reads up to 2).");
  EXPECT_EQ(ProjectError::manifest_unreadable("no format number").error_description(),
            "project.json cannot be read: no format number");
  EXPECT_EQ(ProjectError::not_a_bundle("a.txt").error_description(), "\u201ca.txt\u201d is not a Tonvel project.");
  EXPECT_EQ(ProjectError::unsafe_path("lib/x.tonvel").error_description(),
            "The project refers to a path outside itself: lib/x.tonvel");
  EXPECT_EQ(ProjectError::main_source_missing("src/main.tonvel").error_description(),
            "The main source src/main.tonvel is missing from the project.");
  EXPECT_EQ(ProjectError::too_large("big.wav").error_description(), "big.wav is larger than this version accepts.");
  EXPECT_EQ(ProjectError::manifest_missing().error_description(), "The project has no project.json.");
}

// In format 1, "entry" names the main source and "main" is ignored; numeric dates count as
// seconds. There are no assets and no writer, the language version defaults to "0.1", and the
// identifier is written back in uppercase.
TEST(ManifestDecode, MigratesFormatOne) {
  auto decoded = ManifestMigration::decode(R"({"format": 1, "id": "0f8fad5b-d9cb-469f-a165-70867728950e",
      "name": "Old", "entry": "src/song.tonvel", "main": "ignored", "created": 0, "modified": 86400})");
  ASSERT_TRUE(decoded) << decoded.error().error_description();
  const ProjectManifest& m = decoded->manifest;
  EXPECT_EQ(decoded->migrated_from, 1);
  EXPECT_EQ(m.format, 2);
  EXPECT_EQ(m.main, "src/song.tonvel");
  EXPECT_EQ(m.created, at_seconds(0));
  EXPECT_EQ(m.modified, at_seconds(86400));
  EXPECT_TRUE(m.assets.empty());
  EXPECT_EQ(m.written_by, "");
  EXPECT_EQ(m.language_version, "0.1");
  EXPECT_EQ(m.id.text(), "0F8FAD5B-D9CB-469F-A165-70867728950E");
}

TEST(ManifestDecode, FieldRules) {
  const std::string id = R"("id": "0F8FAD5B-D9CB-469F-A165-70867728950E", "name": "N")";
  struct Case {
    std::string body;
    bool ok;
  };
  // Every refusal among these cases is expected to be of the ManifestUnreadable kind.
  const Case cases[] = {
      // Format 1: a string date is kept, digits in a string are refused;
      // neither "entry" nor "main" is refused.
      {R"({"format": 1, )" + id + R"(, "entry": "src/a.tonvel", "created": "2020-01-01T00:00:00Z", "modified": -0.5})", true},
      {R"({"format": 1, )" + id + R"(, "entry": "src/a.tonvel", "created": "0", "modified": 0})", false},
      {R"({"format": 1, )" + id + R"(, "created": 0, "modified": 0})", false},
      // Format 2 gets no defaults, and numeric dates are refused.
      {R"({"format": 2, )" + id + R"(, "languageVersion": "0.1", "main": "src/a.tonvel", "created": "2020-01-01T00:00:00Z",
          "modified": "2020-01-01T00:00:00Z", "assets": []})", false},
      {R"({"format": 2, )" + id + R"(, "languageVersion": "0.1", "main": "src/a.tonvel", "created": 0,
          "modified": "2020-01-01T00:00:00Z", "assets": [], "writtenBy": ""})", false},
      // 2.0 counts as 2; extra keys (also "entry") are ignored; offsets are
      // normalised; fractions of a second are refused.
      {R"({"format": 2.0, )" + id + R"(, "entry": 5, "languageVersion": "0.1", "main": "src/a.tonvel",
          "created": "2020-01-01T01:00:00+01:00", "modified": "2020-01-01T00:00:00Z", "assets": [], "writtenBy": ""})", true},
      {R"({"format": 2, )" + id + R"(, "languageVersion": "0.1", "main": "src/a.tonvel", "created": "2020-01-01T00:00:00.5Z",
          "modified": "2020-01-01T00:00:00Z", "assets": [], "writtenBy": ""})", false},
      // The identifier is a UUID and nothing else: it names folders later.
      {R"({"format": 2, "id": "../../x", "name": "N", "languageVersion": "0.1", "main": "src/a.tonvel",
          "created": "2020-01-01T00:00:00Z", "modified": "2020-01-01T00:00:00Z", "assets": [], "writtenBy": ""})", false},
      {R"({"format": 2, )" + id + R"(, "languageVersion": "0.1", "main": "src/a.tonvel", "created": "2020-01-01T00:00:00Z",
          "modified": "2020-01-01T00:00:00Z", "assets": [{"file": "a", "originalName": "b", "sha256": "c"}], "writtenBy": ""})", false},
  };
  for (const auto& c : cases) {
    auto decoded = ManifestMigration::decode(c.body);
    // On an unexpected result, the body and the error text are printed.
    EXPECT_EQ(decoded.has_value(), c.ok) << c.body << (decoded ? "" : "\n" + decoded.error().error_description());
    if (!c.ok && !decoded) {
      EXPECT_EQ(decoded.error().kind, ProjectError::Case::ManifestUnreadable);
    }
  }
  // In cases[5], "created" is 01:00 at +01:00, which is 00:00Z, so it equals "modified" once the
  // offset is normalised.
  auto offset = ManifestMigration::decode(cases[5].body);
  ASSERT_TRUE(offset);
  EXPECT_EQ(offset->manifest.created, offset->manifest.modified);
  // In cases[0], the format 1 "modified" is -0.5 seconds; it is floored to -1, one second before
  // the epoch.
  auto floored = ManifestMigration::decode(cases[0].body);
  ASSERT_TRUE(floored);
  EXPECT_EQ(internet_date_time(floored->manifest.modified), "1969-12-31T23:59:59Z");
}

TEST(ManifestEncode, WritesSortedPrettyJsonThatReadsBack) {
  // According to the expected output, make sets the format to 2, the main source to
  // "src/main.tonvel" and the language version to "0.1", and it uses the given time for both
  // "created" and "modified".
  ProjectManifest m = ProjectManifest::make("Song", *Uuid::parse("0f8fad5b-d9cb-469f-a165-70867728950e"),
                                            at_seconds(1'741'944'413), "ZUPH Tonvel 1.0");
  // Fields in order: stored file, original name, SHA-256 hex text and byte count.
  m.assets.push_back({"0123456789abcdef.wav", "Take 1.WAV", std::string(64, 'a'), 3});
  const std::string bytes = ManifestMigration::encode(m);
  // Keys are sorted at every level with a two-space indent, and there is no trailing newline.
  EXPECT_EQ(bytes, R"({
  "assets": [
    {
      "bytes": 3,
      "file": "0123456789abcdef.wav",
      "originalName": "Take 1.WAV",
      "sha256": "aaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaa"
    }
  ],
  "created": "2025-03-14T09:26:53Z",
  "format": 2,
  "id": "0F8FAD5B-D9CB-469F-A165-70867728950E",
  "languageVersion": "0.1",
  "main": "src/main.tonvel",
  "modified": "2025-03-14T09:26:53Z",
  "name": "Song",
  "writtenBy": "ZUPH Tonvel 1.0"
})");
  auto back = ManifestMigration::decode(bytes);
  ASSERT_TRUE(back);
  EXPECT_EQ(back->manifest, m);
  // A manifest already in the current format reports no migration.
  EXPECT_FALSE(back->migrated_from);

  // A fraction of a second is not written.
  m.created += std::chrono::milliseconds(750);
  // 750 ms past the second is dropped, not rounded up, so the time read back is the whole second.
  auto rounded = ManifestMigration::decode(ManifestMigration::encode(m));
  ASSERT_TRUE(rounded);
  EXPECT_EQ(rounded->manifest.created, at_seconds(1'741'944'413));
}

// Only the 36-character hyphenated hex form is accepted; text without hyphens, text in braces, a
// non-hex digit, a misplaced hyphen or a path is refused.
TEST(Uuid, ParsesOnlyTheCanonicalForm) {
  EXPECT_TRUE(Uuid::parse("0f8fad5b-d9cb-469f-a165-70867728950e"));
  for (const char* bad : {"", "0f8fad5bd9cb469fa16570867728950e", "{0f8fad5b-d9cb-469f-a165-70867728950e}",
                          "0f8fad5b-d9cb-469f-a165-70867728950g", "0f8fad5-bd9cb-469f-a165-70867728950e", "../../x"}) {
    EXPECT_FALSE(Uuid::parse(bad)) << bad;
  }
  const Uuid a = Uuid::random(), b = Uuid::random();
  EXPECT_NE(a, b);
  EXPECT_EQ(Uuid::parse(a.text()), a);
  // Position 14 holds the version digit, which for a random UUID is 4.
  EXPECT_EQ(a.text()[14], '4');
}

}  // namespace
