/*
 * Tests how the graph loader, built from a document's compile cycle, compiler and executor, asks
 * the compiler for a graph export after a compile and publishes the decoded summary through
 * summaryChanged. Most tests drive a fake compile, answer the export by hand, run the executor's
 * queue and wait for the signal. A summary counts as current only when its loaded revision equals
 * the cycle's compiled revision. The last test repeats this with the library's real session and
 * engine on two real pieces of source.
 */
#include "tonvel_ui/models/wavelab/graph_loader.hpp"

#include <QSignalSpy>
#include <QTest>
#include <fstream>
#include <iterator>

#include "engine_window.hpp"
#include "tonvel_design/testing/qt_test_registry.hpp"
#include "tonvel_ui/models/source_edits.hpp"
#include "tonvel_ui/testing/model_test_support.hpp"

using namespace tonvel_ui;
using namespace tonvel_ui::models;
using namespace tonvel_ui::models::testing;

namespace {

// Track 1 (named "lead" in the fake compile's timeline) sends to bus 2.
constexpr const char* kGraphLoaderSend = R"({"sample_rate": 48000, "nodes": [
  {"id": 3, "kind": {"op": "send", "from": {"kind": "track", "id": 1}, "to_bus": 2, "gain_db": -9.0}}]})";

// Two tracks, one sending to the bus: short, so that compiles under the
// sanitizers stay quick.
const std::string kGraphLoaderStems =
    "composition \"Stems\" {\n    bus hall {\n        gain -6dB\n    }\n"
    "    instrument lead: SynthLead {\n        send hall -9dB\n        play C4 duration 1/16\n    }\n"
    "    instrument bass: SynthLead {\n        play C2 duration 1/16\n    }\n}\n";

// Reads the named example whole, in binary, from the TONVEL_EXAMPLES directory; a file that fails
// to open gives an empty string.
std::string graph_loader_example(const char* name) {
  std::ifstream in(std::string(TONVEL_EXAMPLES) + "/" + name, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), {}};
}

// The parts of the document the loader takes.
GraphLoader::Parts graph_parts(DocumentModel& model) {
  return {model.compile_cycle(), model.compiler(), model.executor()};
}

// Runs what the loader put on the executor and lets its answer arrive.
bool graph_loader_settle(TestWindow& w, GraphLoader& loader, int changes, QSignalSpy& spy) {
  // The fake executor runs nothing by itself, so its queue is drained first. Then the signal count
  // must reach `changes` exactly, and the loader must have caught up with the compiled revision.
  while (w.executor.run_next()) {
  }
  return wait_until([&] { return spy.count() == changes; }) && loader.loaded_revision() == w.cycle().compiled_revision();
}

}  // namespace

class GraphLoaderTest : public QObject {
  Q_OBJECT

 private slots:
  void withoutACompileThereIsNoGraphAndNothingIsAsked() {
    TestWindow w;
    GraphLoader loader(graph_parts(w.model));
    QVERIFY(!loader.summary());
    // Nothing was compiled, so no revision is loaded and no export was ever requested.
    QCOMPARE(loader.loaded_revision(), std::int64_t{-1});
    QCOMPARE(w.compiler->count("export_json"), std::size_t{0});
  }

  void theTimelineIsReadAgainWhenTheExportReturns() {
    TestWindow w;
    GraphLoader loader(graph_parts(w.model));
    QSignalSpy changed(&loader, &GraphLoader::summaryChanged);
    QVERIFY(compile_with(w));
    // The compile alone sets off the export, and it is the fake compiler's most recent call.
    QCOMPARE(w.compiler->calls.back(), std::string("export_json graph"));
    // The same revision compiles again with a renamed track while the
    // session exports: no second export, and the rows take the new name.
    auto renamed = two_tracks();
    renamed.tracks[1].name = "Solo";
    QVERIFY(compile_with(w, compiled(renamed)));
    // The export for this revision is still outstanding, so the recompile does not request a
    // second one.
    QCOMPARE(w.compiler->count("export_json"), std::size_t{1});
    QVERIFY(w.compiler->answer_json(kGraphLoaderSend));
    QVERIFY(graph_loader_settle(w, loader, 1, changed));
    // The answer is labelled from the newer timeline, so track 1 shows as "Solo". The -9.0 dB gain
    // in kGraphLoaderSend prints as "-9 dB".
    QCOMPARE(loader.summary()->nodes.at(0).detail, std::string("Solo \u2192 bus 2"));
    QCOMPARE(loader.summary()->nodes.at(0).parameters, std::string("gain = -9 dB"));
  }

