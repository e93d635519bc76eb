#include <QAbstractItemView>
#include <QAccessible>
#include <QComboBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QTest>

#include "tonvel_design/testing/accessible_text.hpp"
#include "tonvel_design/testing/qt_test_registry.hpp"
#include "tonvel_design/widgets/accessible_choice.hpp"

using namespace tonvel_design::widgets;
using tonvel_design::qt_testing::accessible_text;

namespace {

// A caption shown before a drop-down list of FFT sizes, 4096 chosen.
struct CaptionedList {
  QWidget row;
  QLabel* caption;
  QComboBox* list;

  CaptionedList() {
    auto* layout = new QHBoxLayout(&row);
    caption = new QLabel(QStringLiteral("FFT"), &row);
    list = new QComboBox(&row);
    for (const char* size : {"1024", "2048", "4096"}) list->addItem(QString::fromUtf8(size));
    list->setCurrentIndex(2);
    layout->addWidget(caption);
    layout->addWidget(list);
  }
};

QAccessibleInterface* choice_interface(QObject* o) { return QAccessible::queryAccessibleInterface(o); }

}  // namespace

class AccessibleChoiceTest : public QObject {
  Q_OBJECT

 private slots:
  // Qt on Linux names a drop-down list by its choice; presented as a
  // choice it is named by its caption and its text is the choice.
  void aListIsNamedByItsCaptionAndReadsItsChoice() {
    CaptionedList row;
    row.list->setAccessibleName(QStringLiteral("FFT size"));
    QCOMPARE(choice_interface(row.list)->text(QAccessible::Name), QStringLiteral("4096"));
    present_as_choice(*row.list, row.caption);
    QAccessibleInterface* list = choice_interface(row.list);
    QCOMPARE(list->role(), QAccessible::ComboBox);
    QCOMPARE(list->text(QAccessible::Name), QStringLiteral("FFT size"));
    QCOMPARE(list->text(QAccessible::Value), QStringLiteral("4096"));
    QCOMPARE(accessible_text(row.list), QStringLiteral("4096"));
    row.list->setCurrentIndex(0);
    QCOMPARE(accessible_text(row.list), QStringLiteral("1024"));
    QCOMPARE(list->text(QAccessible::Name), QStringLiteral("FFT size"));

    // The caption shown labels the list.
    QCOMPARE(row.caption->buddy(), row.list);
    const auto labels = list->relations(QAccessible::Label);
    QCOMPARE(labels.size(), 1);
    QCOMPARE(labels.front().first->object(), row.caption);
  }

  // Without a name of its own the list is named by the caption shown.
  void theShownCaptionNamesAListWithoutAName() {
    CaptionedList row;
    present_as_choice(*row.list, row.caption);
    QCOMPARE(choice_interface(row.list)->text(QAccessible::Name), QStringLiteral("FFT"));
  }

  // A press opens the list of choices, and a second one closes it; the
  // list of choices is the element's one child.
  void aPressOpensTheChoices() {
    CaptionedList row;
    present_as_choice(*row.list);
    row.row.show();
    QVERIFY(QTest::qWaitForWindowExposed(&row.row));
    QAccessibleInterface* list = choice_interface(row.list);
    QCOMPARE(list->childCount(), 1);
    QCOMPARE(list->child(0)->object(), row.list->view());
    QCOMPARE(list->indexOfChild(list->child(0)), 0);
    QVERIFY(list->state().expandable && !list->state().expanded);
    QAccessibleActionInterface* actions = list->actionInterface();
    QVERIFY(actions->actionNames().contains(QAccessibleActionInterface::pressAction()));
    actions->doAction(QAccessibleActionInterface::pressAction());
    QTRY_VERIFY(row.list->view()->isVisible());
    QVERIFY(list->state().expanded);
    actions->doAction(QAccessibleActionInterface::showMenuAction());
    QTRY_VERIFY(!row.list->view()->isVisible());
  }
};

TONVEL_QT_TEST(AccessibleChoiceTest)
#include "accessible_choice_test.moc"
