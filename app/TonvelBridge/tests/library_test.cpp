/*
 * Exercises the Tonvel library through its wrappers: the ABI and version checks, formatting,
 * syntax highlighting, MIDI import and the registry. Most tests call TonvelLibrary directly. They
 * then feed either its real answers or hand-written JSON through answer_of and ffi::decode or the
 * library_protocol helpers, so the decoding rules are checked apart from the library itself.
 * Failures are expected as TonvelError values whose kind tells library messages, ABI mismatches
 * and decoding faults apart.
 */
#include <gtest/gtest.h>

#include <set>
#include <string>
#include <thread>
#include <vector>

#include "answers.hpp"
#include "library_protocol.hpp"
#include "tonvel_testing/temp_dir.hpp"
#include "tonvel_bridge/compiler_session.hpp"
#include "tonvel_bridge/decode.hpp"
#include "tonvel_bridge/library.hpp"

namespace tonvel_bridge {
namespace {

using testing::answer_of;

TEST(Library, InterfaceNumberAndVersion) {
  EXPECT_TRUE(TonvelLibrary::check_abi());
  EXPECT_TRUE(library_protocol::check_abi(1));
  // Passing 2 stands for a library built with another ABI: the result is an AbiMismatch error
  // whose text names both the library's number and the expected 1.
  auto other = library_protocol::check_abi(2);
  ASSERT_FALSE(other);
  EXPECT_EQ(other.error().kind(), TonvelError::Kind::AbiMismatch);
  EXPECT_EQ(other.error().description(), "The Tonvel library has ABI 2; this app expects 1.");

  auto version = TonvelLibrary::version();
  ASSERT_TRUE(version) << version.error().description();
  EXPECT_EQ(*version, (TonvelVersion{"0.1.0", "0.1", 1, "release"}));
  // json_text writes the version as compact JSON with the fields in the order shown, which is
  // exactly what this literal compares against.
  EXPECT_EQ(json_text(*version), R"({"version":"0.1.0","language_version":"0.1","ir_version":1,"build":"release"})");
}

TEST(Library, Format) {
  // The run of spaces after the keyword collapses to one; well-formed source gives ok with no
  // diagnostics.
  auto good = TonvelLibrary::format("composition   \"a\" {\n}\n");
  ASSERT_TRUE(good) << good.error().description();
  EXPECT_TRUE(good->ok);
  EXPECT_TRUE(good->diagnostics.empty());
  EXPECT_EQ(good->text, "composition \"a\" {\n}\n");

  // An unclosed block: the call itself still succeeds, but reports ok false, hands the input back
  // unchanged and carries at least one Error diagnostic.
  const std::string broken = "composition \"a\" {\n  play (\n";
  auto bad = TonvelLibrary::format(broken);
  ASSERT_TRUE(bad) << bad.error().description();
  EXPECT_FALSE(bad->ok);
  EXPECT_EQ(bad->text, broken);
  ASSERT_FALSE(bad->diagnostics.empty());
  EXPECT_EQ(bad->diagnostics[0].severity, DiagnosticSeverity::Error);

  // Written back and read again, the result is the same value.
  auto again = ffi::decode<read_format_result>(answer_of(json_text(*bad)));
  ASSERT_TRUE(again) << again.error().description();
  EXPECT_EQ(*again, *bad);
}

TEST(Library, HighlightsByteRanges) {
  EXPECT_TRUE(TonvelLibrary::highlight("").empty());
  // "é" takes two bytes: the number after it starts at byte 10.
  const std::vector<SyntaxToken> tokens = TonvelLibrary::highlight("// é\nconst x = 12\n");
  ASSERT_FALSE(tokens.empty());
  // The comment token is "//", a space and the two bytes of é, so it spans bytes 0 to 4 with
  // length 5; the line break is not part of it.
  EXPECT_EQ(tokens.front(), (SyntaxToken{0, 5, SyntaxClass::Comment}));
  // Counting bytes: the line break is byte 5, const takes 6 to 10, x is 12, = is 14, so 12 starts
  // at byte 16 with length 2.
  EXPECT_EQ(tokens.back(), (SyntaxToken{16, 2, SyntaxClass::Number}));
  // Tokens come sorted and never overlap: each starts at or after the end of the one before.
  for (std::size_t i = 1; i < tokens.size(); ++i) {
    EXPECT_GE(tokens[i].start, tokens[i - 1].start + tokens[i - 1].length);
  }
}

TEST(Library, HighlightsLongTextsWithASecondCall) {
  std::string source;
  // 1250 lines of twelve bytes and four tokens make 5000 tokens, more than the first buffer can
  // hold.
  for (int i = 0; i < 1250; ++i) source += "const a = 1\n";  // four tokens a line
  std::vector<std::size_t> capacities;
  const std::vector<SyntaxToken> tokens =
      library_protocol::highlight_tokens([&](std::uint32_t* triples, std::size_t capacity) {
        capacities.push_back(capacity);
        return tonvel_highlight(source.c_str(), triples, capacity);
      });
  // highlight_tokens first offers room for 4096 tokens; the library answers with the full count,
  // 5000, so a second call is made with exactly that capacity.
  EXPECT_EQ(capacities, (std::vector<std::size_t>{4096, 5000}));
  ASSERT_EQ(tokens.size(), 5000U);
  // Each line is 12 bytes and the 1 sits at offset 10, so the last number starts at 12*1249+10 =
  // 14998.
  EXPECT_EQ(tokens[4999], (SyntaxToken{12 * 1249 + 10, 1, SyntaxClass::Number}));
  // The public wrapper must give the same tokens as the protocol driven by hand.
  EXPECT_EQ(TonvelLibrary::highlight(source), tokens);
}

TEST(Library, HighlightProtocolTakesTheSmallerCountAndUnknownClasses) {
  // First call: 5000 tokens; second: only 4500 of them are left.
  int calls = 0;
  const std::vector<SyntaxToken> tokens =
      library_protocol::highlight_tokens([&](std::uint32_t* triples, std::size_t capacity) -> std::size_t {
        ++calls;
        // The first call claims 5000, so a second call is made with room for 5000; that call
        // reports only 4500, and the result keeps the smaller count.
        const std::size_t n = calls == 1 ? 5000 : 4500;
        const std::uint32_t classes[] = {14, 13, 4294967295U, 2};
        // Only min(n, capacity) triples are written, so the first call's 4096-slot buffer is not
        // overrun.
        for (std::size_t i = 0; i < std::min(n, capacity); ++i) {
          triples[3 * i] = static_cast<std::uint32_t>(i * 2);
          triples[3 * i + 1] = 1;
          triples[3 * i + 2] = classes[i % 4];
        }
        return n;
      });
  EXPECT_EQ(calls, 2);
  ASSERT_EQ(tokens.size(), 4500U);
  // Raw class 14 and the largest 32-bit value are not known, and both come out as Identifier; 13
  // maps to Error.
  EXPECT_EQ(tokens[0].kind, SyntaxClass::Identifier);
  EXPECT_EQ(tokens[1].kind, SyntaxClass::Error);
  EXPECT_EQ(tokens[2].kind, SyntaxClass::Identifier);
  // The fourth triple has start 3*2 = 6, length 1 and raw class 2, which reads as Number.
  EXPECT_EQ(tokens[3], (SyntaxToken{6, 1, SyntaxClass::Number}));
  EXPECT_EQ(syntax_class_from_raw(12), SyntaxClass::Instrument);
  // 14 is not a known class, so the raw conversion gives an empty result instead of a class.
  EXPECT_FALSE(syntax_class_from_raw(14));
}

TEST(Library, ImportsAMidiFileTheSessionExported) {
  tonvel_testing::TempDir folder;
  CompilerSession session;
  const std::string song =
      "composition \"song\" {\n    instrument lead: SynthLead {\n        play C4 duration 1/4\n"
      "        play E4 duration 1/4\n    }\n}\n";
  // Compiles a two-note song and exports it as MIDI, so the import reads a file written by the
  // same library.
  ASSERT_TRUE(session.compile("main.tonvel", song).get().value().ok);
  ASSERT_TRUE(session.export_file("midi", (folder / "song.mid").string(), false).get().value().ok);

  // The instrument name passed in must appear in the imported source, and that source must compile
  // again on the same session.
  auto source = TonvelLibrary::import_midi((folder / "song.mid").string(), "Violin");
  ASSERT_TRUE(source) << source.error().description();
  EXPECT_NE(source->find("Violin"), std::string::npos);
  auto recompiled = session.compile("imported.tonvel", *source).get();
  ASSERT_TRUE(recompiled);
  EXPECT_TRUE(recompiled->ok);

  auto missing = TonvelLibrary::import_midi((folder / "none.mid").string(), "Violin");
  ASSERT_FALSE(missing);
  EXPECT_EQ(missing.error().kind(), TonvelError::Kind::Library);
  // A missing file is a Library error; rfind at position 0 tests only that the description begins
  // with the fixed prefix.
  EXPECT_EQ(missing.error().description().rfind("cannot read the file: ", 0), 0U) << missing.error().description();
}

TEST(Library, ImportAnswers) {
  struct Case {
    const char* answer;
    std::optional<std::string> source;
    TonvelError::Kind kind;
    const char* text;
  };
  using K = TonvelError::Kind;
  // An ok answer with a source succeeds, even when the source is empty. An ok false answer uses
  // the library's error text. An ok answer without a usable source, or a false one without error
  // text, falls back to a fixed message. A missing or mistyped ok field is a Decoding error.
  const Case cases[] = {
      {R"({"ok":true,"source":"composition \"x\" {}"})", "composition \"x\" {}", K::Library, ""},
      {R"({"ok":true,"source":""})", "", K::Library, ""},
      {R"({"ok":false,"error":"bad header"})", std::nullopt, K::Library, "bad header"},
      {R"({"ok":true})", std::nullopt, K::Library, "The MIDI file could not be imported."},
      {R"({"ok":true,"source":null})", std::nullopt, K::Library, "The MIDI file could not be imported."},
      {R"({"ok":false})", std::nullopt, K::Library, "The MIDI file could not be imported."},
      {R"({"source":"x"})", std::nullopt, K::Decoding, "missing field `ok`"},
      {R"({"ok":1,"source":"x"})", std::nullopt, K::Decoding, "invalid type"},
  };
  for (const Case& c : cases) {
    auto r = library_protocol::imported_source(answer_of(c.answer));
    if (c.source) {
      ASSERT_TRUE(r) << c.answer;
      EXPECT_EQ(*r, *c.source);
      continue;
    }
    ASSERT_FALSE(r) << c.answer;
    EXPECT_EQ(r.error().kind(), c.kind) << c.answer;
    // Only checks that the expected text appears somewhere within the description, not that it
    // matches in full.
    EXPECT_NE(r.error().description().find(c.text), std::string::npos) << c.answer << ": "
                                                                        << r.error().description();
  }
}

