// The wave lab's graph tool over the models' fake compiler and engine: its
// empty state, what an unreadable export shows, the table and its caption,
// the engine load panel for the owner and for others; and pictures of the
// tool in both appearances, for a person to look at
// (pictures/wave-lab-graph-light.png and -dark.png).

#include <QHeaderView>
#include <QTableWidget>
#include <QTest>
#include <limits>
#include <memory>
#include <string>

#include "tonvel_design/testing/qt_test_registry.hpp"
#include "wave_lab_meters_picture.hpp"
#include "tonvel_design/widgets/indicators.hpp"
#include "tonvel_ui/models/source_edits.hpp"
#include "tonvel_ui/models/transport.hpp"
#include "tonvel_ui/models/wavelab/graph_loader.hpp"
#include "tonvel_ui/testing/model_test_support.hpp"
#include "tonvel_ui/testing/picture_window.hpp"
#include "tonvel_ui/testing/pictures.hpp"
#include "tonvel_ui/views/lab_text.hpp"
#include "tonvel_ui/views/wavelab/graph_engine_load_panel.hpp"
#include "tonvel_ui/views/wavelab/graph_inspector_view.hpp"

using namespace tonvel_ui;
using namespace tonvel_ui::views;
using models::testing::compile_with;
using models::testing::compiled;
using models::testing::TestWindow;
namespace td = tonvel_design::core;

namespace {

// The mixing graph of the fake compile's two tracks ("piano" and "lead"),
// the lead sending to bus 1, with the master limiter's look-ahead.
constexpr const char* kGraphViewGraph = R"({"sample_rate": 48000, "total_latency": 240,
  "nodes": [
    {"id": 0, "kind": {"op": "sum", "strip": {"kind": "master"}}, "channels_in": 2, "channels_out": 2},
    {"id": 1, "kind": {"op": "instrument", "track": 0}, "channels_in": 0, "channels_out": 2},
    {"id": 2, "kind": {"op": "instrument", "track": 1}, "channels_in": 0, "channels_out": 2},
    {"id": 3, "kind": {"op": "effect", "strip": {"kind": "track", "id": 0},
      "spec": {"kind": "reverb", "preset": "hall", "mix": 0.2,
               "params": {"size": 0.75, "decay": 2.4, "damping": 6000.0}}},
     "channels_in": 2, "channels_out": 2},
    {"id": 4, "kind": {"op": "send", "from": {"kind": "track", "id": 1}, "to_bus": 1, "gain_db": -9.0,
      "pre_fader": true}, "channels_in": 2, "channels_out": 2},
    {"id": 5, "kind": {"op": "sum", "strip": {"kind": "bus", "id": 1}}, "channels_in": 2, "channels_out": 2},
    {"id": 6, "kind": {"op": "fader", "strip": {"kind": "track", "id": 0}}, "channels_in": 2, "channels_out": 2},
    {"id": 7, "kind": {"op": "fader", "strip": {"kind": "track", "id": 1}}, "channels_in": 2, "channels_out": 2},
    {"id": 8, "kind": {"op": "latency_delay", "samples": 64}, "channels_in": 2, "channels_out": 2,
     "latency": 64, "total_latency": 64},
    {"id": 9, "kind": {"op": "limiter", "ceiling_db": -1.0}, "channels_in": 2, "channels_out": 2,
     "latency": 240, "total_latency": 240},
    {"id": 10, "kind": {"op": "output"}, "channels_in": 2, "channels_out": 2, "total_latency": 240}],
  "edges": [{"from": 1, "to": 3}, {"from": 3, "to": 6}, {"from": 2, "to": 4}, {"from": 2, "to": 7},
            {"from": 4, "to": 5}, {"from": 5, "to": 8}, {"from": 6, "to": 0}, {"from": 7, "to": 0},
            {"from": 8, "to": 0}, {"from": 0, "to": 9}, {"from": 9, "to": 10}],
  "order": [1, 2, 3, 4, 5, 8, 6, 7, 0, 9, 10]})";

// A window compiled once, and the tool over its signal.
struct GraphRig {
  // The window owns the document model, fake compiler, executor and clock; the view below is built
  // over its compile cycle, compiler, executor and transport.
  TestWindow w;
  std::unique_ptr<GraphInspectorView> view;

  // Built before any compile, so the view starts from the no-graph state; it is sized but not
  // shown, and the visibility checks below work relative to it.
  GraphRig() {
    models::DocumentModel& m = w.model;
    view = std::make_unique<GraphInspectorView>(models::GraphLoader::Parts{m.compile_cycle(), m.compiler(), m.executor()},
                                                m.transport());
    view->resize(1100, 500);
  }

