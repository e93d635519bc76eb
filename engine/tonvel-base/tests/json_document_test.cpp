// The document's own scanner against the JSON library's parser: every text
// either parses to the same values the library reports (numbers bit for
// bit, texts byte for byte, members in order with repeated keys) or fails
// with the library's message.

#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <random>
#include <string>
#include <vector>

#include <fmt/format.h>
#include <nlohmann/json.hpp>

#include "tonvel_base/json_read.hpp"

namespace tonvel_base {
namespace {

std::string bits(double d) {
  std::uint64_t b = 0;
  std::memcpy(&b, &d, sizeof b);
  return fmt::format("{:016x}", b);
}

// What the library reports, one line per event, in the document's terms.
struct LibraryLog {
  using json = nlohmann::json;
  std::vector<std::string> lines;
  std::string error;

  bool null() { return add("null"); }
  bool boolean(bool v) { return add(v ? "true" : "false"); }
  bool number_integer(json::number_integer_t v) { return add(fmt::format("{}:{}", v < 0 ? "i" : "u", v)); }
  bool number_unsigned(json::number_unsigned_t v) { return add(fmt::format("u:{}", v)); }
  bool number_float(json::number_float_t v, const std::string& text) {
    // An integer beyond 64 bits comes as a float; the document keeps its text.
    if (text.find_first_of(".eE") == std::string::npos) return add("b:" + bits(v) + ":" + text);
    return add("f:" + bits(v));
  }
  bool string(std::string& v) { return add("s:" + v); }
  bool binary(json::binary_t&) { return false; }
  bool start_object(std::size_t) { return add("{"); }
  bool end_object() { return add("}"); }
  bool start_array(std::size_t) { return add("["); }
  bool end_array() { return add("]"); }
  bool key(std::string& k) { return add("k:" + k); }
  bool parse_error(std::size_t, const std::string&, const nlohmann::detail::exception& ex) {
    error = ex.what();
    error = error.substr(error.find("] ") + 2);
    return false;
  }
  bool add(std::string line) {
    lines.push_back(std::move(line));
    return true;
  }
};

void log_value(JsonValue v, std::vector<std::string>& lines) {
  const JsonNode& n = v.node();
  switch (n.kind) {
    case JsonKind::Null: lines.emplace_back("null"); break;
    case JsonKind::Boolean: lines.emplace_back(n.boolean ? "true" : "false"); break;
    case JsonKind::Integer: lines.push_back(fmt::format("i:{}", n.integer)); break;
    case JsonKind::Unsigned: lines.push_back(fmt::format("u:{}", n.unsigned_integer)); break;
    case JsonKind::Float: lines.push_back("f:" + bits(n.number)); break;
    case JsonKind::BigInteger: lines.push_back("b:" + bits(n.number) + ":" + std::string(v.text())); break;
    case JsonKind::String: lines.push_back("s:" + std::string(v.text())); break;
    case JsonKind::Array:
    case JsonKind::Object: {
      const bool object = n.kind == JsonKind::Object;
      lines.emplace_back(object ? "{" : "[");
      std::size_t count = 0;
      for (JsonValue child : v.children()) {
        if (object) lines.push_back("k:" + std::string(child.key()));
        log_value(child, lines);
        ++count;
      }
      EXPECT_EQ(count, v.size());
      lines.emplace_back(object ? "}" : "]");
      break;
    }
  }
}

// Compares the document with the library on one text; false on a mismatch.
bool same_as_library(std::string_view text) {
  LibraryLog library;
  const bool library_ok = nlohmann::json::sax_parse(text.begin(), text.end(), &library,
                                                    nlohmann::json::input_format_t::json, true);
  auto doc = JsonDocument::parse(text);
  // The library ends the text at a zero byte and ignores what follows the
  // value there; the document refuses any byte after the value.
  if (library_ok && text.find('\0') != std::string_view::npos) {
    EXPECT_FALSE(doc.has_value()) << "accepted a zero byte after the value";
    return !doc.has_value();
  }
  if (doc.has_value() != library_ok) {
    ADD_FAILURE() << "accepted differently: " << text;
    return false;
  }
  if (!doc) {
    EXPECT_EQ(doc.error(), library.error) << text;
    return doc.error() == library.error;
  }
  std::vector<std::string> lines;
  log_value(doc->root(), lines);
  EXPECT_EQ(lines, library.lines) << text;
  return lines == library.lines;
}

TEST(JsonDocument, AgreesWithTheLibrary) {
  const std::string cases[] = {
      // Structure, white space, empty containers, repeated keys.
      R"({"a":[1,{"b":[]},{}],"c":{"d":null,"d":true},"e":[[[]]],"f":false})",
      " \t\r\n[ 1 , [ ] , { } , { \"x\" : [ 2 , 3 ] } ]\n ",
      "[]", "{}", "[[],[[]],{}]", "{\"\":0}",
      // Strings: escapes, code points, surrogate pairs, raw UTF-8.
      R"(["\"\\\/\b\f\n\r\t", "\u0041\u00e9\u20AC\ud83c\udfb5", "a\u0000b", "\uFFFF"])",
      R"({"k\u00e9y\n": "v", "plain": "caf\u00e9 \u00E9"})",
      "[\"caf\xc3\xa9 \xe2\x82\xac \xf0\x9f\x8e\xb5 \x7f\"]",
      // Numbers: integer limits, -0, floats, exponents, beyond 64 bits.
      "[0,-0,1,-1,9223372036854775807,9223372036854775808,-9223372036854775808]",
      "[18446744073709551615,18446744073709551616,-9223372036854775809]",
      "[99999999999999999999999999999999999999,-1234567890123456789012345678901234567890]",
      "[0.0,-0.0,1.5,-2.25e-3,1E5,1e+5,1e-5,0e0,-0E-0,123.456e78]",
      "[0.1,0.2,0.30000000000000004,2.2250738585072014e-308,4.9e-324,1e-320,1.7976931348623157e308]",
      "[3.4028235e38,9007199254740993,0.000000000000000000000000000000000000001]",
      // Far below the smallest double (zero) and beyond the largest (refused).
      "[1e-400]", "[-1e-99999]", "1e400", "[1e309]", "-1e999",
      // Read by the library throughout (for its zero), keys and texts included.
      R"({"a":1e-400,"k\u00e9y":"t\n","big":-123456789012345678901234,"o":{"x":[true]},"a":null})",
      // Literals and what may follow the root.
      "true", "false", "null", "  \"x\"  ", "7",
      "\xef\xbb\xbf{\"bom\":1}",
      // Refused: syntax.
      "", " ", "[", "]", "{", "[1,]", "[,1]", "{\"a\":1,}", "{\"a\" 1}", "{\"a\":}", "{1:2}", "[1 2]",
      "[1] 2", "[1]]", "{\"a\":1}}", "tru", "nul", "falsey", "[true false]", "[nulll]", "'x'",
      std::string("\0", 1), std::string("[\0]", 3), "\xef\xbb{}", "\xef{}", "{}\xef\xbb\xbf",
      // Refused: numbers.
      "01", "-01", "1.", ".5", "-", "-a", "1e", "1e+", "+1", "1.5.3", "0x10", "[1x]", "NaN", "-Infinity",
      // Refused: strings.
      "\"abc", "[\"a\nb\"]", "[\"tab\there\"]", std::string("[\"a\0b\"]", 7), "[\"\\x\"]", "[\"\\u12\"]",
      "[\"\\u12G4\"]", "[\"\\ud83c\"]", "[\"\\ud83cx\"]", "[\"\\ud83c\\u0041\"]", "[\"\\udfb5\"]",
      "[\"\xff\"]", "[\"\xc0\xaf\"]", "[\"\xe0\x80\xaf\"]", "[\"\xed\xa0\x80\"]", "[\"\xf4\x90\x80\x80\"]",
      "[\"\xc3\"]", "[\"\xe2\x82\"]", "[\"\x80\"]", "{\"\xff\":1}",
  };
  for (const std::string& text : cases) same_as_library(text);
}

