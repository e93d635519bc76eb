/*
 * Drives PanControl with simulated presses, drags, releases, double clicks, arrow keys and
 * accessibility actions, and checks the values it emits on a −1 to 1 scale. Pointer positions are
 * built as kCentre + value · kReach for a 106 px wide control. Each slot makes a fresh control,
 * and signal spies record valueEdited and editingChanged so the tests can check the order of edit
 * start and edit end.
 */
#include <QAccessible>
#include <QSignalSpy>
#include <QTest>

#include "tonvel_design/testing/accessible_text.hpp"
#include "tonvel_design/testing/input_support.hpp"
#include "tonvel_design/testing/qt_test_registry.hpp"
#include "tonvel_design/widgets/pan_control.hpp"

using namespace tonvel_design::widgets;
using namespace tonvel_design::qt_testing;

namespace {

// 106 px wide: centre 53, the knob's centre reaches 50 px either way.
constexpr double kCentre = 53;
// A pan value v maps to pointer x = kCentre + v·kReach. For example, −0.5 gives x = 28.
constexpr double kReach = 50;

}  // namespace

class PanControlTest : public QObject {
  Q_OBJECT

 private slots:
  void dragFollowsThePointerWithACentreDetent() {
    for (const auto mods : {Qt::KeyboardModifiers(Qt::NoModifier),
                            Qt::KeyboardModifiers(Qt::ShiftModifier)}) {
      // There is no fine mode: Shift changes nothing.
      PanControl pan("Bass pan");
      pan.resize(106, 12);
      QSignalSpy edits(&pan, &PanControl::valueEdited);
      QSignalSpy editing(&pan, &PanControl::editingChanged);
      // 0.05 · 50 = 2.5 px right of centre, at x = 55.5, lies outside the detent and reads as
      // 0.05.
      press(pan, {kCentre + 0.05 * kReach, 6}, mods);
      QCOMPARE(edits.last().at(0).toDouble(), 0.05);
      // 1.5 px right of centre lies within the detent and snaps to exactly 0.
      drag(pan, {kCentre + 0.03 * kReach, 6}, mods);
      QCOMPARE(edits.last().at(0).toDouble(), 0.0);
      drag(pan, {kCentre - 0.5 * kReach, 6}, mods);
      QCOMPARE(edits.last().at(0).toDouble(), -0.5);
      // Points far outside the control clamp to the ends of the range.
      drag(pan, {500, 6}, mods);
      QCOMPARE(edits.last().at(0).toDouble(), 1.0);
      drag(pan, {-500, 6}, mods);
      QCOMPARE(edits.last().at(0).toDouble(), -1.0);
      release(pan, {-500, 6}, mods);
      // A whole gesture gives one start (true) on press and one end (false) on release, however
      // many drags come between.
      QCOMPARE(editing.size(), 2);
      QCOMPARE(editing.at(0).at(0).toBool(), true);
      QCOMPARE(editing.at(1).at(0).toBool(), false);
      QCOMPARE(pan.value(), -1.0);
    }
  }

  void tooNarrowForTravelIgnoresDrags() {
    PanControl pan("Narrow pan");
    pan.resize(6, 12);  // C - 3 = 0
    pan.set_value(0.4);
    QSignalSpy edits(&pan, &PanControl::valueEdited);
    QSignalSpy editing(&pan, &PanControl::editingChanged);
    // With no travel the gesture is ignored entirely: no value and no editing start.
    press(pan, {1, 6});
    drag(pan, {5, 6});
    release(pan, {5, 6});
    QCOMPARE(edits.size(), 0);
    QCOMPARE(editing.size(), 0);
    QCOMPARE(pan.value(), 0.4);
    // Keys still work: they need no travel.
    QVERIFY(key(pan, Qt::Key_Right));
    // One Right press steps by 0.05: 0.4 becomes 0.45.
    QCOMPARE(pan.value(), 0.45);
  }

  void doubleClickCentres() {
    PanControl pan("Pad pan");
    pan.resize(106, 12);
    pan.set_value(-0.7);
    QSignalSpy editing(&pan, &PanControl::editingChanged);
    // Both clicks of a double click run an edit cycle, which gives two true/false pairs, and the
    // result is the centre whatever the pointer position.
    double_click(pan, {90, 6});
    QCOMPARE(pan.value(), 0.0);
    QList<bool> calls;
    for (const auto& args : editing) calls << args.at(0).toBool();
    QCOMPARE(calls, (QList<bool>{true, false, true, false}));
  }

  void arrowKeysStepAndClamp() {
    PanControl pan("Keys pan");
    pan.set_value(0.98);
    // 0.98 + 0.05 would pass the end, so the value clamps at 1.0.
    QVERIFY(key(pan, Qt::Key_Right));
    QCOMPARE(pan.value(), 1.0);
    pan.set_value(-1);
    QVERIFY(key(pan, Qt::Key_Left, Qt::NoModifier, true));
    QCOMPARE(pan.value(), -1.0);
    pan.set_value(0);
    // Shift gives the same 0.05 step, so here too there is no fine mode.
    QVERIFY(key(pan, Qt::Key_Left, Qt::ShiftModifier));
    QCOMPARE(pan.value(), -0.05);
    // Up is not handled, so key reports the event as not taken.
    QVERIFY(!key(pan, Qt::Key_Up));
  }

  void accessibleNameValueAndAdjustment() {
    PanControl pan("Drums pan");
    pan.set_value(-0.5);
    QAccessibleInterface* a = QAccessible::queryAccessibleInterface(&pan);
    QVERIFY(a);
    QCOMPARE(a->text(QAccessible::Name), QString("Drums pan"));
    // The text shows the side and the percentage of reach: −0.5 becomes L50.
    QCOMPARE(accessible_text(&pan), QString("L50"));
    // The expected numbers are the current value, the minimum, the maximum and a step of 0.1.
    QCOMPARE(accessible_numbers(&pan), (QList<double>{-0.5, -1, 1, 0.1}));
    QSignalSpy editing(&pan, &PanControl::editingChanged);
    // The increase action steps by 0.1 (−0.5 becomes −0.4) and wraps the change in one start/end
    // pair.
    a->actionInterface()->doAction(QAccessibleActionInterface::increaseAction());
    QCOMPARE(pan.value(), -0.4);
    QCOMPARE(editing.size(), 2);
    pan.set_value(0.004);
    // A value this close to zero is named as the centre.
    QCOMPARE(a->text(QAccessible::Value), QString("C"));
    pan.set_value(0.95);
    // 0.95 + 0.1 clamps to 1.0, which reads R100.
    a->actionInterface()->doAction(QAccessibleActionInterface::increaseAction());
    QCOMPARE(accessible_text(&pan), QString("R100"));
    // A value set through the accessible interface is clamped to the range like any other input.
    a->valueInterface()->setCurrentValue(-7.0);
    QCOMPARE(pan.value(), -1.0);
    QCOMPARE(accessible_text(&pan), QString("L100"));
  }
};

TONVEL_QT_TEST(PanControlTest)
#include "pan_control_test.moc"
