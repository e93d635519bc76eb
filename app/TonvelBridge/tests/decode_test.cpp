#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "answers.hpp"
#include "tonvel_bridge/compile_result.hpp"
#include "tonvel_bridge/decode.hpp"
#include "tonvel_ffi/tonvel.h"

namespace tonvel_bridge {
namespace {

using testing::answer_of;

constexpr const char* kPrefix = "Unexpected answer from the Tonvel library: ";

TEST(Decode, AnswersThatAreNotTheRecord) {
  struct Case {
    const char* answer;
    TonvelError::Kind kind;
    // The whole description for a library error; the part after the prefix
    // for a decoding error (empty: any detail).
    const char* description;
  };
  const Case cases[] = {
      {R"({"error":"null pointer","ok":false})", TonvelError::Kind::Library, "null pointer"},
      {R"({"error":"internal error: boom"})", TonvelError::Kind::Library, "internal error: boom"},
      // "ok" says nothing about it: an error text is an error text.
      {R"({"ok":true,"error":""})", TonvelError::Kind::Library, ""},
      {R"({"error":3,"ok":false})", TonvelError::Kind::Decoding, "missing field `diagnostics`"},
      {R"({"error":null,"ok":false})", TonvelError::Kind::Decoding, "missing field `diagnostics`"},
      {R"({})", TonvelError::Kind::Decoding, "missing field `ok`"},
      {"", TonvelError::Kind::Decoding, ""},
      {"not json", TonvelError::Kind::Decoding, ""},
      {R"([{"error":"x"}])", TonvelError::Kind::Decoding, ""},
      {"null", TonvelError::Kind::Decoding, ""},
      {R"({"ok":true} trailing)", TonvelError::Kind::Decoding, ""},
  };
  for (const Case& c : cases) {
    auto r = ffi::decode<read_compile_result>(answer_of(c.answer));
    ASSERT_FALSE(r) << c.answer;
    EXPECT_EQ(r.error().kind(), c.kind) << c.answer;
    if (c.kind == TonvelError::Kind::Library) {
      EXPECT_EQ(r.error().description(), c.description) << c.answer;
    } else {
      EXPECT_TRUE(r.error().description().starts_with(kPrefix)) << r.error().description();
      EXPECT_TRUE(r.error().description().ends_with(c.description)) << r.error().description();
    }
  }
}

TEST(Decode, NullAnswerIsADecodingError) {
  auto r = ffi::decode<read_compile_result>(Answer());
  ASSERT_FALSE(r);
  EXPECT_EQ(r.error().kind(), TonvelError::Kind::Decoding);
}

TEST(Decode, ARecordWithOkAndErrorFieldsTakesTheErrorDocument) {
  // The load answer is itself such a document; throwing it is the caller's
  // choice.
  auto r = ffi::decode<read_engine_load_result>(
      answer_of(R"({"error":"there is no compiled program to load","ok":false})"));
  ASSERT_TRUE(r);
  EXPECT_FALSE(r->ok);
  EXPECT_EQ(r->error, "there is no compiled program to load");
}

TEST(Decode, NullableAnswersTakeNullAsAbsentListsDoNot) {
  auto optional = ffi::decode<json::read_nullable<read_ratio>>(answer_of("null"));
  ASSERT_TRUE(optional);
  EXPECT_FALSE(optional->has_value());
  auto present = ffi::decode<json::read_nullable<read_ratio>>(answer_of(R"({"num":1,"den":2})"));
  ASSERT_TRUE(present);
  EXPECT_EQ(*present, (Ratio{1, 2}));
  auto list = ffi::decode<json::read_list<read_ratio>>(answer_of("null"));
  ASSERT_FALSE(list);
  EXPECT_EQ(list.error().kind(), TonvelError::Kind::Decoding);
}

TEST(Decode, RealErrorDocumentOfTheLibrary) {
  // A load with no compiled program: the library's own error document, read
  // as a compile result (which it is not) becomes its message.
  TonvelCompiler* session = tonvel_compiler_new();
  TonvelEngine* engine = tonvel_engine_new(4096, 48000.0);
  auto as_load = ffi::decode<read_engine_load_result>(Answer(tonvel_engine_load(engine, session)));
  ASSERT_TRUE(as_load);
  EXPECT_FALSE(as_load->ok);
  EXPECT_EQ(as_load->error, "there is no compiled program to load");
  auto as_compile = ffi::decode<read_compile_result>(Answer(tonvel_engine_load(engine, session)));
  ASSERT_FALSE(as_compile);
  EXPECT_EQ(as_compile.error(), TonvelError::library("there is no compiled program to load"));
  tonvel_engine_free(engine);
  tonvel_compiler_free(session);
}

}  // namespace
}  // namespace tonvel_bridge
