/*
 * Tests for the compiler workspace, which shows one artefact page at a time. The page is picked by
 * a button group whose choice is stored in a shared setting. CompilerSpaceRig joins a
 * memory-backed setting, a test window and an export dialog stub. It also offers helpers that
 * answer the compiler's queued JSON exports, click a page and read which buttons are checked. The
 * tests drive the fetch on opening, the empty states, sharing the page between two windows,
 * keeping tree state, revealing code, graph export and a tempo map that follows compiles.
 */
#include "tonvel_ui/views/compiler_space.hpp"

#include <QButtonGroup>
#include <QLineEdit>
#include <QSplitter>
#include <QTest>
#include <QToolButton>
#include <fstream>

#include "tonvel_ui/testing/model_test_support.hpp"
#include "tonvel_design/testing/qt_test_registry.hpp"
#include "tonvel_project/testing/package_layout.hpp"
#include "tonvel_design/widgets/indicators.hpp"
#include "tonvel_ui/models/compiler_inspector.hpp"
#include "tonvel_ui/models/shared_setting.hpp"
#include "tonvel_ui/models/source_edits.hpp"
#include "tonvel_ui/views/code/code_slot.hpp"
#include "tonvel_ui/views/graph_diagram.hpp"
#include "tonvel_ui/views/json_tree_view.hpp"
#include "tonvel_ui/views/pipeline_view.hpp"
#include "tonvel_ui/views/tempo_map_view.hpp"

using namespace tonvel_ui;
using namespace tonvel_ui::views;
using namespace tonvel_ui::models::testing;
namespace um = tonvel_ui::models;

namespace {

// This error object is the answer for an artefact that is absent, and the page for it then shows
// an empty state.
constexpr const char* kNoProgram = R"({"error": "there is no compiled program"})";
// The span covers bytes 3 to 9 of file 0. The reveal test expects exactly that selection in the
// main source.
constexpr const char* kAst = R"({"items": [{"kind": "Track", "span": {"file": 0, "start": 3, "end": 9}}]})";
// Two nodes and one edge, so the diagram shows two boxes. The text is also the exact content an
// export must write.
constexpr const char* kGraph = R"({"sample_rate": 48000, "nodes": [
  {"id": 1, "kind": {"op": "instrument", "track": 0}, "channels_in": 0, "channels_out": 2, "latency": 0, "total_latency": 0},
  {"id": 2, "kind": {"op": "output"}, "channels_in": 2, "channels_out": 2, "latency": 0, "total_latency": 0}],
  "edges": [{"from": 1, "to": 2}], "order": [1, 2], "output": 2, "total_latency": 0})";

// Members are built in declaration order. space comes last, so the window, the page setting and
// the fields the dialog lambda reads already exist when it is made.
struct CompilerSpaceRig {
  um::MemorySettings settings;
  um::SharedSetting page{settings, core::settings::kCompilerArtefact};
  TestWindow window;
  std::vector<QString> suggested;
  std::optional<std::filesystem::path> chosen;
  // This stands in for the save dialog. It records each suggested file name and returns whatever
  // chosen holds, and nullopt means the save was cancelled.
  CompilerSpace space{window.model, page, [this](QWidget*, const QString& name) {
                        suggested.push_back(name);
                        return chosen;
                      }};

  CompilerSpaceRig() { space.resize(900, 600); }
  // Answers are queued in the order given. The tests pass three per fetch, with the graph last.
  void answer(std::initializer_list<const char*> answers) {
    for (const char* a : answers) QVERIFY(window.compiler->answer_json(a));
  }
  void choose(const char* raw) {
    auto* group = space.findChild<QButtonGroup*>();
    const auto artefact = core::artefact_from_raw(raw);
    // The button id is the enum value of the artefact parsed from its raw name, so a raw name that
    // does not parse cannot be used here.
    group->button(static_cast<int>(*artefact))->click();
  }
  QStringList checked() const {
    QStringList out;
    for (auto* b : space.findChild<QButtonGroup*>()->buttons()) {
      // The result is empty when no button is checked, which is the case for a stored value that
      // names no page.
      if (b->isChecked()) out << b->text();
    }
    return out;
  }
  template <typename T>
  T* content() const {
    return qobject_cast<T*>(space.content());
  }
};

}  // namespace

class CompilerSpaceTest : public QObject {
  Q_OBJECT

