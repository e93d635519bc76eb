/*
 * Checks the conversion between file paths and file URIs both ways against fixed tables. It also
 * checks that range turns byte offsets into line and UTF-16 character positions through a
 * LineIndex.
 */
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include "tonvel_lsp/positions.hpp"
#include "tonvel_lsp/uri.hpp"

namespace tonvel_lsp {
namespace {

TEST(Uri, PathToUri) {
  // Letters, digits, "-_.~" and "/" stay as they are; any other byte is written as an uppercase
  // %XX escape. A relative path is simply prefixed, and an invalid byte becomes the escaped
  // replacement character.
  const std::pair<std::string, std::string> cases[] = {
      {"/Users/me/My Song.tonvel", "file:///Users/me/My%20Song.tonvel"},
      {"/a/\xC3\xA9.tonvel", "file:///a/%C3%A9.tonvel"},
      {"/A-Z_a.z~/x:y", "file:///A-Z_a.z~/x%3Ay"},
      {"rel/x", "file://rel/x"},
      {"/bad\xFF", "file:///bad%EF%BF%BD"},
  };
  for (const auto& [path, uri] : cases) EXPECT_EQ(path_to_uri(path), uri) << path;
}

TEST(Uri, UriToPath) {
  // Escapes decode in either case, localhost is dropped, and any other host is kept as the start
  // of the path. Malformed escapes stay literal. An escape that decodes to invalid UTF-8, an
  // uppercase scheme, or a non-file URI gives nullopt.
  const std::pair<std::string, std::optional<std::string>> cases[] = {
      {"file:///Users/me/My%20Song.tonvel", "/Users/me/My Song.tonvel"},
      {"file://localhost/Users/me/My%20song.tonvel", "/Users/me/My song.tonvel"},
      {"file:///a/%c3%a9", "/a/\xC3\xA9"},
      {"file:///a/%C3%A9", "/a/\xC3\xA9"},
      {"file://", ""},
      {"file:///100%", "/100%"},
      {"file:///a%2", "/a%2"},
      {"file:///a%zz", "/a%zz"},
      {"file:///q?x#y", "/q?x#y"},
      {"file://host/p", "host/p"},
      {"file:///%FF", std::nullopt},
      {"File:///a", std::nullopt},
      {"untitled:Untitled-1", std::nullopt},
  };
  for (const auto& [uri, path] : cases) EXPECT_EQ(uri_to_path(uri), path) << uri;
}

TEST(Range, Utf16UnitsAndRaisedEnd) {
  const std::string text = "a\xC3\xA9\n\xF0\x9F\x8E\xB5x";
  const tonvel_ir::diag::LineIndex lines(text);
  EXPECT_EQ(range(text, lines, 1, 9).dump(),
            R"({"end":{"character":3,"line":1},"start":{"character":1,"line":0}})");
  EXPECT_EQ(range(text, lines, 8, 2).dump(),
            R"({"end":{"character":2,"line":1},"start":{"character":2,"line":1}})");
}

}  // namespace
}  // namespace tonvel_lsp
