/*
 * Tests the editor query records and the session's editor queries. Completion items, source
 * locations, document symbols and signatures are decoded from JSON answers, including optional
 * fields that are null or absent. The tests also check record ids and equality. A table of
 * malformed answers must each fail as a Decoding error. The last test runs the definition,
 * symbols, completion, hover, reference and signature queries through a real CompilerSession that
 * has an overlay file.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "answers.hpp"
#include "tonvel_bridge/compiler_session.hpp"
#include "tonvel_bridge/decode.hpp"
#include "tonvel_bridge/editor_query.hpp"

namespace tonvel_bridge {
namespace {

using testing::answer_of;

TEST(EditorQueryRecords, ReadTheirAnswers) {
  // The two items differ only in detail and insert. A null or an absent optional field both read
  // as an empty optional.
  auto items = ffi::decode<json::read_list<read_completion_item>>(answer_of(
      R"([{"label":"let","kind":"keyword","detail":null,"doc":null,"insert":"let","replace_start":10,"replace_end":12},)"
      R"({"label":"let","kind":"keyword","detail":"x","replace_start":10,"replace_end":12}])"));
  ASSERT_TRUE(items) << items.error().description();
  ASSERT_EQ(items->size(), 2U);
  EXPECT_FALSE((*items)[0].detail);
  EXPECT_FALSE((*items)[0].doc);
  EXPECT_EQ((*items)[0].insert, "let");
  EXPECT_FALSE((*items)[1].insert);
  // The id joins kind and label with a colon, so both items share the id while still comparing
  // unequal as whole records.
  EXPECT_EQ((*items)[0].id(), "keyword:let");
  EXPECT_EQ((*items)[0].id(), (*items)[1].id());
  EXPECT_NE((*items)[0], (*items)[1]);

  auto location = ffi::decode<json::read_nullable<read_source_location>>(
      answer_of(R"({"file":"lib.tonvel","start":6,"end":10,"line":1,"column":7})"));
  ASSERT_TRUE(location);
  EXPECT_EQ(*location, (SourceLocation{"lib.tonvel", 6, 10}));

  auto symbols = ffi::decode<json::read_list<read_document_symbol>>(answer_of(
      R"([{"name":"t","kind":"composition","detail":null,"start":0,"end":50,"children":[)"
      R"({"name":"lead","kind":"track","start":20,"end":40,"children":[)"
      R"({"name":"x","kind":"variable","start":30,"end":31,"children":[]}]}]}])"));
  ASSERT_TRUE(symbols) << symbols.error().description();
  const DocumentSymbol& outer = symbols->at(0);
  // A symbol's id is its start offset and its name, so the track starting at 20 named lead gives
  // 20:lead.
  EXPECT_EQ(outer.children.at(0).id(), "20:lead");
  // Changing only the grandchild's end makes the copy unequal, which shows that comparison reaches
  // nested children.
  DocumentSymbol changed = outer;
  changed.children[0].children[0].end = 32;
  EXPECT_EQ(outer, DocumentSymbol(outer));
  EXPECT_NE(outer, changed);

  auto signature = ffi::decode<json::read_nullable<read_signature_info>>(
      answer_of(R"j({"label":"f()","parameters":[],"active_parameter":0})j"));
  ASSERT_TRUE(signature && *signature);
  EXPECT_EQ((*signature)->active_parameter, 0);
}

// Keeps only whether a decode succeeded, so that one table can hold every
// answer type.
template <typename T>
std::expected<bool, TonvelError> read_ok(const std::expected<T, TonvelError>& read) {
  if (!read) return std::unexpected(read.error());
  return true;
}

TEST(EditorQueryRecords, MalformedAnswersAreRefused) {
  struct Case {
    const char* what;
    std::expected<bool, TonvelError> (*decode)(const char*);
    const char* answer;
    const char* complaint;
  };
  auto completions = [](const char* a) -> std::expected<bool, TonvelError> {
    return read_ok(ffi::decode<json::read_list<read_completion_item>>(answer_of(a)));
  };
  auto hover = [](const char* a) -> std::expected<bool, TonvelError> {
    return read_ok(ffi::decode<json::read_nullable<read_hover_info>>(answer_of(a)));
  };
  auto references = [](const char* a) -> std::expected<bool, TonvelError> {
    return read_ok(ffi::decode<json::read_list<read_source_location>>(answer_of(a)));
  };
  auto symbols = [](const char* a) -> std::expected<bool, TonvelError> {
    return read_ok(ffi::decode<json::read_list<read_document_symbol>>(answer_of(a)));
  };
  auto signature = [](const char* a) -> std::expected<bool, TonvelError> {
    return read_ok(ffi::decode<json::read_nullable<read_signature_info>>(answer_of(a)));
  };
  // A list answer given as null is refused. A nullable answer such as hover accepts null, as
  // checked after the loop.
  const Case cases[] = {
      {"completions null", completions, "null", "expected a sequence"},
      {"completion without label", completions, R"([{"kind":"k","replace_start":0,"replace_end":0}])",
       "missing field `label`"},
      {"completion range a text", completions, R"([{"label":"a","kind":"k","replace_start":"0","replace_end":0}])",
       "expected i64"},
      {"hover without markdown", hover, R"({"start":0,"end":1})", "missing field `markdown`"},
      {"location without file", references, R"([{"start":0,"end":1}])", "missing field `file`"},
      {"symbol without children", symbols, R"([{"name":"a","kind":"bus","start":0,"end":1}])",
       "missing field `children`"},
      {"signature parameters hold a number", signature, R"({"label":"f","parameters":[1],"active_parameter":0})",
       "expected a string"},
  };
  // Each malformed answer must be a Decoding error containing its fragment, and the case name
  // identifies any failure.
  for (const Case& c : cases) {
    auto r = c.decode(c.answer);
    ASSERT_FALSE(r) << c.what;
    EXPECT_EQ(r.error().kind(), TonvelError::Kind::Decoding) << c.what;
    EXPECT_NE(r.error().description().find(c.complaint), std::string::npos) << c.what << ": " << r.error().description();
  }
  // A null hover is a valid answer: the call succeeds but holds no hover.
  auto absent = hover("null");
  ASSERT_TRUE(absent);
}

TEST(CompilerSessionQueries, AnswerFromTheLibraryAndNeverFail) {
  CompilerSession session;
  const std::string source = "import lib\nlet a = tone\n";
  // The overlay supplies the text of lib.tonvel to the session. Offset 20 in source is the o of
  // tone on the second line, and its definition is bytes 6..10 of the overlay, which is the name
  // in const tone = 3.
  session.set_overlay("lib.tonvel", "const tone = 3\n");
  auto definition = session.definition(source, 20).get();
  ASSERT_TRUE(definition);
  EXPECT_EQ(*definition, (SourceLocation{"lib.tonvel", 6, 10}));

  const std::string song =
      "composition \"song\" {\n    instrument lead: SynthLead {\n        play C4 duration 1/4\n    }\n}\n";
  auto symbols = session.symbols(song).get();
  ASSERT_EQ(symbols.size(), 1U);
  EXPECT_EQ(symbols[0].kind, "composition");
  EXPECT_FALSE(session.completions(song, 30).get().empty());
  // Offsets outside the 32-bit range are clamped, not wrapped.
  EXPECT_FALSE(session.hover(song, -5).get());
  // Offsets of -5 and 2^40 lie outside the 32-bit range, and both queries come back empty rather
  // than failing.
  EXPECT_TRUE(session.references("", 1LL << 40).get().empty());
  // A signature query at offset 0 of the song yields no signature, and the call still succeeds.
  EXPECT_FALSE(session.signature(song, 0).get());
}

}  // namespace
}  // namespace tonvel_bridge
