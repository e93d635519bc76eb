#include <QAccessible>
#include <QButtonGroup>
#include <QHBoxLayout>
#include <QSignalSpy>
#include <QTest>
#include <QToolButton>
#include <memory>

#include "tonvel_design/testing/qt_test_registry.hpp"
#include "tonvel_design/widgets/accessible_tabs.hpp"

using namespace tonvel_design::widgets;

namespace {

// Three checkable buttons in an exclusive group, the first one chosen.
struct TabStrip {
  QWidget list;
  QButtonGroup group;
  std::vector<QToolButton*> tabs;

  TabStrip() {
    auto* row = new QHBoxLayout(&list);
    for (const char* title : {"Code", "Compiler", "Studio"}) {
      auto* b = new QToolButton(&list);
      b->setText(QString::fromUtf8(title));
      b->setCheckable(true);
      group.addButton(b);
      row->addWidget(b);
      tabs.push_back(b);
    }
    tabs[0]->setChecked(true);
  }
};

QAccessibleInterface* accessible_of(QObject* o) { return QAccessible::queryAccessibleInterface(o); }

}  // namespace

class AccessibleTabsTest : public QObject {
  Q_OBJECT

 private slots:
  void checkableButtonsReadAsTabsThatAPressChooses() {
    TabStrip strip;
    present_as_tab_list(strip.list);
    for (QToolButton* b : strip.tabs) present_as_tab(*b);
    QCOMPARE(accessible_of(&strip.list)->role(), QAccessible::PageTabList);
    QAccessibleInterface* studio = accessible_of(strip.tabs[2]);
    QCOMPARE(studio->role(), QAccessible::PageTab);
    QCOMPARE(studio->text(QAccessible::Name), QString("Studio"));
    QVERIFY(studio->state().selectable);
    QVERIFY(!studio->state().selected);
    QVERIFY(!studio->state().checkable);
    QVERIFY(accessible_of(strip.tabs[0])->state().selected);

    // A press is a click: the owner hears clicked, and the choice moves.
    QSignalSpy clicked(strip.tabs[2], &QAbstractButton::clicked);
    QVERIFY(studio->actionInterface()->actionNames().startsWith(QAccessibleActionInterface::pressAction()));
    studio->actionInterface()->doAction(QAccessibleActionInterface::pressAction());
    QCOMPARE(clicked.size(), 1);
    QVERIFY(studio->state().selected);
    QVERIFY(!accessible_of(strip.tabs[0])->state().selected);

    // A disabled tab is not chosen by a press.
    strip.tabs[1]->setEnabled(false);
    accessible_of(strip.tabs[1])->actionInterface()->doAction(QAccessibleActionInterface::pressAction());
    QVERIFY(!strip.tabs[1]->isChecked());
  }

  void aButtonNamedBeforeItWasMarkedStillReadsAsATab() {
    // Qt keeps the first interface it made for a widget; marking drops it.
    TabStrip strip;
    strip.tabs[1]->setAccessibleName("Compiler");
    QCOMPARE(accessible_of(strip.tabs[1])->role(), QAccessible::CheckBox);
    QCOMPARE(accessible_of(&strip.list)->role(), QAccessible::Client);
    present_as_tab(*strip.tabs[1]);
    present_as_tab_list(strip.list);
    QCOMPARE(accessible_of(strip.tabs[1])->role(), QAccessible::PageTab);
    QCOMPARE(accessible_of(&strip.list)->role(), QAccessible::PageTabList);
    QCOMPARE(accessible_of(strip.tabs[1])->parent()->role(), QAccessible::PageTabList);
  }

  // Tab stops once in the list, at the chosen tab, whichever way it comes;
  // the arrow keys choose the tab beside it, and never leave the list.
  void tabStopsAtTheChosenTabAndArrowsChoose() {
    QWidget window;
    auto* column = new QHBoxLayout(&window);
    auto* before = new QToolButton(&window);
    before->setFocusPolicy(Qt::StrongFocus);
    column->addWidget(before);
    // Gone before the window that holds its list.
    auto strip = std::make_unique<TabStrip>();
    strip->list.setParent(&window);
    column->addWidget(&strip->list);
    auto* after = new QToolButton(&window);
    after->setFocusPolicy(Qt::StrongFocus);
    column->addWidget(after);
    present_as_tab_list(strip->list);
    for (QToolButton* b : strip->tabs) {
      b->setFocusPolicy(Qt::StrongFocus);
      present_as_tab(*b);
    }
    strip->tabs[1]->setChecked(true);
    window.show();
    window.activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(&window));

    before->setFocus();
    QTest::keyClick(before, Qt::Key_Tab);
    QVERIFY(strip->tabs[1]->hasFocus());
    QTest::keyClick(strip->tabs[1], Qt::Key_Tab);
    QVERIFY(after->hasFocus());
    QTest::keyClick(after, Qt::Key_Backtab);
    QVERIFY(strip->tabs[1]->hasFocus());

    QSignalSpy clicked(strip->tabs[2], &QAbstractButton::clicked);
    QTest::keyClick(strip->tabs[1], Qt::Key_Right);
    QCOMPARE(clicked.size(), 1);
    QVERIFY(strip->tabs[2]->isChecked() && strip->tabs[2]->hasFocus());
    QTest::keyClick(strip->tabs[2], Qt::Key_Right);
    QVERIFY(strip->tabs[2]->isChecked() && strip->tabs[2]->hasFocus());
    // The chosen tab is the stop now; a click still focuses any tab.
    before->setFocus();
    QTest::keyClick(before, Qt::Key_Tab);
    QVERIFY(strip->tabs[2]->hasFocus());
    QTest::keyClick(strip->tabs[2], Qt::Key_Left);
    QTest::keyClick(strip->tabs[1], Qt::Key_Left);
    QVERIFY(strip->tabs[0]->isChecked() && strip->tabs[0]->hasFocus());
    QCOMPARE(strip->tabs[1]->focusPolicy(), Qt::ClickFocus);

    // With none chosen, Tab stops at each.
    strip->group.setExclusive(false);
    strip->tabs[0]->setChecked(false);
    before->setFocus();
    QTest::keyClick(before, Qt::Key_Tab);
    QVERIFY(strip->tabs[0]->hasFocus());
    QTest::keyClick(strip->tabs[0], Qt::Key_Tab);
    QVERIFY(strip->tabs[1]->hasFocus());
  }
};

TONVEL_QT_TEST(AccessibleTabsTest)
#include "accessible_tabs_test.moc"
