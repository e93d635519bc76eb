// Pickers and a check box bound to their settings rows: a pick writes the
// row, and marking shows what another window stored (or the row's default
// for a value it does not offer) without writing anything back.

#include <QCheckBox>
#include <QComboBox>
#include <QSignalSpy>
#include <QTest>
#include <memory>

#include "tonvel_design/testing/qt_test_registry.hpp"
#include "tonvel_ui/models/settings_store.hpp"
#include "tonvel_ui/views/wavelab/setting_controls.hpp"

using namespace tonvel_ui;
using namespace tonvel_ui::views;

namespace {

namespace ts = core::settings;

// The store is declared before `bound`, and members are built in declaration order, so the
// SettingControls gets a store that already exists; each widget is then bound to one waterfall
// row.
struct Controls {
  models::MemorySettings store;
  SettingControls bound{store};
  std::unique_ptr<QComboBox> size = std::make_unique<QComboBox>();
  std::unique_ptr<QComboBox> floor = std::make_unique<QComboBox>();
  std::unique_ptr<QComboBox> map = std::make_unique<QComboBox>();
  std::unique_ptr<QCheckBox> log = std::make_unique<QCheckBox>();

  Controls() {
    // Each item carries its value as item data as well as its text, so the checks below can read a
    // pick back through currentData as well as currentText.
    for (const qlonglong n : {1024, 2048, 4096}) size->addItem(QString::number(n), QVariant::fromValue(n));
    for (const double f : {-60.0, -90.0, -120.0}) floor->addItem(QString::number(f), f);
    for (const char* m : {"viridis", "magma"}) map->addItem(QString::fromLatin1(m), QString::fromLatin1(m));
    bound.choice(size.get(), ts::kWfSize);
    bound.choice(floor.get(), ts::kWfFloor);
    bound.choice(map.get(), ts::kWfMap);
    bound.check(log.get(), ts::kWfLog);
  }
};

}  // namespace

class SettingControlsTest : public QObject {
  Q_OBJECT

 private slots:
  void marksShowTheStoreWithoutWritingBack() {
    Controls c;
    c.store.set_value("wfSize", 1024);
    c.store.set_value("wfFloor", -120.0);
    c.store.set_value("wfMap", QStringLiteral("magma"));
    c.store.set_value("wfLog", true);
    // The spy is attached only after the four set_value calls, so any count it records can only
    // come from mark_all.
    QSignalSpy writes(&c.store, &models::SettingsStore::valueChanged);
    c.bound.mark_all();
    QCOMPARE(c.size->currentText(), QStringLiteral("1024"));
    QCOMPARE(c.floor->currentText(), QStringLiteral("-120"));
    QCOMPARE(c.map->currentText(), QStringLiteral("magma"));
    QVERIFY(c.log->isChecked());
    QCOMPARE(writes.count(), 0);

    // A value no control offers marks the row's default.
    c.store.set_value("wfSize", 3);
    // Neither 3 nor this map name matches an item, so both pickers are expected to fall back to
    // their rows' defaults instead.
    c.store.set_value("wfMap", QStringLiteral("no such map"));
    c.bound.mark_all();
    // The size check goes through the item data: the combo must hold the item whose qlonglong
    // equals the row's fallback.
    QCOMPARE(c.size->currentData().toLongLong(), static_cast<qlonglong>(ts::kWfSize.fallback));
    QCOMPARE(c.map->currentText(), QStringLiteral("viridis"));
  }

  void picksAndTogglesWriteTheirRows() {
    Controls c;
    // Marking a fresh store shows the defaults; the box is expected checked here, so the click
    // below turns it off and the row reads false.
    c.bound.mark_all();
    QVERIFY(c.log->isChecked());
    // setCurrentIndex alone does not emit activated, which Qt raises only for a user's pick, so
    // the test emits it to stand in for one: index 2 is 4096, floor index 1 is -90 and map index 1
    // is magma.
    c.size->setCurrentIndex(2);
    emit c.size->activated(2);
    c.floor->setCurrentIndex(1);
    emit c.floor->activated(1);
    c.map->setCurrentIndex(1);
    emit c.map->activated(1);
    c.log->click();
    QCOMPARE(c.store.read(ts::kWfSize), 4096.0);
    QCOMPARE(c.store.read(ts::kWfFloor), -90.0);
    QCOMPARE(c.store.read(ts::kWfMap), QStringLiteral("magma"));
    QCOMPARE(c.store.read(ts::kWfLog), false);
  }
};

TONVEL_QT_TEST(SettingControlsTest)
#include "setting_controls_test.moc"
