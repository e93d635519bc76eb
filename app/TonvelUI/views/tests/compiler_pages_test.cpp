/*
 * Tests for three compiler pages: the mixing graph diagram, the tempo map and the compile pipeline
 * summary. The helpers below build a three-node graph, a timeline whose one track has a
 * markup-like name, and diagnostics in a fixed file. Each test builds its page over those values
 * and then checks the text the page shows. It then clicks or types into the page and checks how
 * the selection, the badge or the diagnostic rows change. It also checks that any label with text
 * uses plain-text format, so markup in names or messages is shown as written.
 */
#include <QLabel>
#include <QListView>
#include <QSplitter>
#include <QTest>

#include "tonvel_design/testing/qt_test_registry.hpp"
#include "tonvel_design/widgets/indicators.hpp"
#include "tonvel_design/widgets/paint.hpp"
#include "tonvel_design/widgets/theme.hpp"
#include "tonvel_ui/models/source_edits.hpp"
#include "tonvel_ui/testing/model_test_support.hpp"
#include "tonvel_ui/views/graph_diagram.hpp"
#include "tonvel_ui/views/lab_text.hpp"
#include "tonvel_ui/views/pipeline_view.hpp"
#include "tonvel_ui/views/tempo_map_view.hpp"

using namespace tonvel_ui;
using namespace tonvel_ui::views;
using namespace tonvel_ui::models::testing;

namespace {

// Every node gets two channels in and two out, and its total latency equals its own. The expected
// texts therefore give "accumulated" the same number as "own latency", for example 64 and 64 on
// the output node.
core::GraphNode node(std::int64_t id, core::GraphNode::Kind kind, std::int64_t latency = 0) {
  core::GraphNode n;
  n.id = id;
  n.kind = std::move(kind);
  n.channels_in = 2;
  n.channels_out = 2;
  n.latency = latency;
  n.total_latency = latency;
  return n;
}

// keys → fader → output, with a track named like markup.
core::GraphDocument three_nodes() {
  // The instrument points at track 0, which named_track supplies, so the first box's accessible
  // name takes that track's markup-like name.
  core::GraphNode::Kind instrument("instrument");
  instrument.track = 0;
  core::GraphNode::Kind fader("fader");
  fader.strip = core::GraphNode::Strip{"track", 0};
  // The fields are: 48000 Hz, three nodes, edges 1→2 and 2→3, order 1,2,3, output node 3 and total
  // latency 64. At 48000 Hz, 64 samples is 64/48000 s ≈ 1.33 ms, the figure the summary line must
  // show.
  return {48000, {node(1, instrument), node(2, fader), node(3, core::GraphNode::Kind("output"), 64)},
          {{1, 2}, {2, 3}}, {1, 2, 3}, 3, 64};
}

tonvel_bridge::Timeline named_track() {
  tonvel_bridge::Timeline t;
  tonvel_bridge::TimelineTrack track;
  track.id = 0;
  // The name holds HTML tags so that any label or accessible name that rendered rich text would
  // differ from the literal string expected below.
  track.name = "<img src=\"/etc/hosts\"><b>x</b>";
  t.tracks = {track};
  return t;
}

tonvel_bridge::TonvelDiagnostic diagnostic(const char* code, const char* message, std::int64_t start) {
  tonvel_bridge::TonvelDiagnostic d;
  d.code = code;
  d.message = message;
  d.file = "src/main.tonvel";
  d.start = start;
  // Each diagnostic spans two bytes from its start. The pipeline test later checks that a reveal
  // lands on the first start, 10.
  d.end = start + 2;
  return d;
}

}  // namespace

class CompilerPagesTest : public QObject {
  Q_OBJECT

