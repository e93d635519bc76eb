/*
 * Tests the SHA-256 helpers and the MANIFEST.sha256 text. manifest_text writes one line per file
 * in map order: the hash, two spaces, then the path, skipping the list's own entry.
 * read_manifest_text turns such text back into a path-to-hash map, or returns an error.
 */
#include <gtest/gtest.h>

#include "tonvel_base/sha256.hpp"
#include "tonvel_pkg/sha256_manifest.hpp"

namespace tonvel_pkg::archive {
namespace {

using tonvel_base::sha256::sha256_hex;

// The digests of the empty string and of "abc", as the first test checks.
const std::string kEmptyHash = "e3b0c44298fc1c149afbf4c8996fb92427ae41e4649b934ca495991b7852b855";
const std::string kAbcHash = "ba7816bf8f01cfea414140de5dae2223b00361a396177a9cb410ff61f20015ad";

TEST(Sha256, KnownDigestsWholeAndStreamed) {
  EXPECT_EQ(sha256_hex(""), kEmptyHash);
  EXPECT_EQ(sha256_hex("abc"), kAbcHash);
  // Feeding the text in pieces, one of them empty, must give the same digest as hashing "abc" at
  // once.
  tonvel_base::sha256::Sha256 streamed;
  streamed.update("a");
  streamed.update("");
  streamed.update("bc");
  EXPECT_EQ(streamed.finish_hex(), kAbcHash);
}

TEST(ManifestText, OneLinePerFileInMapOrderWithoutItself) {
  EXPECT_EQ(manifest_text({}), "");
  // The MANIFEST.sha256 entry is left out. package.json comes before src/ because the map is
  // ordered by key.
  EXPECT_EQ(manifest_text({{"src/main.tonvel", "abc"}, {"package.json", ""}, {"MANIFEST.sha256", "old"}}),
            kEmptyHash + "  package.json\n" + kAbcHash + "  src/main.tonvel\n");
}

TEST(ManifestText, ReadsWhatItWrites) {
  const FileMap files{{"package.json", "{}"}, {"src/a.tonvel", "a"}};
  std::expected<std::map<std::string, std::string>, std::string> read = read_manifest_text(manifest_text(files));
  ASSERT_TRUE(read.has_value()) << read.error();
  EXPECT_EQ(*read, (std::map<std::string, std::string>{{"package.json", sha256_hex("{}")},
                                                       {"src/a.tonvel", sha256_hex("a")}}));
}

// CRLF endings and a missing final newline are accepted, and a path may contain spaces. The
// separator is exactly two spaces, so a third one belongs to the path. Upper-case hex is read as
// written. A blank line or a single space gives "malformed line". A short hash, a non-hex digit or
// a repeated path gives "malformed or repeated". Invalid UTF-8 gives "not text".
TEST(ManifestText, LinesAndErrors) {
  const std::string upper = "BA7816BF8F01CFEA414140DE5DAE2223B00361A396177A9CB410FF61F20015AD";
  struct Case {
    std::string text;
    std::map<std::string, std::string> hashes;
    std::string error;
  } cases[] = {
      {kAbcHash + "  a\r\n" + kEmptyHash + "  b c", {{"a", kAbcHash}, {"b c", kEmptyHash}}, ""},
      {upper + "  a\n", {{"a", upper}}, ""},
      {kAbcHash + "   spaced\n", {{" spaced", kAbcHash}}, ""},
      {kAbcHash + "  a\n\n" + kEmptyHash + "  b\n", {}, "MANIFEST.sha256 has a malformed line"},
      {kAbcHash + " a\n", {}, "MANIFEST.sha256 has a malformed line"},
      {kAbcHash.substr(1) + "  a\n", {}, "MANIFEST.sha256 has a malformed or repeated line"},
      {std::string(63, 'a') + "g  a\n", {}, "MANIFEST.sha256 has a malformed or repeated line"},
      {kAbcHash + "  a\n" + kEmptyHash + "  a\n", {}, "MANIFEST.sha256 has a malformed or repeated line"},
      {kAbcHash + "  \xff\n", {}, "MANIFEST.sha256 is not text"},
  };
  for (const Case& c : cases) {
    std::expected<std::map<std::string, std::string>, std::string> read = read_manifest_text(c.text);
    // An empty error marks a case that must succeed with exactly the listed hashes.
    if (c.error.empty()) {
      ASSERT_TRUE(read.has_value()) << c.text << ": " << read.error();
      EXPECT_EQ(*read, c.hashes) << c.text;
    } else {
      EXPECT_EQ(read.has_value() ? "" : read.error(), c.error) << c.text;
    }
  }
}

}  // namespace
}  // namespace tonvel_pkg::archive