  void aNewerCompileDropsTheAnswerOfTheOlderExport() {
    TestWindow w;
    GraphLoader loader(graph_parts(w.model));
    QSignalSpy changed(&loader, &GraphLoader::summaryChanged);
    QVERIFY(compile_with(w));
    w.model.sources().set_text("// changed\n", "src/main.tonvel");
    QVERIFY(compile_with(w));
    QCOMPARE(w.compiler->count("export_json"), std::size_t{2});
    QVERIFY(w.compiler->answer_json(R"({"nodes": []})"));
    // This answer belongs to the superseded export, so nothing is queued for it. Only the next
    // answer, with its single send node, is loaded.
    QCOMPARE(w.executor.pending(), std::size_t{0});
    QVERIFY(w.compiler->answer_json(kGraphLoaderSend));
    QVERIFY(graph_loader_settle(w, loader, 1, changed));
    QCOMPARE(loader.summary()->nodes.size(), std::size_t{1});
  }

  void anUnreadableExportClearsTheGraph() {
    TestWindow w;
    GraphLoader loader(graph_parts(w.model));
    QSignalSpy changed(&loader, &GraphLoader::summaryChanged);
    QVERIFY(compile_with(w));
    QVERIFY(w.compiler->answer_json(kGraphLoaderSend));
    QVERIFY(graph_loader_settle(w, loader, 1, changed));
    QVERIFY(loader.summary());
    w.model.sources().set_text("// changed\n", "src/main.tonvel");
    QVERIFY(compile_with(w));
    // An answer without a graph empties the summary and still emits summaryChanged, making the
    // count 2.
    QVERIFY(w.compiler->answer_json(R"({"error": "there is no compiled program"})"));
    QVERIFY(graph_loader_settle(w, loader, 2, changed));
    QVERIFY(!loader.summary());
  }

  void anAnswerAfterTheLoaderWentReachesNothing() {
    TestWindow w;
    auto loader = std::make_unique<GraphLoader>(graph_parts(w.model));
    QVERIFY(compile_with(w));
    QVERIFY(w.compiler->answer_json(kGraphLoaderSend));
    // The loader is destroyed while its work is still queued. The test passes if draining the
    // queue and the event loop afterwards reaches nothing.
    loader.reset();
    while (w.executor.run_next()) {
    }
    QTest::qWait(0);
  }

  // The library's own session and engine, with the null output.
  void theGraphOfACompiledExampleLoadsAndFollowsRecompiles() {
    EngineWindow w;
    GraphLoader loader(graph_parts(w.model));
    QSignalSpy changed(&loader, &GraphLoader::summaryChanged);
    w.model.sources().set_text(kGraphLoaderStems, "src/main.tonvel");
    QVERIFY(compile_and_wait(w.model));
    // With the real engine, the export completes on its own, so only the signal is awaited.
    QVERIFY(wait_until([&] { return changed.count() == 1; }));
    const core::GraphSummary stems = *loader.summary();
    QCOMPARE(stems.sample_rate, std::int64_t{48000});
    QVERIFY(stems.edges > 0);
    bool send_found = false;
    for (const auto& row : stems.nodes) {
      if (row.op != "send") continue;
      send_found = true;
      // The send row names its source track by the timeline name. The bus number is left open
      // because the real compiler assigns it.
      QVERIFY2(row.detail.starts_with("lead \u2192 bus "), row.detail.c_str());
      QCOMPARE(row.parameters, std::string("gain = -9 dB"));
    }
    QVERIFY(send_found);

    w.model.sources().set_text(graph_loader_example("first_light.tonvel"), "src/main.tonvel");
    QVERIFY(compile_and_wait(w.model));
    QVERIFY(wait_until([&] { return changed.count() == 2; }));
    QCOMPARE(loader.loaded_revision(), w.cycle.compiled_revision());
    const core::GraphSummary& light = *loader.summary();
    QVERIFY(light.nodes.size() > 10);
    // Instruments are named after the compiled timeline's tracks.
    const auto& track = w.cycle.timeline()->tracks.front();
    bool named = false;
    // Instrument rows begin with the track name followed by a middle dot.
    for (const auto& row : light.nodes) named = named || row.detail.starts_with(track.name + " \u00B7 ");
    QVERIFY(named);
  }
};

TONVEL_QT_TEST(GraphLoaderTest)
#include "graph_loader_test.moc"
