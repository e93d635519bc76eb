// The floating mixer of a document window: the "Detach Mixer" command and
// the studio's button open and close the same panel, and the panel goes
// with its window.

#include <QAbstractButton>
#include <QAccessible>
#include <QAction>
#include <QPointer>
#include <QTest>

#include "tonvel_design/testing/qt_test_registry.hpp"
#include "shell_fixture.hpp"
#include "tonvel_ui/core/space.hpp"
#include "tonvel_ui/models/document_model.hpp"
#include "tonvel_ui/models/document_project.hpp"
#include "tonvel_ui/views/root_view.hpp"
#include "tonvel_ui/views/studio/mixer_panel_controller.hpp"
#include "tonvel_ui/views/studio/mixer_view.hpp"
#include "zuph/document_controller.hpp"
#include "zuph/document_window.hpp"

using namespace zuph;
using namespace zuph::testing;
using tonvel_ui::views::MixerPanelController;

class MixerWindowTest : public QObject {
  Q_OBJECT

 private slots:
  void detachMixerTogglesTheWindowsPanel() {
    Shell shell;
    DocumentWindow* w = shell.window();
    auto& model = w->root().model();
    auto& panels = MixerPanelController::shared();
    w->action("detach-mixer")->trigger();
    QPointer<QWidget> panel = panels.panel(model);
    QVERIFY(panel != nullptr);
    QCOMPARE(panel->window()->parentWidget(), w);
    QVERIFY(panel->findChild<tonvel_ui::views::MixerView*>() != nullptr);
    // The studio's button finds the same panel and closes it.
    model.set_space(tonvel_ui::core::Space::studio);
    QAbstractButton* detach = nullptr;
    for (auto* b : w->root().workspace()->findChildren<QAbstractButton*>()) {
      if (b->text() == QStringLiteral("Detach Mixer")) detach = b;
    }
    QVERIFY(detach != nullptr);
    detach->click();
    QVERIFY(panels.panel(model) == nullptr);
    QTRY_VERIFY(panel == nullptr);
    // Open again, then the document's window goes: so does its panel.
    w->action("detach-mixer")->trigger();
    panel = panels.panel(model);
    QVERIFY(panel != nullptr);
    w->close();
    QTRY_VERIFY(panel == nullptr);
  }

  // Each strip's reset says which track it puts back to its code, and the
  // loudness panel's reset that it clears the engine's statistics; their
  // press actions do it.
  void theResetsSayWhatTheyReset() {
    Shell shell;
    DocumentWindow* w = shell.window();
    auto& model = w->root().model();
    QVERIFY(shell.compilers.back()->answer_compile(tonvel_ui::models::testing::compiled()));
    model.set_space(tonvel_ui::core::Space::studio);
    QCoreApplication::processEvents();
    QWidget* space = w->root().workspace();
    QStringList names;
    QAbstractButton* piano = nullptr;
    for (auto* b : space->findChildren<QAbstractButton*>(QStringLiteral("mixer-reset"))) {
      QCOMPARE(b->text(), QStringLiteral("Reset to code"));
      const QString name = QAccessible::queryAccessibleInterface(b)->text(QAccessible::Name);
      names << name;
      if (name == QStringLiteral("Reset piano to code")) piano = b;
    }
    QVERIFY2(names.contains(QStringLiteral("Reset lead to code")), qPrintable(names.join(", ")));
    QVERIFY(piano != nullptr);
    QAbstractButton* mute = nullptr;
    for (auto* b : space->findChildren<QAbstractButton*>()) {
      if (b->accessibleName() == QStringLiteral("Mute piano in the mixer")) mute = b;
    }
    QVERIFY(mute != nullptr);
    mute->click();
    QVERIFY(!model.project().studio().overrides.strips.empty());
    QAccessible::queryAccessibleInterface(piano)->actionInterface()->doAction(
        QAccessibleActionInterface::pressAction());
    QTRY_VERIFY(model.project().studio().overrides.strips.empty());

    auto* statistics = space->findChild<QAbstractButton*>(QStringLiteral("mixer-reset-statistics"));
    QVERIFY(statistics != nullptr);
    QCOMPARE(statistics->text(), QStringLiteral("Reset"));
    QAccessibleInterface* reset = QAccessible::queryAccessibleInterface(statistics);
    QCOMPARE(reset->text(QAccessible::Name), QStringLiteral("Reset engine statistics"));
    reset->actionInterface()->doAction(QAccessibleActionInterface::pressAction());
    QTRY_VERIFY(shell.audio.engine_record.called("reset statistics"));
  }
};

TONVEL_QT_TEST(MixerWindowTest)

#include "mixer_window_test.moc"
