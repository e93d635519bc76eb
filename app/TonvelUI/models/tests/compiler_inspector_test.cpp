#include "tonvel_ui/models/compiler_inspector.hpp"

#include <QSignalSpy>
#include <QTest>
#include <fstream>
#include <sys/stat.h>
#include <unistd.h>

#include "tonvel_ui/testing/model_test_support.hpp"
#include "tonvel_design/testing/qt_test_registry.hpp"
#include "tonvel_project/testing/package_layout.hpp"
#include "tonvel_ui/models/source_edits.hpp"

using namespace tonvel_ui;
using namespace tonvel_ui::models;
using namespace tonvel_ui::models::testing;

namespace {

constexpr const char* kNoProgram = R"({"error": "there is no compiled program"})";
constexpr const char* kAst = R"({"items": [{"item": "track", "span": {"file": 0, "start": 10, "end": 14}}]})";
constexpr const char* kProgram = R"({"title": "Nocturne", "tracks": [{"id": 0, "notes": []}]})";
constexpr const char* kGraph = R"({"sample_rate": 48000, "nodes": [{"id": 1, "kind": {"op": "output"},
  "channels_in": 2, "channels_out": 2, "latency": 0, "total_latency": 0}], "edges": [], "order": [1],
  "output": 1, "total_latency": 0})";

struct InspectorWindow : TestWindow {
  CompilerInspector inspector{model};

  // Answers the pending artefact fetches in turn.
  void answer(std::initializer_list<const char*> answers) {
    for (const char* a : answers) QVERIFY(compiler->answer_json(a));
  }
  std::size_t fetches() const { return compiler->count("export_json"); }
};

std::string read_all(const std::filesystem::path& path) {
  std::ifstream in(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), {}};
}

}  // namespace

class CompilerInspectorTest : public QObject {
  Q_OBJECT

 private slots:
  void fetchesTheThreeArtefactsOneAfterTheOther() {
    InspectorWindow w;
    QCOMPARE(w.inspector.loaded_revision(), std::int64_t{-2});
    QSignalSpy changed(&w.inspector, &CompilerInspector::artefactsChanged);
    w.inspector.reload();
    // Before the first good compile the revision is -1, and it is fetched.
    QCOMPARE(w.inspector.loaded_revision(), std::int64_t{-1});
    QCOMPARE(w.compiler->calls.back(), std::string("export_json ast"));
    QCOMPARE(w.fetches(), std::size_t{1});
    QVERIFY(w.compiler->answer_json(kAst));
    QCOMPARE(w.compiler->calls.back(), std::string("export_json program"));
    QVERIFY(w.compiler->answer_json(kNoProgram));
    QCOMPARE(w.compiler->calls.back(), std::string("export_json graph"));
    QCOMPARE(changed.count(), 0);
    QVERIFY(w.compiler->answer_json(kNoProgram));
    QCOMPARE(changed.count(), 1);
    QCOMPARE(w.inspector.texts().size(), std::size_t{1});
    QVERIFY(w.inspector.trees().contains("ast"));
    QVERIFY(!w.inspector.graph());
    // The same revision again fetches nothing.
    w.inspector.reload();
    QCOMPARE(w.fetches(), std::size_t{3});
  }

  void compilesThatMakeAProgramFetchAgainFailedOnesDoNot() {
    InspectorWindow w;
    w.inspector.reload();
    w.answer({kAst, kNoProgram, kNoProgram});
    QVERIFY(compile_with(w));
    QCOMPARE(w.fetches(), std::size_t{4});
    w.answer({kAst, kProgram, kGraph});
    QCOMPARE(w.inspector.loaded_revision(), w.cycle().compiled_revision());
    QCOMPARE(w.inspector.texts().size(), std::size_t{3});
    QVERIFY(w.inspector.graph());
    QCOMPARE(w.inspector.graph()->nodes.size(), std::size_t{1});
    // A failed compile keeps what the last good one showed.
    const auto trees = w.inspector.trees();
    QVERIFY(!compile_with(w, with_errors({})));
    QCOMPARE(w.fetches(), std::size_t{6});
    QVERIFY(w.inspector.trees() == trees);
  }