TEST(LibraryRecords, MalformedAnswersAreRefused) {
  struct Case {
    bool version;
    const char* answer;
    const char* complaint;
  };
  // Each case breaks one field of a version or format answer, by leaving it out, giving it the
  // wrong type or making it null; every one must be a Decoding error naming the fault.
  const Case cases[] = {
      {true, R"({"version":"0.1.0","language_version":"0.1","build":"release"})", "missing field `ir_version`"},
      {true, R"({"version":"0.1.0","language_version":"0.1","ir_version":"1","build":"release"})", "invalid type"},
      {true, R"({"version":null,"language_version":"0.1","ir_version":1,"build":"release"})", "invalid type: null"},
      {false, R"({"ok":true,"text":"x"})", "missing field `diagnostics`"},
      {false, R"({"ok":"yes","text":"x","diagnostics":[]})", "invalid type"},
      {false, R"({"ok":false,"text":"x","diagnostics":[{"code":"E1"}]})", "missing field"},
  };
  for (const Case& c : cases) {
    std::optional<TonvelError> error;
    if (c.version) {
      if (auto r = ffi::decode<read_version>(answer_of(c.answer)); !r) error = r.error();
    } else {
      if (auto r = ffi::decode<read_format_result>(answer_of(c.answer)); !r) error = r.error();
    }
    ASSERT_TRUE(error) << c.answer;
    EXPECT_EQ(error->kind(), TonvelError::Kind::Decoding);
    EXPECT_NE(error->description().find(c.complaint), std::string::npos) << c.answer << ": " << error->description();
  }
  // The library's error document is its message.
  auto failed = ffi::decode<read_format_result>(answer_of(R"({"error":"null pointer or invalid UTF-8"})"));
  ASSERT_FALSE(failed);
  EXPECT_EQ(failed.error(), TonvelError::library("null pointer or invalid UTF-8"));
}