 private slots:
  void opensOnThePipelineAndFetchesAtOnce() {
    CompilerSpaceRig s;
    QCOMPARE(s.space.picker()->objectName(), QStringLiteral("compiler-artefact"));
    QVERIFY(s.content<PipelineView>());
    QCOMPARE(s.checked(), QStringList{"Pipeline"});
    QVERIFY(!s.space.export_button()->isVisibleTo(&s.space));
    // Opening the workspace sends one export request at once. The loaded revision stays at -1
    // until that request is answered.
    QCOMPARE(s.window.compiler->count("export_json"), std::size_t{1});
    QCOMPARE(s.space.inspector().loaded_revision(), std::int64_t{-1});
  }

  void pagesWithoutArtefactsShowTheirEmptyStates() {
    CompilerSpaceRig s;
    // The first answer is the literal JSON null and the other two are error objects, so no
    // artefact loads.
    s.answer({"null", kNoProgram, kNoProgram});
    s.choose("ast");
    QVERIFY(qobject_cast<tonvel_design::widgets::EmptyState*>(s.space.content()));
    QVERIFY(s.space.export_button()->isVisibleTo(&s.space));
    // A tree page without data shows the export button but disables it.
    QVERIFY(!s.space.export_button()->isEnabled());
    s.choose("program");
    QVERIFY(qobject_cast<tonvel_design::widgets::EmptyState*>(s.space.content()));
    s.choose("diagram");
    QVERIFY(qobject_cast<tonvel_design::widgets::EmptyState*>(s.space.content()));
    s.choose("tempo");
    QVERIFY(s.content<TempoMapView>());
    QVERIFY(!s.content<TempoMapView>()->splitter());
    // The tempo page has no export, so the button is hidden.
    QVERIFY(!s.space.export_button()->isVisibleTo(&s.space));
  }

  void aStoredValueThatIsNoPageShowsThePipeline() {
    CompilerSpaceRig s;
    // "Graph" with a capital letter matches no page, so the pipeline is shown and no button is
    // checked.
    s.page.set_value(QStringLiteral("Graph"));
    QVERIFY(s.content<PipelineView>());
    QCOMPARE(s.checked(), QStringList{});
    QVERIFY(!s.space.export_button()->isVisibleTo(&s.space));
  }

  // Every window shows the page last chosen in any of them.
  void thePagePickerIsSharedByTwoWindows() {
    CompilerSpaceRig s;
    TestWindow second;
    CompilerSpace other(second.model, s.page);
    s.choose("tempo");
    // The choice is stored under "compilerArtefact", and the other window's space follows that
    // setting.
    QCOMPARE(s.settings.values.at("compilerArtefact").toString(), QStringLiteral("tempo"));
    QVERIFY(qobject_cast<TempoMapView*>(other.content()));
    QCOMPARE(other.page(), core::CompilerArtefact::tempo);
    for (auto* b : other.findChild<QButtonGroup*>()->buttons()) QCOMPARE(b->isChecked(), b->text() == "Tempo Map");
    // Clicking the page already shown keeps it checked.
    s.choose("tempo");
    QCOMPARE(s.checked(), QStringList{"Tempo Map"});
  }

  void treesComeBackWithTheirExpansionAndAFreshSearch() {
    CompilerSpaceRig s;
    s.answer({kAst, kNoProgram, kNoProgram});
    s.choose("ast");
    auto* tree = s.content<JSONTreeView>();
    QVERIFY(tree);
    QVERIFY(s.space.export_button()->isEnabled());
    auto* search = tree->findChild<QLineEdit*>(QStringLiteral("json-search"));
    QTest::keyClicks(search, "kind");
    QVERIFY(tree->tree().expanded().contains("items/0"));
    s.choose("program");
    s.choose("ast");
    tree = s.content<JSONTreeView>();
    // Coming back to the tree keeps its expanded paths but clears the search text and its matches.
    QVERIFY(tree->tree().expanded().contains("items/0"));
    QCOMPARE(tree->findChild<QLineEdit*>(QStringLiteral("json-search"))->text(), QString());
    QVERIFY(tree->matches().empty());

    // A new compile replaces the tree under the view, which keeps its search.
    QTest::keyClicks(tree->findChild<QLineEdit*>(QStringLiteral("json-search")), "track");
    // After the compile, the same view is reused with a new tree. Its search "track" matches only
    // items/0/kind, the Track entry, and not Bus.
    QVERIFY(compile_with(s.window));
    s.answer({R"({"items": [{"kind": "Track"}, {"kind": "Bus"}]})", kNoProgram, kNoProgram});
    QCOMPARE(s.content<JSONTreeView>(), tree);
    QCOMPARE(tree->matches(), std::vector<std::string>{"items/0/kind"});
    QCOMPARE(tree->rows().rows().size(), std::size_t{5});
  }

