// The compile session: output cache, parse cache and the statistics.

#include "tonvel_compiler/compiler.hpp"

#include <gtest/gtest.h>

#include <functional>
#include <map>

#include "tonvel_base/hash.hpp"
#include "tonvel_testing/memory_loader.hpp"

namespace tonvel_compiler {

// The caches of a session, for the tests only.
struct CompilerTestSeam {
  // Reaches the session's private output list and parse-cache map, so tests can inspect and seed
  // them.
  static std::list<CachedOutput>& outputs(Compiler& c) { return c.outputs_; }
  static std::unordered_map<std::uint64_t, ParseEntry>& parse_cache(Compiler& c) {
    return c.parse_cache_.entries_;
  }
};

namespace {

auto& outputs(Compiler& c) { return CompilerTestSeam::outputs(c); }
auto& parse_cache(Compiler& c) { return CompilerTestSeam::parse_cache(c); }

using tonvel_testing::MemoryLoader;

// Imports `util` and declares one composition with one instrument that plays one note.
const std::string kMain =
    "import util\ncomposition \"t\" {\ninstrument lead: synth {\nplay C4\n}\n}\n";

struct Session {
  Compiler compiler;
  MemoryLoader loader;
  Session() { loader.modules["util"] = "const level = 1\n"; }
  CompileOutput compile(const std::string& text = kMain, const CompileOptions& options = {}) {
    return compiler.compile("main.tonvel", text, loader, options);
  }
};

TEST(Compiler, FirstCompileBuildsProgramAndGraph) {
  Session s;
  CompileOutput out = s.compile();
  ASSERT_NE(out.program, nullptr) << (out.diagnostics->empty() ? "" : out.diagnostics->front().message);
  ASSERT_NE(out.graph, nullptr);
  EXPECT_FALSE(out.cache_hit);
  // Entry first, then the standard modules, which are marked is_std, and the imported module last.
  EXPECT_EQ(out.files, 5u);  // entry, three standard modules, util
  EXPECT_EQ(out.cached_files, 0u);
  ASSERT_EQ(out.sources.entries.size(), 5u);
  EXPECT_EQ(out.sources.entries[0].path, "main.tonvel");
  EXPECT_EQ(*out.sources.entries[0].text, kMain);
  EXPECT_FALSE(out.sources.entries[0].is_std);
  EXPECT_TRUE(out.sources.entries[1].is_std);
  EXPECT_EQ(out.events, 1u);
  EXPECT_EQ(out.tracks, 1u);
  EXPECT_EQ(out.nodes, out.graph->nodes.size());
  // The memory estimate must exceed 32768 bytes for each graph node.
  EXPECT_GT(out.estimated_memory_bytes, 32768u * out.nodes);
  EXPECT_TRUE(out.has_composition);
  EXPECT_EQ(out.graph->sample_rate, out.program->master.sample_rate);
}

TEST(Compiler, UnchangedCompileComesFromTheOutputCache) {
  Session s;
  CompileOutput first = s.compile();
  CompileOutput second = s.compile();
  // A hit skips every stage, so all timings are zero. It returns the very same shared program,
  // graph and diagnostics.
  EXPECT_TRUE(second.cache_hit);
  EXPECT_EQ(second.lex_us, 0.0);
  EXPECT_EQ(second.parse_us, 0.0);
  EXPECT_EQ(second.sema_us, 0.0);
  EXPECT_EQ(second.graph_us, 0.0);
  EXPECT_EQ(second.cached_files, second.files);
  EXPECT_EQ(second.program, first.program);
  EXPECT_EQ(second.graph, first.graph);
  EXPECT_EQ(second.diagnostics, first.diagnostics);
  EXPECT_EQ(outputs(s.compiler).size(), 1u);
}

TEST(Compiler, ChangedOptionsMissTheOutputCacheButNotTheParseCache) {
  const auto variants = std::vector<std::function<void(CompileOptions&)>>{
      [](CompileOptions& o) { o.sample_rate = 44100; },
      [](CompileOptions& o) { o.limits.max_tracks = 17; },
      [](CompileOptions& o) { o.limits.max_steps = 99999; },
      [](CompileOptions& o) { o.limits.max_text_len = 1000; },
      [](CompileOptions& o) { o.composition = "t"; },
      [](CompileOptions& o) { o.apply_mute_solo = true; },
  };
  // A fresh session for each variant. The changed options miss the output cache, yet every file
  // comes from the parse cache and nothing is lexed again.
  for (std::size_t i = 0; i < variants.size(); ++i) {
    SCOPED_TRACE(i);
    Session s;
    s.compile();
    CompileOptions changed;
    variants[i](changed);
    CompileOutput out = s.compile(kMain, changed);
    EXPECT_FALSE(out.cache_hit);
    EXPECT_EQ(out.cached_files, out.files);
    EXPECT_EQ(out.lex_us, 0.0);
  }
  Session s;
  CompileOptions rate;
  rate.sample_rate = 44100;
  ASSERT_NE(s.compile(kMain, rate).graph, nullptr);
  // The second compile with the same rate comes from the output cache and still carries 44100 as
  // its sample rate.
  EXPECT_EQ(s.compile(kMain, rate).graph->sample_rate, 44100u);
}

TEST(Compiler, EditingAnImportedModuleReparsesOnlyIt) {
  Session s;
  s.compile();
  s.loader.modules["util"] = "const level = 2\n";
  CompileOutput out = s.compile();
  EXPECT_FALSE(out.cache_hit);
  // Only `util` is parsed again: every file except one comes from the parse cache, and its new
  // text shows up as the last source.
  EXPECT_EQ(out.cached_files, out.files - 1);
  EXPECT_EQ(*out.sources.entries.back().text, "const level = 2\n");
}

TEST(Compiler, OutputCacheEvictsTheLeastRecentlyUsed) {
  Session s;
  auto at_rate = [](std::uint32_t rate) {
    CompileOptions o;
    o.sample_rate = rate;
    return o;
  };
  // The output cache holds eight outputs, from oldest to newest. A hit moves an entry to the back,
  // and a miss when the cache is full evicts the front. That is why rate 9 pushes out rate 2 and
  // not rate 1.
  for (std::uint32_t r = 1; r <= 8; ++r) s.compile(kMain, at_rate(8000 * r));
  auto rates = [&] {
    std::vector<std::uint32_t> out;
    for (const auto& c : outputs(s.compiler)) out.push_back(*c.options.sample_rate / 8000);
    return out;
  };
  EXPECT_EQ(rates(), (std::vector<std::uint32_t>{1, 2, 3, 4, 5, 6, 7, 8}));
  EXPECT_TRUE(s.compile(kMain, at_rate(8000)).cache_hit);  // the oldest becomes the newest
  EXPECT_EQ(rates(), (std::vector<std::uint32_t>{2, 3, 4, 5, 6, 7, 8, 1}));
  EXPECT_FALSE(s.compile(kMain, at_rate(8000 * 9)).cache_hit);
  EXPECT_EQ(rates(), (std::vector<std::uint32_t>{3, 4, 5, 6, 7, 8, 1, 9}));

  Session one;
  // A capacity of 0 keeps one output, as a capacity of 1 would.
  one.compiler = Compiler(0);  // acts as 1
  one.compile(kMain, at_rate(8000 * 9));
  one.compile(kMain, at_rate(8000 * 10));
  ASSERT_EQ(outputs(one.compiler).size(), 1u);
  EXPECT_EQ(*outputs(one.compiler).front().options.sample_rate, 8000u * 10);
}

TEST(Compiler, ParseCacheIsTrimmedPast256Entries) {
  Session s;
  // Entries of files no compile of this session loads.
  auto fill_to = [](Compiler& c, std::size_t n) {
    // Filler keys counting up from 1, with the path "unused" and no text, stand for files that no
    // compile of this session loads.
    for (std::uint64_t k = 1; parse_cache(c).size() < n; ++k) {
      parse_cache(c).emplace(k, ParseEntry{"unused", nullptr, 99, nullptr});
    }
  };
  s.compile();
  fill_to(s.compiler, 256);
  // The new entry text adds the 257th entry. Going past 256 trims the cache down to the five files
  // of this compile.
  s.compile("const other = 1\n" + kMain);  // a new entry text: 257 entries
  EXPECT_EQ(parse_cache(s.compiler).size(), 5u);

  Session t;
  t.compile();
  fill_to(t.compiler, 256);
  // Every file hits, so nothing is added. The count stays at 256, and trimming happens only above
  // that limit.
  t.compile();  // every file hits: still 256 entries, nothing trimmed
  EXPECT_EQ(parse_cache(t.compiler).size(), 256u);
}

TEST(Compiler, ParseCacheEntryUnderTheSameKeyButOtherTextIsReplaced) {
  Session s;
  // Builds the key the parse cache uses for the entry file, from its path, "0" and its text, and
  // seeds that key with a different text.
  const std::uint64_t key = tonvel_base::hash_of({"main.tonvel", "0", kMain});
  parse_cache(s.compiler).emplace(
      key, ParseEntry{"main.tonvel", std::make_shared<const std::string>("other"), 0, nullptr});
  CompileOutput out = s.compile();
  // The seeded entry is not used because its text differs. The file is parsed again, and its entry
  // is replaced with the real text and parse.
  EXPECT_EQ(out.cached_files, 0u);
  ASSERT_NE(out.program, nullptr);
  EXPECT_EQ(*parse_cache(s.compiler).at(key).text, kMain);
  EXPECT_NE(parse_cache(s.compiler).at(key).parsed, nullptr);
}

TEST(Compiler, ErrorsWithholdProgramAndGraph) {
  Session s;
  // An unresolved note name is an error. The output then carries no program and no graph, and
  // every statistic stays at zero.
  CompileOutput out = s.compile("composition \"t\" {\ninstrument lead: synth {\nplay nowhere\n}\n}\n");
  ASSERT_TRUE(tonvel_ir::diag::has_errors(*out.diagnostics));
  EXPECT_EQ(out.program, nullptr);
  EXPECT_EQ(out.graph, nullptr);
  EXPECT_EQ(out.events, 0u);
  EXPECT_EQ(out.tracks, 0u);
  EXPECT_EQ(out.max_polyphony, 0u);
  EXPECT_EQ(out.nodes, 0u);
  EXPECT_EQ(out.estimated_memory_bytes, 0u);
}

TEST(Compiler, AstJsonOfTheEntryFile) {
  Session s;
  // The AST is turned into JSON even for unterminated input. An output with no parse gives the
  // text `null`.
  CompileOutput out = s.compile("composition \"t\" {\n");  // unterminated
  std::string json = out.ast_json();
  ASSERT_GT(json.size(), 4u);
  EXPECT_EQ(json.substr(0, 4), "{\n  ");
  EXPECT_EQ(CompileOutput{}.ast_json(), "null");
}

}  // namespace
}  // namespace tonvel_compiler
