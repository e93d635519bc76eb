/*
 * Checks that parse_body reads an empty, malformed, trailing, non-UTF-8 or too deeply nested body
 * as null while keeping valid ones up to kMaxJsonDepth levels. It also checks that compact_text
 * writes JSON without spaces and with sorted keys.
 */
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include "tonvel_lsp/json_body.hpp"

namespace tonvel_lsp {
namespace {

using json = nlohmann::json;

// nested(2) is "[[]]": depth levels of arrays.
std::string nested(std::size_t depth) { return std::string(depth, '[') + std::string(depth, ']'); }

TEST(JsonBody, InvalidOrTooDeepReadsAsNull) {
  const std::string cases[] = {"", "{", "{\"a\":1,}", "[1] [2]", "\"\xFF\"", nested(kMaxJsonDepth + 1),
                               nested(100000), std::string(100000, '[')};
  for (const std::string& body : cases) EXPECT_TRUE(parse_body(body).is_null()) << body.substr(0, 20);
}

TEST(JsonBody, ValidBodiesUpToTheDepthCap) {
  EXPECT_EQ(parse_body(" {\"id\": 1, \"method\": \"x\"} \r\n"), (json{{"id", 1}, {"method", "x"}}));
  EXPECT_TRUE(parse_body(nested(kMaxJsonDepth)).is_array());
  // Objects count as levels too, mixed with arrays.
  std::string mixed;
  // Each round opens an object and an array, two levels, so mixed is as deep as the cap allows;
  // one more wrap exceeds it.
  for (std::size_t i = 0; i < kMaxJsonDepth / 2; ++i) mixed += "{\"a\":[";
  for (std::size_t i = 0; i < kMaxJsonDepth / 2; ++i) mixed += "]}";
  EXPECT_TRUE(parse_body(mixed).is_object());
  EXPECT_TRUE(parse_body("{\"a\":[" + mixed + "]}").is_null());
}

TEST(JsonBody, CompactSortedText) {
  const json value = parse_body(R"({"jsonrpc":"2.0","id":5,"result":{"b":1.0,"a":[1, -2]},"error":null})");
  EXPECT_EQ(compact_text(value), R"({"error":null,"id":5,"jsonrpc":"2.0","result":{"a":[1,-2],"b":1.0}})");
  EXPECT_EQ(compact_text(json("a\xFF")), "\"a\xEF\xBF\xBD\"");
}

}  // namespace
}  // namespace tonvel_lsp
