// The manual as it ships, checked against the real compiler: the manifest
// keeps every chapter, every chapter opens with room under the size bound,
// links and anchors lead somewhere, the chapters use the reader's dialect
// only, every tagged example behaves as its tag promises (and every
// playable one renders) through the examples runner with the
// output disabled, the reference chapters say what the registry says, every
// diagnostic code of the compiler is explained with an example, every
// reserved word is shown in an example, and the language description given
// to the assistant is complete. Failures name the file, the line and the
// block.

#include <QTest>
#include <algorithm>
#include <filesystem>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <regex>
#include <set>
#include <string>
#include <vector>

#include "manual_reference.hpp"
#include "tonvel_design/testing/qt_test_registry.hpp"
#include "tonvel_bridge/audio_backend.hpp"
#include "tonvel_bridge/library.hpp"
#include "tonvel_bridge/sound_output.hpp"
#include "tonvel_lexer/lexer.hpp"
#include "tonvel_testing/golden.hpp"
#include "tonvel_testing/temp_dir.hpp"
#include "tonvel_ui/core/assistant/language_knowledge.hpp"
#include "tonvel_ui/core/manual/doc_code_tag.hpp"
#include "tonvel_ui/core/manual/manual.hpp"
#include "tonvel_ui/core/manual/manual_text.hpp"
#include "tonvel_ui/core/manual/markdown.hpp"
#include "tonvel_ui/models/audio_service.hpp"
#include "tonvel_ui/models/bridge_audio_host.hpp"
#include "tonvel_ui/models/manual/doc_runner.hpp"
#include "tonvel_ui/models/settings_store.hpp"
#include "tonvel_ui/testing/fake_window_services.hpp"
#include "tonvel_ui/models/thread_pool_executor.hpp"
#include "tonvel_ui/testing/manual_scheduler.hpp"

using namespace tonvel_ui::models;
using tonvel_ui::core::DocCodeTag;
using tonvel_ui::core::Manual;
using tonvel_ui::core::ManualChapter;
using tonvel_ui::core::MarkdownBlock;
using tonvel_ui::core::MarkdownInline;
using tonvel_ui::core::MarkdownRuns;
namespace markdown = tonvel_ui::core::markdown;
namespace fs = std::filesystem;