  // Compiles a new revision, answers its export with `text` and lets the
  // summary arrive.
  void compile_answering(const char* text) {
    // Each call writes a different revision comment, so the sources change and a new compile and
    // export follow; the first call writes revision 1.
    w.model.sources().set_text("// revision " + std::to_string(++edits) + "\n", "src/main.tonvel");
    if (!compile_with(w)) QFAIL("the compile failed");
    // answer_json fails when no export request is pending, which would mean the compile did not
    // ask for the graph.
    if (!w.compiler->answer_json(text)) QFAIL("no export was asked for");
    // Runs queued jobs one at a time until none remain, including jobs queued by earlier ones,
    // then processEvents delivers the resulting signals.
    while (w.executor.run_next()) {
    }
    QCoreApplication::processEvents();
  }
  int edits = 0;

  // isVisibleTo reports visibility relative to the view, so these checks hold while the view
  // itself is hidden.
  bool shows_graph() const {
    return view->table()->isVisibleTo(view.get()) && view->load_panel()->isVisibleTo(view.get()) &&
           !view->empty_state()->isVisibleTo(view.get());
  }
  // No graph also means an empty caption, so figures left from an earlier export fail this check.
  bool shows_no_graph() const {
    return !view->table()->isVisibleTo(view.get()) && !view->load_panel()->isVisibleTo(view.get()) &&
           view->empty_state()->isVisibleTo(view.get()) && view->empty_state()->title() == "No graph" &&
           view->caption()->full_text().isEmpty();
  }
  QString cell(int row, int column) const { return view->table()->item(row, column)->text(); }

  // Plays this window's program and lets the transport read `stats`.
  void play_with(const tonvel_bridge::EngineStatistics& stats) {
    w.audio.engine_record.statistics_record = stats;
    // Only the first call starts playback and answers the compile and load; later calls find this
    // window already holding the engine and just replace the statistics.
    if (w.audio.lender().window() != &w.model) {
      w.model.transport().play();
      w.compiler->answer_compile(compiled());
      w.compiler->answer_load();
    }
    // The statistics are read at every tenth tick.
    for (int i = 0; i < 10; ++i) w.clock.advance(models::Transport::kTickInterval);
  }
};

}  // namespace

class GraphInspectorViewTest : public QObject {
  Q_OBJECT

 private slots:
  void beforeACompileItShowsNoGraph() {
    GraphRig rig;
    QVERIFY(rig.shows_no_graph());
    QCOMPARE(rig.view->empty_state()->message(),
             QStringLiteral("Compile the composition: its mixing graph is listed here with the latency of every node."));
    QCOMPARE(rig.view->table()->objectName(), QStringLiteral("graph-table"));
  }

  void anUnreadableExportShowsNoGraphAndHidesTheLoadPanel() {
    GraphRig rig;
    rig.compile_answering(kGraphViewGraph);
    QVERIFY(rig.shows_graph());
    // Four unreadable exports, each after a good one: an empty answer, JSON null, an error object
    // and a nodes field that is not an array; each must clear the table and hide the panel, and
    // the next good export must bring them back.
    for (const char* bad : {"", "null", R"({"error": "there is no compiled program"})", "{\"nodes\": 3}"}) {
      rig.compile_answering(bad);
      QVERIFY2(rig.shows_no_graph(), bad);
      QCOMPARE(rig.view->table()->rowCount(), 0);
      rig.compile_answering(kGraphViewGraph);
      QVERIFY2(rig.shows_graph(), bad);
    }
  }

  void theTableListsTheNodesInProcessingOrder() {
    GraphRig rig;
    rig.compile_answering(kGraphViewGraph);
    QTableWidget* table = rig.view->table();
    // Eight columns; column 6 holds the summed latency.
    QCOMPARE(table->columnCount(), 8);
    QCOMPARE(table->horizontalHeaderItem(6)->text(), QString::fromUtf8("\u03A3 latency"));
    // Rows follow the export's order [1, 2, 3, 4, 5, 8, 6, 7, 0, 9, 10], not the node ids: row 2
    // is node 3, the reverb, row 3 node 4, the send, row 5 node 8 and row 10 node 10, the output
    // with total latency 240.
    QCOMPARE(table->rowCount(), 11);
    QCOMPARE(rig.cell(0, 2), QString::fromUtf8("piano \u00B7 instrument"));
    QCOMPARE(rig.cell(2, 2), QString::fromUtf8("piano \u00B7 reverb hall"));
    // mix comes first, then the params sorted by name rather than in the export's size, decay,
    // damping order; the tooltip repeats the full text.
    QCOMPARE(rig.cell(2, 7), QStringLiteral("mix = 0.2, damping = 6000, decay = 2.4, size = 0.75"));
    QCOMPARE(table->item(2, 7)->toolTip(), rig.cell(2, 7));
    QCOMPARE(rig.cell(3, 2), QString::fromUtf8("lead \u2192 bus 1"));
    // The inputs column lists the source node ids: node 4 is fed by node 2, and the master sum in
    // row 8 by nodes 6, 7 and 8.
    QCOMPARE(rig.cell(3, 4), QStringLiteral("2"));
    QCOMPARE(rig.cell(3, 7), QStringLiteral("gain = -9 dB, pre-fader"));
    QCOMPARE(rig.cell(5, 1), QStringLiteral("latency delay"));
    QCOMPARE(rig.cell(8, 4), QStringLiteral("6, 7, 8"));
    QCOMPARE(rig.cell(10, 6), QStringLiteral("240"));
    // 11 nodes and 11 edges; 240 samples at 48000 Hz is 240 / 48000 = 5.00 ms.
    QCOMPARE(rig.view->caption()->full_text(),
             QString::fromUtf8("11 nodes \u00B7 11 connections \u00B7 built for 48000 Hz \u00B7 total latency 240 "
                               "samples (5.00 ms) \u00B7 listed in processing order"));
    // One row at a time is selected.
    QCOMPARE(table->selectionMode(), QAbstractItemView::SingleSelection);
    QCOMPARE(table->editTriggers(), QAbstractItemView::NoEditTriggers);
  }