TEST(JsonDocument, RefusesEveryByteAfterTheValue) {
  // White space may follow the value; nothing else may, a zero byte (which
  // the library takes for the end of the text) included.
  struct Case {
    std::string text;
    std::string error;  // empty: accepted
  };
  const Case cases[] = {
      {"{\"a\":1} \r\n\t", ""},
      {std::string("{\"a\":1}\0garbage", 15),
       "parse error at line 1, column 8: syntax error while parsing value - unexpected zero byte; expected "
       "end of input"},
      {std::string("[1]\n \0", 6),
       "parse error at line 2, column 2: syntax error while parsing value - unexpected zero byte; expected "
       "end of input"},
      {std::string("1\0", 2),
       "parse error at line 1, column 2: syntax error while parsing value - unexpected zero byte; expected "
       "end of input"},
      {"{\"a\":1}garbage",
       "parse error at line 1, column 8: syntax error while parsing value - invalid literal; last read: "
       "'1}g'; expected end of input"},
  };
  for (const Case& c : cases) {
    auto doc = JsonDocument::parse(c.text);
    EXPECT_EQ(doc.has_value(), c.error.empty()) << c.text;
    if (!doc) {
      EXPECT_EQ(doc.error(), c.error) << c.text;
    }
  }
}

TEST(JsonDocument, AgreesWithTheLibraryOnMutatedTexts) {
  const std::string seeds[] = {
      R"({"notes":[{"index":0,"start":{"num":1,"den":4},"pitch":60.5,"name":"a\u00e9\n"},[true,false,null]],"big":-18446744073709551617})",
      R"([1e-7,-0.5E+3,"caf)"
      "\xc3\xa9"
      R"(",{"":[[]]},"\ud83c\udfb5"])",
  };
  // Bytes that make and break JSON.
  const std::string alphabet = std::string("{}[],:\"\\ue.-+0123456789tfnal \n\x00\x80\xc3\xa9\xed\xef", 37);
  std::mt19937 random(18);
  int mismatches = 0;
  for (int i = 0; i < 4000 && mismatches < 5; ++i) {
    std::string text = seeds[i % 2];
    for (int edits = 1 + static_cast<int>(random() % 3); edits > 0; --edits) {
      const std::size_t at = random() % (text.size() + 1);
      const char c = alphabet[random() % alphabet.size()];
      switch (random() % 3) {
        case 0: text.insert(at, 1, c); break;
        case 1:
          if (at < text.size()) text[at] = c;
          break;
        default:
          if (at < text.size()) text.erase(at, 1);
      }
    }
    if (!same_as_library(text)) ++mismatches;
  }
  EXPECT_EQ(mismatches, 0);
}