// The checks' helpers, in a namespace of their own: the test binary is
// compiled a few files at a time as one unit.
namespace manual_checks {

const fs::path kContentRoot = TONVEL_SOURCE_ROOT;

// Codes no example can show, with the reason. Each is still explained, with
// a listing of its message, in the diagnostics chapter.
const std::map<std::string, std::string> kCodesWithoutExample = {
    // Limits that only a very large input reaches.
    {"L0007", "a source of more than 4 MiB"},
    {"P1004", "97 nested brackets on one line"},
    {"I7003", "seventeen modules importing one another"},
    {"Q6001", "a million notes, seconds of compiling"},
    {"Q6002", "ten million evaluation steps, seconds of compiling"},
    {"Q6006", "257 tracks"},
    {"Q6007", "a patch graph of 4097 nodes"},
    // Not reachable from one example of the manual.
    {"I7002", "two modules importing each other, neither of which compiles alone"},
    {"S2010", "a composition title asked for by the caller, which examples never do"},
    {"X0002", "a damaged studio file, not source"},
    {"G5000", "an internal failure of the mixing graph after a clean compile"},
    {"G5010", "routing to a missing bus, which is reported as an unknown name first"},
    {"G5099", "an internal failure of the mixing graph"},
};

struct ManualDocument {
  fs::path file;  // relative to the content root, for messages
  std::string text;
};

std::string read_text(const fs::path& path) { return tonvel_testing::read_file(path); }

std::vector<std::string> split_lines(std::string_view text) {
  std::vector<std::string> lines;
  std::size_t start = 0;
  while (start <= text.size()) {
    const std::size_t end = text.find('\n', start);
    lines.emplace_back(text.substr(start, (end == std::string_view::npos ? text.size() : end) - start));
    if (end == std::string_view::npos) break;
    start = end + 1;
  }
  return lines;
}

// The 1-based line of every fenced block's opening fence, in order, found by
// the reader's own rules: comments hide lines, a fence runs to a line of
// exactly three backticks.
std::vector<int> fence_lines(std::string_view text) {
  const std::vector<std::string> lines = split_lines(text);
  std::vector<int> fences;
  for (std::size_t i = 0; i < lines.size(); ++i) {
    if (lines[i].starts_with("<!--")) {
      while (i < lines.size() && lines[i].find("-->") == std::string::npos) ++i;
    } else if (lines[i].starts_with("```")) {
      fences.push_back(static_cast<int>(i) + 1);
      ++i;
      while (i < lines.size() && tonvel_ui::core::trim_whitespace(lines[i]) != "```") ++i;
    }
  }
  return fences;
}

// The first line holding `needle`, or 0.
int line_of(std::string_view text, std::string_view needle) {
  const std::vector<std::string> lines = split_lines(text);
  for (std::size_t i = 0; i < lines.size(); ++i) {
    if (lines[i].find(needle) != std::string::npos) return static_cast<int>(i) + 1;
  }
  return 0;
}

std::string place(const ManualDocument& doc, int line) { return doc.file.string() + ":" + std::to_string(line); }

// Every run of a block's text, nested ones included, with the function
// applied to each.
void each_run(const MarkdownRuns& runs, const std::function<void(const MarkdownInline&)>& visit) {
  for (const MarkdownInline& run : runs) {
    visit(run);
    each_run(run.children, visit);
  }
}

void each_run(const MarkdownBlock& block, const std::function<void(const MarkdownInline&)>& visit) {
  each_run(block.inlines, visit);
  for (const auto& item : block.items) {
    each_run(item.inlines, visit);
    for (const auto& child : item.children) each_run(child.inlines, visit);
  }
  for (const MarkdownRuns& cell : block.header) each_run(cell, visit);
  for (const auto& row : block.rows) {
    for (const MarkdownRuns& cell : row) each_run(cell, visit);
  }
}

Manual load_manual() {
  auto manual = Manual::load(kContentRoot / "manual");
  if (!manual) qFatal("the manual does not load: %s", manual.error().c_str());
  return *manual;
}

// The manual's chapters, then the language description, which holds
// examples of its own.
std::vector<ManualDocument> documents(const Manual& manual) {
  std::vector<ManualDocument> docs;
  for (const ManualChapter& chapter : manual.chapters()) {
    docs.push_back({fs::path("manual") / chapter.file, read_text(manual.root() / chapter.file)});
  }
  docs.push_back({"spec/tonvel-language.md", read_text(kContentRoot / "spec/tonvel-language.md")});
  return docs;
}

struct Example {
  int block = 0;  // position among the document's blocks: the runner's index
  int line = 0;   // of the opening fence
  std::string info;
  DocCodeTag tag;
  std::string text;
};

std::vector<Example> examples_of(const ManualDocument& doc) {
  const std::vector<MarkdownBlock> blocks = markdown::parse(doc.text);
  const std::vector<int> fences = fence_lines(doc.text);
  std::vector<Example> examples;
  std::size_t fence = 0;
  for (std::size_t i = 0; i < blocks.size(); ++i) {
    if (blocks[i].kind != MarkdownBlock::Kind::code) continue;
    const int line = fence < fences.size() ? fences[fence] : 0;
    ++fence;
    if (auto tag = DocCodeTag::parse(blocks[i].info)) {
      examples.push_back({static_cast<int>(i), line, blocks[i].info, *tag, blocks[i].text});
    }
  }
  if (fence != fences.size()) qFatal("%s: fences and code blocks do not pair up", doc.file.c_str());
  return examples;
}

// Lines the wrapping of a fragment adds before the block's first line.
int wrapped_lines(const DocCodeTag& tag) {
  switch (tag.kind) {
    case DocCodeTag::Kind::composition_fragment:
      return 1;
    case DocCodeTag::Kind::track_fragment:
      return 2;
    default:
      return 0;
  }
}

// One document's examples on a runner of its own, as the chapter view runs
// them, with the output disabled as under "TonvelNoAudio".
struct DocumentRun {
  DocumentRun(const ManualDocument& doc, AudioPort& audio, ManualScheduler& clock, Executor& executor,
              const fs::path& scratch)
      : doc(&doc), examples(examples_of(doc)) {
    window.output = std::make_unique<tonvel_bridge::NullSoundOutput>();
    window.folder = scratch;
    runner = std::make_unique<DocRunner>(DocRunner::Services{window, audio, clock, executor, [](const std::string&) {}});
    std::map<std::string, std::string> modules;
    for (const Example& e : examples) {
      if (e.tag.kind == DocCodeTag::Kind::module) modules[e.tag.value] = e.text;
    }
    runner->set_modules(std::move(modules));
  }

