// The registry of floating mixer panels: one per document model, forgotten
// as soon as a panel is closed or destroyed, and destroyed with its model.

#include <QPointer>
#include <QTest>
#include <memory>

#include "tonvel_design/testing/qt_test_registry.hpp"
#include "tonvel_ui/models/studio/mixer_panel_registry.hpp"
#include "tonvel_ui/testing/model_test_support.hpp"

using namespace tonvel_ui::models;
using namespace tonvel_ui::models::testing;

class MixerPanelRegistryTest : public QObject {
  Q_OBJECT

 private slots:
  void aClosedPanelIsForgottenAtOnce() {
    TestWindow w;
    MixerPanelRegistry registry;
    auto* panel = new QObject;
    registry.record(w.model, panel);
    QCOMPARE(registry.panel(w.model), panel);
    // Its own close button: the close comes first, the deletion later.
    QEvent close(QEvent::Close);
    QCoreApplication::sendEvent(panel, &close);
    QVERIFY(registry.panel(w.model) == nullptr);
    delete panel;
    QCOMPARE(registry.size(), 0u);
  }

  void aDestroyedPanelIsForgotten() {
    TestWindow w;
    MixerPanelRegistry registry;
    auto* panel = new QObject;
    registry.record(w.model, panel);
    delete panel;
    QVERIFY(registry.panel(w.model) == nullptr);
    // A new panel for the same document takes the place.
    QObject next;
    registry.record(w.model, &next);
    QCOMPARE(registry.panel(w.model), &next);
  }

  void modelsHaveTheirOwnPanelsAndTakeThemAlong() {
    MixerPanelRegistry registry;
    auto first = std::make_unique<TestWindow>();
    TestWindow second;
    QPointer<QObject> first_panel = new QObject;
    QObject second_panel;
    registry.record(first->model, first_panel);
    registry.record(second.model, &second_panel);
    QCOMPARE(registry.size(), 2u);
    first.reset();
    QVERIFY(first_panel == nullptr);
    QCOMPARE(registry.size(), 1u);
    QCOMPARE(registry.panel(second.model), &second_panel);
  }

  void aRegistryThatGoesFirstLeavesItsPanels() {
    TestWindow w;
    QObject panel;
    {
      MixerPanelRegistry registry;
      registry.record(w.model, &panel);
    }
    // No filter or connection of the registry is left behind.
    QEvent close(QEvent::Close);
    QCoreApplication::sendEvent(&panel, &close);
  }
};

TONVEL_QT_TEST(MixerPanelRegistryTest)

#include "mixer_panel_registry_test.moc"