  void revealFromATreeLandsInTheCode() {
    CompilerSpaceRig s;
    // The code workspace's editor over the same model.
    CodeEditor editor(s.window.clock);
    CodeSlot slot(s.window.model, editor);
    QVERIFY(editor.text().size() >= 9);
    s.answer({kAst, kNoProgram, kNoProgram});
    s.choose("ast");
    auto* tree = s.content<JSONTreeView>();
    tree->list()->setFocus();
    tree->findChild<QLineEdit*>(QStringLiteral("json-search"))->setText(QStringLiteral("Track"));
    // Return on the list, with a search matching the Track entry, asks the sources to reveal that
    // node's span in the main file. The model then switches to the code space.
    QTest::keyClick(tree->list(), Qt::Key_Return);
    const auto& request = s.window.model.sources().reveal_request();
    QVERIFY(request);
    QCOMPARE(request->path, s.window.project().main_path());
    QCOMPARE(request->utf8_start, std::int64_t{3});
    QCOMPARE(s.window.model.space(), core::Space::code);
    // The editor over the same model selects bytes 3 to 9 from kAst's span.
    QCOMPARE(editor.textCursor().selectionStart(), 3);
    QCOMPARE(editor.textCursor().selectionEnd(), 9);
  }

  void theGraphPageAndItsExport() {
    tonvel_project::testing::TempDir dir;
    CompilerSpaceRig s;
    s.answer({kAst, kNoProgram, kGraph});
    s.choose("diagram");
    auto* diagram = s.content<GraphDiagram>();
    QVERIFY(diagram);
    QCOMPARE(diagram->boxes().size(), std::size_t{2});
    s.chosen = std::nullopt;
    s.space.export_current();
    // The suggested name is "Untitled.graph.json". Cancelling writes nothing and sets no message.
    QCOMPARE(s.suggested, std::vector<QString>{"Untitled.graph.json"});
    QVERIFY(!s.space.inspector().message());
    s.chosen = dir / "g.json";
    s.space.export_button()->click();
    // The message gives the file name and the byte count, which equals the length of kGraph
    // because the text is written unchanged.
    QCOMPARE(s.space.message_text(), QStringLiteral("Wrote g.json (%1 bytes)").arg(std::string_view(kGraph).size()));
    std::ifstream in(dir / "g.json");
    QCOMPARE(std::string(std::istreambuf_iterator<char>(in), {}), std::string(kGraph));
    // The DSP IR page exports the same text under the same name.
    s.choose("graph");
    s.space.export_current();
    QCOMPARE(s.suggested.back(), QStringLiteral("Untitled.graph.json"));

    // The diagram keeps its selection through a new graph.
    s.choose("diagram");
    diagram = s.content<GraphDiagram>();
    diagram->click(1);
    QVERIFY(compile_with(s.window));
    s.answer({kAst, kNoProgram, kGraph});
    // A new compile with the same graph keeps the same diagram widget and its selected node 1.
    QCOMPARE(s.content<GraphDiagram>(), diagram);
    QCOMPARE(diagram->selected(), std::optional<core::NodeID>(1));
    // A graph that no longer decodes: "No graph" in its place.
    s.window.model.sources().set_text("// edited\n", s.window.project().main_path());
    QVERIFY(compile_with(s.window));
    // A "nodes" value that is not a list does not decode, so the page swaps to an empty state.
    s.answer({kAst, kNoProgram, R"({"nodes": "none"})"});
    QVERIFY(qobject_cast<tonvel_design::widgets::EmptyState*>(s.space.content()));
  }

  void theTempoPageFollowsTheTimeline() {
    CompilerSpaceRig s;
    s.choose("tempo");
    // Before any compile with a timeline, the tempo page has no splitter, and the compile below
    // gives it its three tables.
    QVERIFY(!s.content<TempoMapView>()->splitter());
    auto timeline = two_tracks();
    timeline.tempo = {{0, 0, 120, 0.25, false}};
    QVERIFY(compile_with(s.window, compiled(timeline)));
    QVERIFY(s.content<TempoMapView>()->splitter());
    QCOMPARE(s.content<TempoMapView>()->splitter()->count(), 3);
  }
};

TONVEL_QT_TEST(CompilerSpaceTest)
#include "compiler_space_test.moc"