 private slots:
  void aNodeClickSelectsAndASecondClears() {
    GraphDiagram diagram(three_nodes(), named_track());
    diagram.resize(800, 300);
    diagram.show();
    QCOMPARE(diagram.findChild<QWidget*>(QStringLiteral("graph-diagram")) != nullptr, true);
    // Two connections come from the two edges, and the latency figure is derived as in
    // three_nodes.
    QCOMPARE(diagram.summary_text(), QStringLiteral("3 nodes · 2 connections · 48000 Hz · total latency 64 samples (1.33 ms)"));
    const QString hint = diagram.selection_text();
    QVERIFY(hint.startsWith(QStringLiteral("Signal flows left to right.")));
    auto boxes = diagram.boxes();
    QCOMPARE(boxes.size(), std::size_t{3});
    // Boxes stand where the layout puts them, on a drawing of its size.
    QCOMPARE(boxes[2]->geometry(), QRect(428, 20, 150, 46));
    QCOMPARE(diagram.canvas()->size(), QSize(598, 86));
    QTest::mouseClick(boxes[2], Qt::LeftButton);
    QCOMPARE(diagram.selected(), std::optional<core::NodeID>(3));
    QCOMPARE(diagram.selection_text(), QStringLiteral("node 3: 2 in → 2 out · own latency 64 · accumulated 64 samples"));
    QTest::mouseClick(boxes[1], Qt::LeftButton);
    QCOMPARE(diagram.selected(), std::optional<core::NodeID>(2));
    // A second click on the node already selected clears the selection, and the text goes back to
    // the hint.
    QTest::mouseClick(boxes[1], Qt::LeftButton);
    QCOMPARE(diagram.selected(), std::nullopt);
    QCOMPARE(diagram.selection_text(), hint);
    // Keyboard: a focused box takes Space like any button.
    boxes[0]->setFocus();
    QTest::keyClick(boxes[0], Qt::Key_Space);
    QCOMPARE(diagram.selected(), std::optional<core::NodeID>(1));
    // Names from the code read as plain text.
    QCOMPARE(boxes[0]->accessibleName(), QStringLiteral("Instrument, <img src=\"/etc/hosts\"><b>x</b>"));
    QCOMPARE(boxes[0]->accessibleDescription(), QStringLiteral("latency 0 samples, accumulated 0"));
    // A new graph without the selected node: nothing selected is shown.
    core::GraphDocument other = three_nodes();
    other.nodes.erase(other.nodes.begin());
    diagram.set_graph(other, std::nullopt);
    // The selected id is still 1 although node 1 was erased. The text falls back to the hint, so a
    // selection whose node is missing is kept but not shown.
    QCOMPARE(diagram.selected(), std::optional<core::NodeID>(1));
    QCOMPARE(diagram.selection_text(), hint);
    QCOMPARE(diagram.boxes().size(), std::size_t{2});
    for (auto* label : diagram.findChildren<QLabel*>()) {
      // Empty labels are skipped. Every label with text must use plain format, or the markup-like
      // track name would render as HTML.
      if (!label->text().isEmpty()) QCOMPARE(label->textFormat(), Qt::PlainText);
    }
  }

  void tempoTables() {
    TempoMapView empty(std::nullopt);
    // With no timeline the view builds no splitter and shows an empty state instead.
    QVERIFY(!empty.splitter());
    QVERIFY(empty.findChild<tonvel_design::widgets::EmptyState*>());

    tonvel_bridge::Timeline t;
    // One tempo point at 120 with 0.25 and a false flag. The row below must read 120.000, 1/4 and
    // "constant".
    t.tempo = {{0, 0, 120, 0.25, false}};
    t.signatures = {{4, 2, 6, 8}};
    TempoMapView view(t);
    QVERIFY(view.splitter());
    QCOMPARE(view.splitter()->count(), 3);
    // The first of the three panels must be at least 220 pixels wide.
    QVERIFY(view.splitter()->widget(0)->minimumWidth() >= 220);
    QList<QListView*> lists;
    for (const char* title : {"Tempo", "Time signatures", "Markers"}) {
      for (auto* list : view.findChildren<QListView*>()) {
        // The lists are collected in title order, so lists[0], lists[1] and lists[2] are tempo,
        // signatures and markers, whatever order findChildren returns them in.
        if (list->accessibleName() == QLatin1String(title)) lists << list;
      }
    }
    QCOMPARE(lists.size(), 3);
    QCOMPARE(lists[0]->model()->index(0, 0).data(Qt::AccessibleTextRole).toString(),
             QStringLiteral("0:00.000, 0, 120.000, 1/4, constant"));
    QCOMPARE(lists[1]->model()->index(0, 0).data(Qt::AccessibleTextRole).toString(),
             QStringLiteral("0:04.000, 2, 6/8"));
    // The markers table is empty: "None" above it, the note under every table.
    QCOMPARE(lists[2]->model()->rowCount(), 0);
    int nones = 0;
    int notes = 0;
    for (auto* label : view.findChildren<TokenLabel*>()) {
      // Each comparison yields a bool that adds 0 or 1. The counts expect one "None" for the empty
      // markers table and one note under each of the three tables.
      nones += label->full_text() == QStringLiteral("None");
      notes += label->full_text().startsWith(QStringLiteral("Positions are in whole notes"));
    }
    QCOMPARE(nones, 1);
    QCOMPARE(notes, 3);
    // Row cells are drawn in the text colour of the window's appearance:
    // dark on light, light on dark, never lost against the panel.
    namespace td = tonvel_design::core;
    namespace tw = tonvel_design::widgets;
    for (const td::Appearance ap : {td::Appearance::light, td::Appearance::dark}) {
      QWidget window;
      window.setPalette(tw::palette_for(ap));
      window.resize(900, 300);
      // The page is a child of the window, so the window's palette and the window's own painting
      // decide the colours grabbed below.
      auto* page = new TempoMapView(t, &window);
      page->resize(window.size());
      window.show();
      QVERIFY(QTest::qWaitForWindowExposed(&window));
      QListView* tempo = nullptr;
      for (auto* list : page->findChildren<QListView*>()) {
        if (list->accessibleName() == QLatin1String("Tempo")) tempo = list;
      }
      QVERIFY(tempo);
      const QRect cells = tempo->visualRect(tempo->model()->index(0, 0));
      QVERIFY(!cells.isEmpty());
      // The window's own rendering, so the row is seen on what lies under it.
      const QImage row = window.grab(QRect(tempo->viewport()->mapTo(&window, cells.topLeft()), cells.size())).toImage();
      // These start at the opposite ends of the 0–255 lightness range, so the scan narrows them to
      // the real darkest and lightest pixels of the row.
      int darkest = 255;
      int lightest = 0;
      for (int y = 0; y < row.height(); ++y) {
        for (int x = 0; x < row.width(); ++x) {
          const int l = row.pixelColor(x, y).lightness();
          darkest = std::min(darkest, l);
          lightest = std::max(lightest, l);
        }
      }
      // A light appearance needs some pixel darker than 100, a dark one some pixel lighter than
      // 160, which shows text standing out from the panel.
      if (ap == td::Appearance::light) QVERIFY2(darkest < 100, "light rows need dark text");
      else QVERIFY2(lightest > 160, "dark rows need light text");
    }
  }