  void start() {
    for (const Example& e : examples) {
      if (e.tag.is_playable()) {
        runner->listen(e.block, e.tag, e.text);
      } else {
        runner->run(e.block, e.tag, e.text);
      }
    }
  }

  bool done() const { return runner->busy().empty() && runner->results().size() == examples.size(); }

  // What went wrong with each example, one entry per example.
  std::vector<std::string> problems() const {
    std::vector<std::string> out;
    for (const Example& e : examples) {
      const auto found = runner->results().find(e.block);
      std::string why;
      if (found == runner->results().end()) {
        why = "no result";
      } else {
        const tonvel_ui::core::DocRunResult& r = found->second;
        if (!r.as_documented) why = r.summary;
        if (e.tag.kind == DocCodeTag::Kind::module && !r.ok) why = "the module does not compile";
        const bool warns = std::any_of(r.diagnostics.begin(), r.diagnostics.end(),
                                       [&](const auto& d) { return d.code == e.tag.value; });
        if (e.tag.kind == DocCodeTag::Kind::expected_warning && !warns) why = "no warning " + e.tag.value;
        if (why.empty() && r.playable && !runner->rendered().contains(e.block)) why = "compiled but did not render";
        if (!why.empty()) {
          for (const auto& d : r.diagnostics) {
            const std::string at = d.file == "manual.tonvel"
                                       ? place(*doc, e.line + static_cast<int>(d.line) - wrapped_lines(e.tag))
                                       : d.file + ":" + std::to_string(d.line);
            why += "\n      " + d.code + " at " + at + ": " + d.message;
          }
        }
      }
      if (!why.empty()) out.push_back(place(*doc, e.line) + ": block " + std::to_string(e.block) + " (" + e.info + "): " + why);
    }
    return out;
  }

  const ManualDocument* doc;
  std::vector<Example> examples;
  // The library's sessions and the null output.
  tonvel_ui::models::testing::FakeWindowServices window =
      tonvel_ui::models::testing::FakeWindowServices::over_library();
  std::unique_ptr<DocRunner> runner;
};

std::string joined(const std::vector<std::string>& lines) {
  std::string out;
  for (const std::string& line : lines) out += "\n  " + line;
  return out;
}

// The diagnostic codes the compiler's sources write ("S2001"), tests and
// test support left out.
std::set<std::string> emitted_codes() {
  static const std::regex kCode("\"([A-Z][0-9]{4})\"");
  std::set<std::string> codes;
  for (const auto& entry : fs::recursive_directory_iterator(kContentRoot / "engine")) {
    const fs::path& path = entry.path();
    if (!entry.is_regular_file() || (path.extension() != ".cpp" && path.extension() != ".hpp")) continue;
    const std::string relative = fs::relative(path, kContentRoot / "engine").string();
    if (relative.starts_with("testing/") || relative.find("/tests/") != std::string::npos) continue;
    const std::string text = read_text(path);
    for (auto it = std::sregex_iterator(text.begin(), text.end(), kCode); it != std::sregex_iterator(); ++it) {
      codes.insert((*it)[1].str());
    }
  }
  return codes;
}

}  // namespace manual_checks

class ManualContentTest : public QObject {
  Q_OBJECT

