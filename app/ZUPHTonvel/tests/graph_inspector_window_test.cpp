// The wave lab's graph tool as a document window shows it: the wave lab
// opened by the window's own workspace picker, the tool chosen in its list,
// the graph listed after a compile, over the models' fake compiler.

#include <QListWidget>
#include <QTableWidget>
#include <QTest>

#include "tonvel_design/testing/qt_test_registry.hpp"
#include "shell_fixture.hpp"
#include "wave_lab_fixture.hpp"
#include "tonvel_design/widgets/indicators.hpp"
#include "tonvel_ui/views/root_view.hpp"
#include "tonvel_ui/views/wavelab/graph_inspector_view.hpp"
#include "tonvel_ui/views/wavelab/wave_lab_space.hpp"
#include "zuph/document_window.hpp"

using namespace zuph;
using namespace zuph::testing;
using tonvel_ui::views::GraphInspectorView;
using tonvel_ui::views::WaveLabSpace;

class GraphInspectorWindowTest : public QObject {
  Q_OBJECT

 private slots:
  void theWindowShowsTheCompiledGraphInTheWaveLab() {
    Shell shell;
    DocumentWindow* w = shell.window();
    WaveLabSpace* space = open_wave_lab(w);
    QVERIFY(space != nullptr);

    QCOMPARE(space->tool_list()->item(static_cast<int>(tonvel_ui::core::WaveLabTool::graph))->text(),
             QStringLiteral("DSP Graph"));
    auto* view = qobject_cast<GraphInspectorView*>(pick_wave_lab_tool(space, tonvel_ui::core::WaveLabTool::graph));
    QCOMPARE(shell.settings.value("waveLabTool")->toString(), QStringLiteral("graph"));
    QVERIFY(view != nullptr);
    QCOMPARE(view->objectName(), QStringLiteral("wavelab-tool-graph"));
    QTRY_VERIFY(view->empty_state()->isVisible());
    QCOMPARE(view->empty_state()->title(), QStringLiteral("No graph"));

    // The window compiles; the tool asks the session for its graph.
    auto* compiler = shell.compilers.front();
    QVERIFY(compiler->answer_compile(tonvel_ui::models::testing::compiled()));
    QCOMPARE(compiler->calls.back(), std::string("export_json graph"));
    QVERIFY(compiler->answer_json(R"({"sample_rate": 48000, "nodes": [
        {"id": 1, "kind": {"op": "instrument", "track": 1}, "channels_out": 2},
        {"id": 2, "kind": {"op": "output"}, "channels_in": 2, "channels_out": 2}],
        "edges": [{"from": 1, "to": 2}], "order": [1, 2]})"));
    while (shell.executor.run_next()) {
    }
    auto* table = space->findChild<QTableWidget*>(QStringLiteral("graph-table"));
    QVERIFY(table != nullptr);
    QTRY_VERIFY(table->isVisible());
    QCOMPARE(table->rowCount(), 2);
    QCOMPARE(table->item(0, 2)->text(), QString::fromUtf8("lead \u00B7 instrument"));
    QVERIFY(!view->empty_state()->isVisible());
  }
};

TONVEL_QT_TEST(GraphInspectorWindowTest)
#include "graph_inspector_window_test.moc"
