#include <QCoreApplication>
#include <QSignalSpy>
#include <QTest>
#include <expected>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>

#include "tonvel_design/testing/qt_test_registry.hpp"
#include "tonvel_project/testing/package_layout.hpp"
#include "tonvel_ui/models/manual/documentation_model.hpp"
#include "tonvel_ui/models/settings_store.hpp"
#include "tonvel_ui/testing/fake_window_services.hpp"
#include "tonvel_ui/testing/manual_executor.hpp"
#include "tonvel_ui/testing/model_test_support.hpp"

using tonvel_project::testing::TempDir;
using tonvel_project::testing::write_file;
using tonvel_ui::models::DocumentationModel;
using tonvel_ui::models::ManualExecutor;
using tonvel_ui::models::ManualScheduler;
using tonvel_ui::models::MemorySettings;
using tonvel_ui::models::testing::FakeAudio;
using tonvel_ui::models::testing::FakeWindowServices;
using tonvel_ui::models::testing::wait_until;

namespace {

// What opening the manual answers.
using Opened = std::expected<bool, std::string>;

// Three chapters in two sections: enough to move forward, back and by step.
struct DocsModelRig {
  explicit DocsModelRig(std::optional<std::filesystem::path> root = std::nullopt) {
    write_file(dir.path() / "manual/manifest.json",
               R"({"chapters":[
 {"id":"one","title":"One","file":"one.md","section":"Start","language":"en","order":1},
 {"id":"two","title":"Two","file":"two.md","section":"Start","language":"en","order":2},
 {"id":"three","title":"Three","file":"three.md","section":"More","language":"en","order":3}
]})");
    write_file(dir.path() / "manual/one.md", "# One\n\nThe first words.\n");
    write_file(dir.path() / "manual/two.md", "# Two\n\n## Middle\n\nThe zebra lives here.\n");
    write_file(dir.path() / "manual/three.md", "# Three\n\nThe last words.\n");
    model = std::make_unique<DocumentationModel>(DocumentationModel::Services{
        settings, clock, executor, audio, root ? root : std::optional(dir.path() / "manual"), window});
  }

  TempDir dir;
  MemorySettings settings;
  ManualScheduler clock;
  ManualExecutor executor;
  FakeAudio audio;
  FakeWindowServices window;
  std::unique_ptr<DocumentationModel> model;
};

}  // namespace

class DocumentationModelTest : public QObject {
  Q_OBJECT

 private slots:
  void theManualAndItsIndexOutliveAVisitWhileThePageStartsFresh() {
    DocsModelRig rig;
    QSignalSpy indexed(rig.model.get(), &DocumentationModel::indexChanged);
    QCOMPARE(rig.model->open(), Opened(true));
    // The stored last chapter is not in this manual: the first chapter opens.
    QCOMPARE(rig.model->navigation().current, std::optional<std::string>("one"));
    QCOMPARE(rig.executor.pending(), std::size_t(1));
    QVERIFY(rig.model->index() == nullptr);
    rig.executor.run_all();
    QVERIFY(wait_until([&] { return rig.model->index() != nullptr; }));
    QCOMPARE(indexed.count(), 1);
    QVERIFY(!rig.model->index()->search("zebra", 5).empty());

    // Moving remembers the chapter; the history belongs to the visit.
    QVERIFY(rig.model->go("two", std::string("middle"), true));
    QVERIFY(rig.model->step(1));
    QCOMPARE(rig.model->navigation().current, std::optional<std::string>("three"));
    QCOMPARE(rig.settings.values["docsLastChapter"].toString(), QStringLiteral("three"));
    QVERIFY(rig.model->go_back());
    QCOMPARE(rig.model->navigation().current, std::optional<std::string>("two"));
    QVERIFY(rig.model->go_forward());
    QVERIFY(!rig.model->go("nowhere", std::nullopt, true));
    QVERIFY(!rig.model->go_forward());
    // Opening again within the visit changes nothing.
    const auto before = rig.model->navigation();
    QCOMPARE(rig.model->open(), Opened(true));
    QCOMPARE(rig.model->navigation(), before);

    // A new visit: no history, at the remembered chapter, with the launch
    // keys read again; the manual and its index stay, and are not built again.
    rig.settings.values["editorFontSize"] = 17.0;
    rig.settings.values["TonvelDocsSearch"] = QStringLiteral("zebra");
    const auto* manual = &*rig.model->manual();
    const auto* index = rig.model->index().get();
    rig.model->reset();
    QCOMPARE(rig.model->navigation(), tonvel_ui::core::DocNavigation{});
    QCOMPARE(rig.model->open(), Opened(true));
    QCOMPARE(rig.model->navigation().current, std::optional<std::string>("three"));
    QVERIFY(rig.model->navigation().back.empty());
    QCOMPARE(rig.model->font_size(), 17.0);
    QCOMPARE(rig.model->launch_search(), std::optional<std::string>("zebra"));
    QCOMPARE(&*rig.model->manual(), manual);
    QCOMPARE(rig.model->index().get(), index);
    QCOMPARE(rig.executor.pending(), std::size_t(0));
    QCOMPARE(indexed.count(), 1);
  }

  void aMissingOrBrokenManualIsTriedAgainAtTheNextOpening() {
    // No folder: nothing to show, no error, and no index build.
    DocsModelRig missing(std::filesystem::path("/nonexistent/manual"));
    QCOMPARE(missing.model->open(), Opened(false));
    QVERIFY(!missing.model->manual());
    QCOMPARE(missing.executor.pending(), std::size_t(0));
    QVERIFY(!missing.model->go("one", std::nullopt, true));

    // A manifest that cannot be read says why, and a mended one opens.
    DocsModelRig broken;
    write_file(broken.dir.path() / "manual/manifest.json", "{ not json");
    const auto failed = broken.model->open();
    QVERIFY(!failed);
    QVERIFY(!failed.error().empty());
    QVERIFY(!broken.model->manual());
    write_file(broken.dir.path() / "manual/manifest.json",
               R"({"chapters":[{"id":"one","title":"One","file":"one.md","section":"Start","language":"en","order":1}]})");
    QCOMPARE(broken.model->open(), Opened(true));
    QCOMPARE(broken.model->navigation().current, std::optional<std::string>("one"));
  }

  void anIndexThatComesBackAfterTheModelWentIsDropped() {
    DocsModelRig rig;
    QCOMPARE(rig.model->open(), Opened(true));
    rig.model.reset();
    // The build runs after the model went; its answer reaches nobody.
    rig.executor.run_all();
    QCoreApplication::processEvents();
  }
};

TONVEL_QT_TEST(DocumentationModelTest)
#include "documentation_model_test.moc"