  // What the session cannot give shows nothing; text that is not JSON is
  // kept for export without a tree; a graph of the wrong shape has a tree
  // but no diagram.
  void answersWithoutAnArtefact() {
    InspectorWindow w;
    w.inspector.reload();
    w.answer({"null", "not json at all", R"({"sample_rate": "fast", "nodes": [], "edges": [], "order": [],
                                            "output": 0, "total_latency": 0})"});
    QVERIFY(!w.inspector.texts().contains("ast"));
    QVERIFY(!w.inspector.trees().contains("ast"));
    QCOMPARE(w.inspector.texts().at("program"), std::string("not json at all"));
    QVERIFY(!w.inspector.trees().contains("program"));
    QVERIFY(w.inspector.trees().contains("graph"));
    QVERIFY(!w.inspector.graph());
    // An empty answer is text too; an error document of the graph builder
    // is not.
    QVERIFY(compile_with(w));
    w.answer({"", kNoProgram, R"({"error": "cycle through bus 2"})"});
    QCOMPARE(w.inspector.texts().at("ast"), std::string());
    QVERIFY(!w.inspector.texts().contains("graph"));
    QVERIFY(!w.inspector.graph());
  }

  // An older fetch whose answers come back after a newer fetch began is
  // dropped whole; the newest results stay, whichever ends last.
  void aStaleFetchIsDropped() {
    InspectorWindow w;
    w.inspector.reload();
    QVERIFY(w.compiler->answer_json(kAst));  // the first fetch is under way
    QVERIFY(compile_with(w));                 // a newer compile: a new fetch
    QCOMPARE(w.fetches(), std::size_t{3});
    // The first fetch's pending "program" answer comes back now: dropped,
    // and it asks for nothing more.
    QVERIFY(w.compiler->answer_json(R"({"stale": true})"));
    QCOMPARE(w.fetches(), std::size_t{3});
    QVERIFY(w.inspector.texts().empty());
    w.answer({kAst, kProgram, kGraph});
    QCOMPARE(w.inspector.texts().at("program"), std::string(kProgram));
    QVERIFY(w.inspector.graph());

    // The other order: the newer fetch ends first, then an older answer.
    InspectorWindow v;
    v.inspector.reload();
    QVERIFY(compile_with(v));
    QCOMPARE(v.fetches(), std::size_t{2});
    // Release the new fetch's answers before the old one's: the fake answers
    // oldest first, so take the old reply out of the queue by hand.
    auto old_reply = std::move(v.compiler->json_exports.front());
    v.compiler->json_exports.pop_front();
    v.answer({kAst, kProgram, kGraph});
    QCOMPARE(v.inspector.texts().size(), std::size_t{3});
    old_reply("null");
    QCOMPARE(v.inspector.texts().size(), std::size_t{3});
    QCOMPARE(v.fetches(), std::size_t{4});
  }

  void expansionCarriesOverToTheNewTree() {
    InspectorWindow w;
    w.inspector.reload();
    w.answer({R"({"items": [{"body": {"stmts": [1]}}, 2], "other": {"x": 1}})", kNoProgram, kNoProgram});
    auto old = w.inspector.trees().at("ast");
    old->toggle("items");
    old->toggle("items/0");
    old->toggle("items/0/body");
    old->toggle("other");
    old->toggle("gone/deeper");
    QVERIFY(compile_with(w));
    w.answer({R"({"items": [{"body": {"stmts": [1, 2]}}], "new": {}})", kNoProgram, kNoProgram});
    const auto& tree = *w.inspector.trees().at("ast");
    QVERIFY(tree.expanded().contains("items/0/body"));
    QVERIFY(tree.expanded().contains("items/0"));
    QVERIFY(tree.expanded().contains("items"));
    QVERIFY(tree.expanded().contains("other"));
    // Harmless where the path no longer exists.
    QVERIFY(tree.expanded().contains("gone/deeper"));
    QCOMPARE(tree.rows(500).size(), std::size_t{6});
  }

  void anAnswerAfterTheWorkspaceClosedReachesNothing() {
    InspectorWindow w;
    auto* inspector = new CompilerInspector(w.model);
    inspector->reload();
    delete inspector;
    QVERIFY(w.compiler->answer_json(kAst));
    QCOMPARE(w.fetches(), std::size_t{1});
  }

  void revealLeadsFileZeroToTheMainSource() {
    InspectorWindow w;
    QSignalSpy requests(&w.model.sources(), &SourceEdits::revealRequestChanged);
    w.inspector.reveal({2, 10, 14});
    QCOMPARE(requests.count(), 0);
    w.inspector.reveal({0, 10, 14});
    QCOMPARE(requests.count(), 1);
    const auto& request = w.model.sources().reveal_request();
    QVERIFY(request);
    QCOMPARE(request->path, w.project().main_path());
    QCOMPARE(request->utf8_start, std::int64_t{10});
    QCOMPARE(request->utf8_end, std::int64_t{14});
  }

