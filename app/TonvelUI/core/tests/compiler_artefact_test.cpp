#include "tonvel_ui/core/compiler_artefact.hpp"

#include <gtest/gtest.h>

#include "tonvel_ui/core/file_names.hpp"

namespace tonvel_ui::core {
namespace {

TEST(CompilerArtefact, PagesByStoredIdentifier) {
  for (const auto& r : kCompilerArtefacts) {
    EXPECT_EQ(artefact_from_raw(r.raw), r.artefact);
    EXPECT_EQ(&row(r.artefact), &r);
  }
  for (const char* other : {"", "Pipeline", "AST", "Graph", "dsp", "tempo "}) EXPECT_EQ(artefact_from_raw(other), std::nullopt);
  // The Graph page exports what the DSP IR page does; pipeline and tempo
  // export nothing.
  EXPECT_EQ(row(CompilerArtefact::diagram).export_kind, row(CompilerArtefact::graph).export_kind);
  EXPECT_TRUE(row(CompilerArtefact::pipeline).export_kind.empty());
  EXPECT_TRUE(row(CompilerArtefact::tempo).export_kind.empty());
}

TEST(CompilerArtefact, AnswersThatHoldNoArtefact) {
  for (const char* none : {"null", R"({"error": "there is no compiled program"})", R"( {"error":"x", "at": 3} )"}) {
    EXPECT_FALSE(take_artefact(none)) << none;
  }
  // Anything else is an artefact: an "error" that is no string, or not at
  // the top, or text that merely starts like an error document.
  for (const char* json : {R"({"error": 5})", R"({"items": [{"error": "x"}]})", R"([{"error": "x"}])", " null",
                           "{\"error\" : \"x\"} trailing"}) {
    EXPECT_TRUE(take_artefact(json)) << json;
  }
  const auto tree = take_artefact(R"({"items": []})");
  ASSERT_TRUE(tree);
  EXPECT_EQ(tree->text, R"({"items": []})");
  ASSERT_TRUE(tree->tree);
  EXPECT_EQ(tree->tree->byte_count(), 13);
  // Text that is not JSON (the empty answer too) is kept without a tree.
  for (const char* text : {"", "{\"error\" : \"x\"} trailing", "plain words"}) {
    const auto kept = take_artefact(text);
    ASSERT_TRUE(kept) << text;
    EXPECT_EQ(kept->text, text);
    EXPECT_FALSE(kept->tree) << text;
  }
  EXPECT_TRUE(take_artefact(" null")->tree);
}

TEST(CompilerArtefact, SuggestedNames) {
  EXPECT_EQ(artefact_file_name("Nocturne", "program"), "Nocturne.program.json");
  EXPECT_EQ(artefact_file_name("a/b", "graph"), "a-b.graph.json");
  EXPECT_EQ(artefact_file_name("../up", "ast"), "-.-up.ast.json");
  EXPECT_EQ(artefact_file_name(".hidden", "ast"), "-hidden.ast.json");
  EXPECT_EQ(artefact_file_name("", "ast"), "-ast.json");
  EXPECT_EQ(artefact_file_name(std::string("a\0b", 3), "ast"), "a-b.ast.json");
  EXPECT_EQ(suggested_file_name("a/b", "flac"), "a-b.flac");
  EXPECT_EQ(suggested_file_name(".x", "pdf"), "-x.pdf");
  EXPECT_EQ(suggested_file_name("Étude", "wav"), "Étude.wav");
}

}  // namespace
}  // namespace tonvel_ui::core