 private slots:
  void manifestKeepsEveryChapter() {
    using namespace manual_checks;
    const std::string text = read_text(kContentRoot / "manual" / Manual::kManifestName);
    const auto manifest = tonvel_ui::core::ManualManifest::decode(text);
    QVERIFY2(manifest.has_value(), manifest ? "" : manifest.error().c_str());
    const Manual manual = load_manual();
    std::vector<std::string> problems;
    std::set<std::string> ids;
    for (const ManualChapter& c : manifest->chapters) {
      const std::string at = "manual/manifest.json:" + std::to_string(line_of(text, "\"" + c.file + "\"")) + ": ";
      if (!ids.insert(c.id).second) problems.push_back(at + "the id " + c.id + " is used twice");
      if (c.language != "en") problems.push_back(at + c.id + " is not in English");
      if (c.file.starts_with("/") || c.file.starts_with("./") || c.file.find("..") != std::string::npos) {
        problems.push_back(at + c.file + " is not a plain relative path");
      }
      if (!manual.chapter(c.id)) problems.push_back(at + c.file + " is dropped when the manual loads");
    }
    if (!ids.contains("getting-started")) problems.push_back("manual/manifest.json: no chapter getting-started");
    QVERIFY2(problems.empty(), joined(problems).c_str());
    QCOMPARE(manual.chapters().size(), manifest->chapters.size());
  }

  void everyChapterOpensWellUnderTheSizeBound() {
    using namespace manual_checks;
    const Manual manual = load_manual();
    std::vector<std::string> problems;
    for (const ManualChapter& c : manual.chapters()) {
      const auto text = manual.text(c);
      if (!text) {
        problems.push_back("manual/" + c.file + ": the page refuses it");
      } else if (text->size() > Manual::kMaxChapterBytes / 4) {
        // Room to grow: a chapter may become four times as long and still open.
        problems.push_back("manual/" + c.file + ": " + std::to_string(text->size()) +
                           " bytes, more than a quarter of the chapter bound");
      }
    }
    QVERIFY2(problems.empty(), joined(problems).c_str());
  }

  void linksLeadToChaptersAndHeadings() {
    using namespace manual_checks;
    const Manual manual = load_manual();
    std::map<std::string, std::set<std::string>> anchors;  // chapter id to its headings' anchors
    for (const ManualChapter& c : manual.chapters()) {
      for (const MarkdownBlock& b : markdown::parse(read_text(manual.root() / c.file))) {
        if (b.kind == MarkdownBlock::Kind::heading) anchors[c.id].insert(b.anchor);
      }
    }
    std::vector<std::string> problems;
    for (const ManualChapter& c : manual.chapters()) {
      const ManualDocument doc{fs::path("manual") / c.file, read_text(manual.root() / c.file)};
      for (const MarkdownBlock& b : markdown::parse(doc.text)) {
        each_run(b, [&](const MarkdownInline& run) {
          if (run.kind != MarkdownInline::Kind::link) return;
          const std::string& target = run.text;
          if (target.starts_with("https://") || target.starts_with("http://") || target.starts_with("mailto:")) return;
          const std::string at = place(doc, line_of(doc.text, "](" + target + ")")) + ": ";
          const auto found = manual.resolve(target, c);
          if (!found) {
            problems.push_back(at + "the link " + target + " leads to no chapter");
          } else if (found->anchor && !found->anchor->empty() && !anchors[found->chapter.id].contains(*found->anchor)) {
            problems.push_back(at + "the link " + target + " names no heading of " + found->chapter.file);
          }
        });
      }
    }
    QVERIFY2(problems.empty(), joined(problems).c_str());
  }

  // The reader shows underscore emphasis, images, automatic links, HTML and
  // character entities as plain text, so the chapters use none of them.
  void chaptersUseTheReadersDialect() {
    using namespace manual_checks;
    static const std::regex kForeign(R"(!\[|<[A-Za-z/!]|&#?[A-Za-z0-9]+;|(^|[^A-Za-z0-9_])_[^_\s][^_]*_($|[^A-Za-z0-9_]))");
    std::vector<std::string> problems;
    for (const ManualDocument& doc : documents(load_manual())) {
      for (const MarkdownBlock& b : markdown::parse(doc.text)) {
        each_run(b, [&](const MarkdownInline& run) {
          std::smatch m;
          if (run.kind != MarkdownInline::Kind::text || !std::regex_search(run.text, m, kForeign)) return;
          problems.push_back(place(doc, line_of(doc.text, m.str())) + ": not in the dialect: " + m.str());
        });
      }
    }
    QVERIFY2(problems.empty(), joined(problems).c_str());
  }