  void exportWritesAtomicallyAndSaysWhatItWrote() {
    tonvel_project::testing::TempDir dir;
    InspectorWindow w;
    w.inspector.reload();
    w.answer({kAst, "not json at all", kNoProgram});
    QCOMPARE(w.inspector.suggested_name("ast"), std::string("Untitled.ast.json"));
    QSignalSpy messages(&w.inspector, &CompilerInspector::messageChanged);
    // A kind without a text writes nothing and says nothing.
    w.inspector.export_json("graph", dir / "Untitled.graph.json");
    QCOMPARE(messages.count(), 0);
    QVERIFY(!std::filesystem::exists(dir / "Untitled.graph.json"));

    const auto target = dir / "Untitled.ast.json";
    { std::ofstream(target) << "an older export"; }
    w.inspector.export_json("ast", target);
    QCOMPARE(read_all(target), std::string(kAst));
    QCOMPARE(*w.inspector.message(), "Wrote Untitled.ast.json (" + std::to_string(std::string(kAst).size()) + " bytes)");
    // The text as the session gave it, JSON or not.
    w.inspector.export_json("program", dir / "p.json");
    QCOMPARE(read_all(dir / "p.json"), std::string("not json at all"));
    QCOMPARE(std::distance(std::filesystem::directory_iterator(dir.path()), {}), 2);
  }

  void aFailedExportSaysWhyAndLeavesNoFile() {
    if (::geteuid() == 0) QSKIP("permissions do not hold for the superuser");
    tonvel_project::testing::TempDir dir;
    const auto locked = dir / "locked";
    std::filesystem::create_directory(locked);
    ::chmod(locked.c_str(), 0500);
    InspectorWindow w;
    w.inspector.reload();
    w.answer({kAst, kNoProgram, kNoProgram});
    w.inspector.export_json("ast", locked / "a.json");
    QVERIFY(w.inspector.message()->starts_with("Could not write \u201Ca.json\u201D: "));
    ::chmod(locked.c_str(), 0700);
    QVERIFY(std::filesystem::is_empty(locked));
  }

  void anExportToAFolderThatIsNoFolderSaysWhy() {
    tonvel_project::testing::TempDir dir;
    { std::ofstream(dir / "plain") << "x"; }
    InspectorWindow w;
    w.inspector.reload();
    w.answer({kAst, kNoProgram, kNoProgram});
    w.inspector.export_json("ast", dir / "plain" / "a.json");
    QVERIFY(w.inspector.message()->starts_with("Could not write \u201Ca.json\u201D: "));
    QCOMPARE(read_all(dir / "plain"), std::string("x"));
    // A message stays until the next export.
    const std::string kept = *w.inspector.message();
    QVERIFY(compile_with(w));
    w.answer({kAst, kNoProgram, kNoProgram});
    QCOMPARE(*w.inspector.message(), kept);
  }

  // The library's own session on the bundled example.
  void theRealSessionGivesThreeArtefacts() {
    auto doc = TonvelDocument::open(TONVEL_EXAMPLES "/first_light.tonvel");
    QVERIFY(doc);
    FakeAudio audio;
    ManualScheduler clock;
    ManualExecutor executor;
    DocumentModel model(**doc, {audio, clock, executor, library_compiler()});
    CompilerInspector inspector(model);
    QSignalSpy changed(&inspector, &CompilerInspector::artefactsChanged);
    inspector.reload();
    // Before any compile the session holds nothing.
    QVERIFY(wait_until([&] { return changed.count() == 1; }));
    QVERIFY(inspector.texts().empty());
    QVERIFY(compile_and_wait(model));
    QVERIFY(wait_until([&] { return changed.count() == 2; }));
    for (const char* kind : {"ast", "program", "graph"}) QVERIFY2(inspector.trees().contains(kind), kind);
    QVERIFY(inspector.graph());
    QVERIFY(inspector.graph()->nodes.size() > 10);
    QCOMPARE(inspector.trees().at("program")->search("First Light", 10), std::vector<std::string>{"title"});
    QCOMPARE(inspector.suggested_name("graph"), std::string("First Light.graph.json"));
  }
};

TONVEL_QT_TEST(CompilerInspectorTest)
#include "compiler_inspector_test.moc"
