// The floating mixer of a document window: the "Detach Mixer" command and
// the studio's button open and close the same panel, and the panel goes
// with its window.

#include <QAbstractButton>
#include <QAction>
#include <QPointer>
#include <QTest>

#include "tonvel_design/testing/qt_test_registry.hpp"
#include "shell_fixture.hpp"
#include "tonvel_ui/models/document_model.hpp"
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
};

TONVEL_QT_TEST(MixerWindowTest)

#include "mixer_window_test.moc"