  void theLoadPanelShowsFiguresOnlyForTheOwnerAfterACallback() {
    GraphRig rig;
    rig.compile_answering(kGraphViewGraph);
    GraphEngineLoadPanel* panel = rig.view->load_panel();
    // Shown means every readout visible and the idle line hidden, checked relative to the panel.
    const auto readouts_shown = [&] {
      for (auto* r : panel->readouts())
        if (!r->isVisibleTo(panel)) return false;
      return !panel->idle_line()->isVisibleTo(panel);
    };
    QVERIFY(!readouts_shown());
    QCOMPARE(panel->idle_line()->full_text(), QStringLiteral("No callback has run for this document yet. Press Play."));

    // This window plays, but no callback has run yet.
    tonvel_bridge::EngineStatistics stats;
    // Zero callbacks: this window now holds the engine, yet the readouts stay hidden.
    rig.play_with(stats);
    QCOMPARE(rig.w.audio.lender().window(), &rig.w.model);
    QVERIFY(!readouts_shown());

    stats.callbacks = 300;
    stats.p50_micros = 400;
    stats.p95_micros = 850;
    stats.p99_micros = 1200;
    stats.mean_micros = std::numeric_limits<double>::quiet_NaN();
    rig.play_with(stats);
    QVERIFY(readouts_shown());
    // The NaN mean shows as an en dash, and 1200 µs is written as 1.2 ms while 400 and 850 stay in
    // µs.
    QCOMPARE(panel->readouts()[0]->value(), QStringLiteral("300"));
    QCOMPARE(panel->readouts()[1]->value(), QString::fromUtf8("\u2013"));
    QCOMPARE(panel->readouts()[2]->value(), QString::fromUtf8("400 \u00B5s / 850 \u00B5s / 1.2 ms"));

    // Another window takes the engine: this one's last figures are no
    // longer shown.
    TestWindow other(rig.w);
    // The second window, built from the first, compiles and takes the engine; the transport still
    // holds the 300 callbacks, yet after refresh the panel hides them because this window no
    // longer owns the engine.
    QVERIFY(compile_with(other, compiled(), true));
    QCOMPARE(rig.w.audio.lender().window(), &other.model);
    QCOMPARE(rig.w.model.transport().engine_stats().callbacks, std::uint64_t{300});
    panel->refresh();
    QVERIFY(!readouts_shown());
    // The panel keeps its fixed width whatever it shows.
    QCOMPARE(panel->width(), GraphEngineLoadPanel::kWidth);
  }

  void rendersTheToolInBothAppearances() {
    for (const auto& [ap, name] : {std::pair{td::Appearance::light, "wave-lab-graph-light.png"},
                                   std::pair{td::Appearance::dark, "wave-lab-graph-dark.png"}}) {
      GraphRig rig;
      tonvel_ui::testing::dress_for_picture(*rig.view, ap);
      // The compile runs after dressing and before show; row 3, the send, is selected so the
      // picture shows a selected row.
      rig.compile_answering(kGraphViewGraph);
      tonvel_bridge::EngineStatistics stats;
      stats.callbacks = 48213;
      stats.mean_micros = 412.6;
      stats.p50_micros = 405;
      stats.p95_micros = 850;
      stats.p99_micros = 1200;
      stats.max_micros = 2345;
      stats.overruns = 2;
      stats.active_voices = 6;
      stats.peak_voices = 14;
      stats.clamped_samples = 3;
      rig.play_with(stats);
      rig.view->table()->selectRow(3);
      rig.view->show();
      QVERIFY(QTest::qWaitForWindowExposed(rig.view.get()));
      QCoreApplication::processEvents();
      QVERIFY(tonvel_ui::testing::save_picture(*rig.view, QString::fromLatin1(name)));
    }
    // The meters pictures are saved here as well, once after both appearances.
    QVERIFY(views::testing::save_wave_lab_meters_pictures());
  }
};

// Registers the test class with the shared runner; the .moc include follows because Q_OBJECT is
// declared in this .cpp.
TONVEL_QT_TEST(GraphInspectorViewTest)
#include "graph_inspector_view_test.moc"