  void examplesBehaveAsDocumentedAndRender() {
    using namespace manual_checks;
    const Manual manual = load_manual();
    const std::vector<ManualDocument> docs = documents(manual);
    MemorySettings settings;
    settings.values["TonvelNoAudio"] = QString("YES");
    AudioService audio(std::make_unique<BridgeAudioHost>(
                           tonvel_bridge::make_audio_output(tonvel_bridge::AudioBackend::null).output),
                       settings);
    QVERIFY(!audio.device_enabled());
    ManualScheduler clock;
    // The renders are decoded on workers, as in the application.
    ThreadPoolExecutor executor;
    tonvel_testing::TempDir scratch;
    // Every document runs on a runner and compiler session of its own, so
    // the documents run side by side.
    std::vector<std::unique_ptr<DocumentRun>> runs;
    for (const ManualDocument& doc : docs) {
      runs.push_back(std::make_unique<DocumentRun>(doc, audio, clock, executor, scratch.path()));
      runs.back()->start();
    }
    const bool finished = QTest::qWaitFor(
        [&] { return std::all_of(runs.begin(), runs.end(), [](const auto& r) { return r->done(); }); }, 600000);
    std::vector<std::string> problems;
    std::size_t examples = 0;
    for (const auto& run : runs) {
      examples += run->examples.size();
      for (std::string& p : run->problems()) problems.push_back(std::move(p));
      for (const Example& e : run->examples) {
        const auto info = run->runner->render_info().find(e.block);
        if (info != run->runner->render_info().end() && !info->second.ends_with(" · output disabled")) {
          problems.push_back(place(*run->doc, e.line) + ": played with the output disabled: " + info->second);
        }
      }
      run->runner->cleanUp();
    }
    QVERIFY2(finished, "the examples did not finish within ten minutes");
    QVERIFY2(problems.empty(), joined(problems).c_str());
    QVERIFY(examples > 0);
  }

  void everyReservedWordIsShownInAnExample() {
    using namespace manual_checks;
    std::set<std::string_view> shown;
    for (const ManualDocument& doc : documents(load_manual())) {
      for (const Example& e : examples_of(doc)) {
        const tonvel_lexer::Lexed lexed = tonvel_lexer::lex(e.text, 0);
        for (const tonvel_lexer::Token& t : lexed.tokens) {
          if (t.kind == tonvel_lexer::TokenKind::Ident && tonvel_lexer::is_keyword(t.text())) {
            shown.insert(*std::find(tonvel_lexer::kReservedWords.begin(), tonvel_lexer::kReservedWords.end(), t.text()));
          }
        }
      }
    }
    std::vector<std::string> missing;
    for (std::string_view word : tonvel_lexer::kReservedWords) {
      if (!shown.contains(word)) missing.emplace_back(word);
    }
    QVERIFY2(missing.empty(), ("no tagged example uses:" + joined(missing)).c_str());
  }