  void pipelineFollowsTheCompileCycle() {
    TestWindow w;
    // The page reads the window's compile cycle, its project and its sources, so an edit made
    // through w.model.sources() is seen by the badge.
    PipelineView page(w.cycle(), w.project(), w.model.sources());
    page.resize(900, 700);
    QCOMPARE(page.badge_text(), QStringLiteral("Not compiled"));
    // Before any compile every figure is zero.
    QCOMPARE(page.total_text(),
             QStringLiteral("0 µs wall clock, of which 0 µs outside the four phases (overrides, JSON, cache lookup)"));
    QVERIFY(page.findChild<QWidget*>(QStringLiteral("compiler-counters")));
    QVERIFY(page.code_rows().empty());

    auto answer = compiled();
    auto& result = *answer;
    // The four phases add up to 100+300+500+100 = 1000 µs. Of the 1500 µs total, 500 µs fall
    // outside them, and the total is shown as 1.5 ms.
    result.stats.total_us = 1500;
    result.stats.lex_us = 100;
    result.stats.parse_us = 300;
    result.stats.sema_us = 500;
    result.stats.graph_us = 100;
    result.diagnostics = {diagnostic("S2001", "first <b>S2001</b>", 10), diagnostic("P1004", "a P1004", 20),
                          diagnostic("S2001", "second S2001", 30)};
    QVERIFY(compile_with(w, answer));
    QCOMPARE(page.badge_text(), QStringLiteral("Succeeded"));
    QCOMPARE(page.total_text(),
             QStringLiteral("1.5 ms wall clock, of which 500 µs outside the four phases (overrides, JSON, cache lookup)"));
    const auto rows = page.code_rows();
    // The three diagnostics collapse into one row per code, sorted by code, so P1004 comes before
    // S2001, and S2001 counts 2.
    QCOMPARE(rows.size(), std::size_t{2});
    QCOMPARE(rows[0]->code(), QStringLiteral("P1004"));
    QCOMPARE(rows[1]->code(), QStringLiteral("S2001"));
    QCOMPARE(rows[1]->count(), std::size_t{2});
    // A row keeps the message of the first diagnostic with its code, markup included, and clicking
    // it reveals that diagnostic's start, 10.
    QCOMPARE(rows[1]->message(), QStringLiteral("first <b>S2001</b>"));
    QCOMPARE(rows[1]->toolTip(), QStringLiteral("Show the first one in the code"));
    rows[1]->click();
    const auto& request = w.model.sources().reveal_request();
    QVERIFY(request);
    QCOMPARE(request->utf8_start, std::int64_t{10});
    // An edit after the compile.
    w.model.sources().set_text("// edited\n", w.project().main_path());
    QCOMPARE(page.badge_text(), QStringLiteral("Succeeded (source edited since)"));
    // A compile with an error returns false. The badge then says the earlier program stays in use.
    QVERIFY(!compile_with(w, with_errors({diagnostic("P1004", "broken", 1)})));
    QCOMPARE(page.badge_text(), QStringLiteral("Failed — the previous program is kept"));
    for (auto* label : page.findChildren<QLabel*>()) {
      if (!label->text().isEmpty()) QCOMPARE(label->textFormat(), Qt::PlainText);
    }
  }
};

TONVEL_QT_TEST(CompilerPagesTest)
#include "compiler_pages_test.moc"
