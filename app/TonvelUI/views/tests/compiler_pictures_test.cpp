// Renders the compiler workspace on the bundled example, compiled by the
// library's own session, in both appearances into PNG files in the build
// folder for a person to look at: the pipeline page, the program's tree in
// the middle of a search, the mixing graph with a node selected, and the
// tempo map. Behaviour is checked elsewhere; here only that each picture
// is made, on the workspace's own colours.

#include <QButtonGroup>
#include <QDir>
#include <QLineEdit>
#include <QSignalSpy>
#include <QTest>

#include "tonvel_design/testing/qt_test_registry.hpp"
#include "tonvel_design/widgets/paint.hpp"
#include "tonvel_design/widgets/theme.hpp"
#include "tonvel_ui/models/compiler_inspector.hpp"
#include "tonvel_ui/models/shared_setting.hpp"
#include "tonvel_ui/testing/model_test_support.hpp"
#include "tonvel_ui/testing/pictures.hpp"
#include "tonvel_ui/views/compiler_space.hpp"
#include "tonvel_ui/views/graph_diagram.hpp"
#include "tonvel_ui/views/json_tree_view.hpp"

using namespace tonvel_ui;
using namespace tonvel_ui::views;
using namespace tonvel_ui::models::testing;
namespace td = tonvel_design::core;
namespace tw = tonvel_design::widgets;

class CompilerPicturesTest : public QObject {
  Q_OBJECT

 private slots:
  void rendersTheWorkspaceInBothAppearances() {
    auto doc = models::TonvelDocument::open(TONVEL_EXAMPLES "/first_light.tonvel");
    QVERIFY(doc);
    FakeAudio audio;
    models::ManualScheduler clock;
    models::ManualExecutor executor;
    models::DocumentModel model(**doc, {audio, clock, executor, library_compiler()});
    QVERIFY(compile_and_wait(model));
    models::MemorySettings settings;
    models::SharedSetting page(settings, core::settings::kCompilerArtefact);

    for (const auto& [ap, suffix] : {std::pair{td::Appearance::light, "-light.png"},
                                     std::pair{td::Appearance::dark, "-dark.png"}}) {
      page.set_value(QStringLiteral("pipeline"));
      CompilerSpace space(model, page);
      QSignalSpy fetched(&space.inspector(), &models::CompilerInspector::artefactsChanged);
      QVERIFY(wait_until([&] { return fetched.count() == 1; }));
      space.setPalette(tw::palette_for(ap));
      space.resize(1200, 760);
      space.show();
      QVERIFY(QTest::qWaitForWindowExposed(&space));

      const auto save = [&](const char* name) {
        QCoreApplication::processEvents();
        const QImage image = space.grab().toImage();
        QVERIFY(!image.isNull());
        QCOMPARE(image.pixelColor(2, 2), tw::to_qcolor(td::color(td::ColorToken::well, ap)));
        QVERIFY(tonvel_ui::testing::save_picture(image, QString(name) + suffix));
      };
      save("compiler-pipeline");

      page.set_value(QStringLiteral("program"));
      auto* tree = qobject_cast<JSONTreeView*>(space.content());
      QVERIFY(tree);
      QTest::keyClicks(tree->findChild<QLineEdit*>(QStringLiteral("json-search")), "velocity");
      tree->step(+1);
      tree->step(+1);
      save("compiler-tree");

      page.set_value(QStringLiteral("diagram"));
      auto* diagram = qobject_cast<GraphDiagram*>(space.content());
      QVERIFY(diagram);
      // The first send, with its connections lit.
      for (const auto& n : space.inspector().graph()->nodes) {
        if (n.kind.op == "send") {
          diagram->click(n.id);
          break;
        }
      }
      QVERIFY(diagram->selected());
      save("compiler-graph");

      page.set_value(QStringLiteral("tempo"));
      save("compiler-tempo");
    }
  }
};

TONVEL_QT_TEST(CompilerPicturesTest)
#include "compiler_pictures_test.moc"