  // Every code in the compiler's sources has a heading of its own in the
  // diagnostics chapter and an example tagged with it, unless it is one of
  // the few that no example can show; and the chapter explains no code the
  // compiler does not have.
  void everyDiagnosticCodeIsExplained() {
    using namespace manual_checks;
    const ManualDocument doc{"manual/reference/diagnostics.md", read_text(kContentRoot / "manual/reference/diagnostics.md")};
    static const std::regex kCode("[A-Z][0-9]{4}");
    std::map<std::string, int> explained;  // code to the line of its heading
    std::set<std::string> shown;
    std::string section;
    const std::vector<MarkdownBlock> blocks = markdown::parse(doc.text);
    for (const MarkdownBlock& b : blocks) {
      if (b.kind == MarkdownBlock::Kind::heading) {
        const std::string title = tonvel_ui::core::plain(b.inlines);
        section = b.level == 3 && std::regex_match(title, kCode) ? title : "";
        if (!section.empty()) explained[section] = line_of(doc.text, "### " + section);
      } else if (b.kind == MarkdownBlock::Kind::code && !section.empty()) {
        const auto tag = DocCodeTag::parse(b.info);
        if (tag && tag->value == section &&
            (tag->kind == DocCodeTag::Kind::expected_error || tag->kind == DocCodeTag::Kind::expected_warning)) {
          shown.insert(section);
        }
      }
    }
    std::vector<std::string> problems;
    const std::set<std::string> emitted = emitted_codes();
    for (const std::string& code : emitted) {
      const bool listed = kCodesWithoutExample.contains(code);
      if (!explained.contains(code)) problems.push_back(doc.file.string() + ": " + code + " is not explained");
      else if (!listed && !shown.contains(code)) problems.push_back(place(doc, explained[code]) + ": " + code + " has no example");
      else if (listed && shown.contains(code)) problems.push_back(place(doc, explained[code]) + ": " + code + " has an example; take it off the list of codes without one");
    }
    for (const auto& [code, line] : explained) {
      if (!emitted.contains(code)) problems.push_back(place(doc, line) + ": the compiler has no code " + code);
    }
    QVERIFY2(problems.empty(), joined(problems).c_str());
    QVERIFY(emitted.size() > 50);
  }

  void referenceChaptersFollowTheRegistry() {
    using namespace manual_checks;
    const tonvel_bridge::TonvelRegistry& registry = tonvel_bridge::TonvelLibrary::registry();
    QVERIFY(!registry.engines.empty() && !registry.effects.empty() && !registry.patch_nodes.empty());
    const auto instruments =
        tonvel_ui::core::StdInstrument::parse(read_text(kContentRoot / "StandardLibrary/std/instruments.tonvel"));
    QVERIFY(!instruments.empty());
    for (const tonvel_ui::models::testing::ReferenceChapter& chapter :
         tonvel_ui::models::testing::reference_chapters(registry, instruments)) {
      const auto same = tonvel_testing::matches_golden(chapter.text, kContentRoot / "manual" / chapter.file);
      QVERIFY2(same, (chapter.file + ": " + same.message()).c_str());
    }
  }

  // The assistant's list_instruments tool asks the compiler for the
  // completions after "instrument x: "; they must be the standard
  // instruments, and the reference chapter must name each of them.
  void instrumentCompletionsAreTheStandardInstruments() {
    using namespace manual_checks;
    const std::string probe = "composition \"p\" {\n    instrument x: ";
    QCOMPARE(probe.size(), std::size_t{36});
    const std::unique_ptr<CompilerPort> session = tonvel_ui::models::testing::library_compiler();
    std::optional<std::vector<tonvel_bridge::CompletionItem>> answer;
    session->completions(probe, 36, [&](std::vector<tonvel_bridge::CompletionItem> items) { answer = std::move(items); });
    QVERIFY(QTest::qWaitFor([&] { return answer.has_value(); }, 60000));
    std::set<std::string> labels;
    for (const auto& item : *answer) {
      if (item.kind == "instrument") labels.insert(item.label);
    }
    const std::string chapter = read_text(kContentRoot / "manual/reference/std-instruments.md");
    std::vector<std::string> problems;
    for (const auto& instrument :
         tonvel_ui::core::StdInstrument::parse(read_text(kContentRoot / "StandardLibrary/std/instruments.tonvel"))) {
      if (!labels.contains(instrument.name)) problems.push_back(instrument.name + " is not offered");
    }
    for (const std::string& label : labels) {
      if (chapter.find("| `" + label + "` |") == std::string::npos) {
        problems.push_back("manual/reference/std-instruments.md: " + label + " is not named");
      }
    }
    QVERIFY2(problems.empty(), joined(problems).c_str());
    QVERIFY(labels.contains("GrandPiano"));
  }

  void languageDescriptionIsComplete() {
    using namespace manual_checks;
    const std::vector<std::string> missing = tonvel_ui::core::LanguageKnowledge::load(TONVEL_RESOURCES).missing;
    QVERIFY2(missing.empty(), ("missing from " TONVEL_RESOURCES ":" + joined(missing)).c_str());
  }
};

TONVEL_QT_TEST(ManualContentTest)
#include "manual_content_test.moc"