TEST(JsonDocument, ChildrenSkipWholeSubtrees) {
  auto doc = JsonDocument::parse(R"({"a":[[1,2],{"x":[3]}],"b":"s","c":{}})");
  ASSERT_TRUE(doc);
  auto members = doc->root().children();
  ASSERT_EQ(members.size(), 3u);
  EXPECT_EQ(members[1].key(), "b");
  EXPECT_EQ(members[1].text(), "s");
  EXPECT_EQ(members[2].key(), "c");
  EXPECT_TRUE(members[2].children().empty());
  auto a = members[0].children();
  ASSERT_EQ(a.size(), 2u);
  EXPECT_EQ(a[1].children()[0].key(), "x");
  // A scalar has no children.
  EXPECT_TRUE(members[1].children().empty());
}

TEST(JsonDocument, TakesOverItsText) {
  std::string text = R"({"key": "value with \"escapes\"", "n": 1})";
  auto doc = JsonDocument::parse(std::move(text));
  ASSERT_TRUE(doc);
  JsonDocument moved = std::move(*doc);
  auto members = moved.root().children();
  EXPECT_EQ(members[0].key(), "key");
  EXPECT_EQ(members[0].text(), "value with \"escapes\"");
  EXPECT_EQ(members[1].node().unsigned_integer, 1u);
}

}  // namespace
}  // namespace tonvel_base
