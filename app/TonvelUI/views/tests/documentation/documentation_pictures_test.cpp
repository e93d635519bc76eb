// Pictures of the documentation workspace in both appearances, written
// beside the test binary for a person to look at: the contents beside a
// chapter with every kind of block, and the examples chapter with a
// finished run, a render and a listing; then the hits of a search.

#include <QLineEdit>
#include <QToolButton>

#include "docs_fixture.hpp"
#include "tonvel_design/testing/qt_test_registry.hpp"
#include "tonvel_ui/testing/pictures.hpp"
#include "tonvel_design/widgets/paint.hpp"
#include "tonvel_design/widgets/theme.hpp"
#include "tonvel_ui/models/manual/doc_runner.hpp"
#include "tonvel_ui/views/documentation/chapter_view.hpp"
#include "tonvel_ui/views/documentation/code_block_view.hpp"

using namespace tonvel_ui;
using namespace tonvel_ui::views::docs_testing;
namespace td = tonvel_design::core;
namespace tw = tonvel_design::widgets;

class DocumentationPicturesTest : public QObject {
  Q_OBJECT

 private slots:
  void drawsTheWorkspaceInBothAppearances() {
    for (const auto& [ap, suffix] :
         {std::pair{td::Appearance::light, "light"}, std::pair{td::Appearance::dark, "dark"}}) {
      DocsRig rig;
      auto& space = rig.make();
      space.setPalette(tw::palette_for(ap));
      space.resize(1300, 900);
      QVERIFY(QTest::qWaitForWindowExposed(&space));
      QVERIFY(tonvel_ui::testing::save_picture(space, QStringLiteral("documentation-%1.png").arg(suffix)));

      // The examples: the error block run, the program rendered and playing.
      space.go("examples", std::nullopt, true);
      auto blocks = space.chapter_view()->findChildren<views::CodeBlockView*>();
      QCOMPARE(blocks.size(), qsizetype(3));
      models::DocRunner& runner = space.chapter_view()->runner();
      blocks[0]->run_button()->click();
      blocks[1]->listen_button()->click();
      blocks[2]->run_button()->click();
      QVERIFY(QTest::qWaitFor(
          [&] {
            rig.executor.run_all();  // the render is decoded on the executor
            return runner.playing() == 2 && runner.busy().empty();
          },
          60000));
      QVERIFY(tonvel_ui::testing::save_picture(space, QStringLiteral("documentation-examples-%1.png").arg(suffix)));

      QTest::keyClicks(space.search_field(), "chapter");
      rig.executor.run_all();
      QVERIFY(QTest::qWaitFor([&] { return space.has_index(); }));
      QVERIFY(tonvel_ui::testing::save_picture(space, QStringLiteral("documentation-hits-%1.png").arg(suffix)));
    }
  }
};

TONVEL_QT_TEST(DocumentationPicturesTest)
#include "documentation_pictures_test.moc"