TEST(Library, RegistryIsReadOnceAndMatchesTheRawDocument) {
  // Four threads read the registry at once; all must get the same address, so a single object is
  // built and shared.
  std::vector<const TonvelRegistry*> seen(4);
  std::vector<std::thread> readers;
  for (std::size_t i = 0; i < seen.size(); ++i) {
    readers.emplace_back([&seen, i] { seen[i] = &TonvelLibrary::registry(); });
  }
  for (std::thread& t : readers) t.join();
  EXPECT_EQ(std::set<const TonvelRegistry*>(seen.begin(), seen.end()).size(), 1U);

  const TonvelRegistry& registry = TonvelLibrary::registry();
  EXPECT_FALSE(registry.engines.empty());
  EXPECT_FALSE(registry.effects.empty());
  EXPECT_FALSE(registry.patch_nodes.empty());
  // registry_json gives the raw document; decoding it again must give lists equal to those in the
  // shared registry.
  const std::string raw = TonvelLibrary::registry_json();
  EXPECT_NE(raw.find("\"patch_nodes\""), std::string::npos);
  auto decoded = ffi::decode<read_registry>(answer_of(raw));
  ASSERT_TRUE(decoded) << decoded.error().description();
  EXPECT_EQ(decoded->engines, registry.engines);
  EXPECT_EQ(decoded->effects, registry.effects);
  EXPECT_EQ(decoded->patch_nodes, registry.patch_nodes);
}

}  // namespace
}  // namespace tonvel_bridge
