// The annotated corpus: every `.tonvel` file under fixtures/corpus carries
// the diagnostics the compiler must give for it, as comments:
//
//   let x = 1 +          // expect: P1002 expected an expression, found `}`
//   // expect: L0003 unterminated string
//   let s = "open
//
// An expectation written after code belongs to its own line; one on a line
// of its own belongs to the next line that is not an expectation (for lines
// whose own comment would not be read, such as an unterminated string).
// The file is compiled whole, through the compiler, and its diagnostics must
// be exactly the expected ones, in order; the files are grouped by the stage
// whose errors they show (lexer, parser, analysis).

#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

#include "tonvel_compiler/compiler.hpp"
#include "tonvel_ir/diag/line_index.hpp"
#include "tonvel_testing/diagnostics.hpp"
#include "tonvel_testing/memory_loader.hpp"
#include "tonvel_testing/temp_dir.hpp"

namespace tonvel_compiler {
namespace {

namespace fs = std::filesystem;

constexpr std::string_view kExpectMark = "// expect: ";

// "line N: CODE message", the form expectations and results are compared in.
using Annotated = std::vector<std::string>;

Annotated expectations_of(std::string_view source) {
  Annotated expected;
  std::vector<std::string> waiting;  // expectations on lines of their own
  std::uint32_t line = 0;
  while (!source.empty()) {
    ++line;
    const std::size_t end = std::min(source.find('\n'), source.size());
    const std::string_view text = source.substr(0, end);
    source.remove_prefix(std::min(end + 1, source.size()));
    const std::size_t mark = text.find(kExpectMark);
    if (mark == std::string_view::npos) {
      for (const std::string& w : waiting) expected.push_back("line " + std::to_string(line) + ": " + w);
      waiting.clear();
      continue;
    }
    const std::string what(text.substr(mark + kExpectMark.size()));
    const bool own_line = text.find_first_not_of(" \t") == mark;
    if (own_line) {
      waiting.push_back(what);
    } else {
      for (const std::string& w : waiting) expected.push_back("line " + std::to_string(line) + ": " + w);
      waiting.clear();
      expected.push_back("line " + std::to_string(line) + ": " + what);
    }
  }
  for (const std::string& w : waiting) expected.push_back("line " + std::to_string(line + 1) + ": " + w);
  return expected;
}

Annotated corpus_diagnostics(const std::string& source) {
  Compiler compiler;
  tonvel_testing::MemoryLoader loader;
  const CompileOutput out = compiler.compile("main.tonvel", source, loader, {});
  const tonvel_ir::diag::LineIndex lines(source);
  Annotated got;
  for (const tonvel_ir::diag::Diagnostic& d : *out.diagnostics) {
    const std::string where = d.span.file == 0 ? "line " + std::to_string(lines.line_col(source, d.span.start).first)
                                               : "file " + std::to_string(d.span.file);
    got.push_back(where + ": " + tonvel_testing::code_and_message(d));
  }
  return got;
}

std::vector<fs::path> corpus_files() {
  std::vector<fs::path> files;
  for (const auto& entry : fs::recursive_directory_iterator(TONVEL_FIXTURES "/corpus")) {
    if (entry.is_regular_file() && entry.path().extension() == ".tonvel") files.push_back(entry.path());
  }
  std::sort(files.begin(), files.end());
  return files;
}

class Corpus : public ::testing::TestWithParam<fs::path> {};

TEST_P(Corpus, GivesExactlyTheAnnotatedDiagnostics) {
  const std::string source = tonvel_testing::read_file(GetParam());
  const Annotated expected = expectations_of(source);
  const Annotated got = corpus_diagnostics(source);
  EXPECT_EQ(got, expected) << GetParam().string() << "\nactual, as annotations:\n" << [&] {
    std::string text;
    for (const std::string& g : got) text += "  " + g.substr(0, g.find(':')) + "  // expect: " + g.substr(g.find(':') + 2) + "\n";
    return text;
  }();
}

TEST(CorpusRunner, CoversEveryStage) {
  std::vector<std::string> stages;
  for (const fs::path& file : corpus_files()) stages.push_back(file.parent_path().filename().string());
  for (const char* stage : {"lexer", "parser", "analysis"}) {
    EXPECT_GE(std::count(stages.begin(), stages.end(), stage), 5) << stage;
  }
}

TEST(CorpusRunner, ReadsExpectationsOnTheirLineOrTheNext) {
  EXPECT_EQ(expectations_of("let a = 1 // expect: A1 one\n"
                            "// expect: B2 two\n"
                            "// expect: C3 three\n"
                            "let b = \"\n"
                            "// plain comment\n"),
            (Annotated{"line 1: A1 one", "line 4: B2 two", "line 4: C3 three"}));
}

std::string corpus_case_name(const ::testing::TestParamInfo<fs::path>& info) {
  std::string name = info.param.parent_path().filename().string() + "_" + info.param.stem().string();
  for (char& c : name) {
    if (!std::isalnum(static_cast<unsigned char>(c))) c = '_';
  }
  return name;
}

INSTANTIATE_TEST_SUITE_P(Files, Corpus, ::testing::ValuesIn(corpus_files()), corpus_case_name);

}  // namespace
}  // namespace tonvel_compiler
