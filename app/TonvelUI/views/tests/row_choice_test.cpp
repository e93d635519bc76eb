// A list whose rows are choices hears each row chosen once, whatever
// selects it: a click, the arrow keys, a row's Toggle action or the list's
// row selection (assistive technologies); an emptied selection chooses
// nothing and the choice in force is marked again.

#include <QAccessible>
#include <QListWidget>
#include <QSignalBlocker>
#include <QTest>
#include <vector>

#include "tonvel_design/testing/qt_test_registry.hpp"
#include "tonvel_ui/views/row_choice.hpp"

using tonvel_ui::views::on_row_chosen;

namespace {

// A heading (not selectable) over four choices, the first one chosen; the
// owner marks its choice with the list's signals blocked.
struct ChoiceList {
  QListWidget list;
  std::vector<QString> heard;

  ChoiceList() {
    auto* heading = new QListWidgetItem(QStringLiteral("Tools"), &list);
    heading->setFlags(Qt::ItemIsEnabled);
    for (const char* title : {"Scope", "Spectrum", "Waterfall", "Editor"}) new QListWidgetItem(title, &list);
    list.setSelectionMode(QAbstractItemView::SingleSelection);
    on_row_chosen(list, [this](const QModelIndex& row) { heard.push_back(row.data().toString()); });
    mark(1);
    list.resize(200, 200);
    list.show();
  }
  void mark(int row) {
    const QSignalBlocker quiet(&list);
    list.setCurrentRow(row);
  }
  QString marked() const {
    const auto selected = list.selectedItems();
    return selected.size() == 1 ? selected.front()->text() : QString::number(selected.size()) + " selected";
  }
  QAccessibleInterface* row_interface(int row) const {
    QAccessibleInterface* whole = QAccessible::queryAccessibleInterface(const_cast<QListWidget*>(&list));
    return whole->child(row);
  }
};

}  // namespace

class RowChoiceTest : public QObject {
  Q_OBJECT

 private slots:
  void aClickAndTheArrowKeysChooseOnce() {
    ChoiceList c;
    QVERIFY(QTest::qWaitForWindowExposed(&c.list));
    QTest::mouseClick(c.list.viewport(), Qt::LeftButton, {}, c.list.visualItemRect(c.list.item(3)).center());
    QCOMPARE(c.heard, (std::vector<QString>{"Waterfall"}));
    c.list.setFocus();
    QTest::keyClick(&c.list, Qt::Key_Down);
    QCOMPARE(c.heard, (std::vector<QString>{"Waterfall", "Editor"}));
    QCOMPARE(c.marked(), QStringLiteral("Editor"));
  }

  // A row's Toggle selects it without a click: it is chosen, once, and
  // becomes the current row, from which the arrow keys go on.
  void aRowsToggleChoosesItAndMakesItCurrent() {
    ChoiceList c;
    QAccessibleInterface* waterfall = c.row_interface(3);
    QVERIFY(waterfall != nullptr);
    QCOMPARE(waterfall->text(QAccessible::Name), QStringLiteral("Waterfall"));
    waterfall->actionInterface()->doAction(QAccessibleActionInterface::toggleAction());
    QCOMPARE(c.heard, (std::vector<QString>{"Waterfall"}));
    QCOMPARE(c.marked(), QStringLiteral("Waterfall"));
    QCOMPARE(c.list.currentRow(), 3);
    c.list.setFocus();
    QTest::keyClick(&c.list, Qt::Key_Up);
    QCOMPARE(c.heard.back(), QStringLiteral("Spectrum"));
  }

  void theListsRowSelectionChooses() {
    ChoiceList c;
    QAccessibleTableInterface* table = QAccessible::queryAccessibleInterface(&c.list)->tableInterface();
    QVERIFY(table != nullptr);
    QVERIFY(table->selectRow(4));
    QCOMPARE(c.heard, (std::vector<QString>{"Editor"}));
    QCOMPARE(c.list.currentRow(), 4);
  }

  // Clearing the chosen row (Ctrl+click), or selecting a heading, chooses
  // nothing: the choice in force is marked again once nothing else is.
  void anEmptiedSelectionKeepsTheChoice() {
    ChoiceList c;
    QVERIFY(QTest::qWaitForWindowExposed(&c.list));
    QTest::mouseClick(c.list.viewport(), Qt::LeftButton, Qt::ControlModifier,
                      c.list.visualItemRect(c.list.item(1)).center());
    QVERIFY(c.heard.empty());
    QTRY_COMPARE(c.marked(), QStringLiteral("Scope"));
    c.row_interface(0)->actionInterface()->doAction(QAccessibleActionInterface::toggleAction());
    QVERIFY(c.heard.empty());
    QTRY_COMPARE(c.marked(), QStringLiteral("Scope"));
  }

  // What the owner marks with the signals blocked is not heard, and an
  // emptying it makes stays empty.
  void theOwnersMarksAreNotHeard() {
    ChoiceList c;
    c.mark(2);
    {
      const QSignalBlocker quiet(&c.list);
      c.list.clearSelection();
    }
    QCoreApplication::processEvents();
    QVERIFY(c.heard.empty());
    QCOMPARE(c.marked(), QStringLiteral("0 selected"));
  }
};

TONVEL_QT_TEST(RowChoiceTest)
#include "row_choice_test.moc"
