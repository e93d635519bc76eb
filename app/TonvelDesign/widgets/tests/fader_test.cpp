#include <QAccessible>
#include <QSignalSpy>
#include <QTest>
#include <QVBoxLayout>
#include <limits>

#include "tonvel_design/testing/accessible_text.hpp"
#include "tonvel_design/testing/input_support.hpp"
#include "tonvel_design/testing/qt_test_registry.hpp"
#include "tonvel_design/widgets/fader.hpp"
#include "tonvel_design/widgets/pan_control.hpp"

using namespace tonvel_design::widgets;
using namespace tonvel_design::qt_testing;

namespace {

constexpr tonvel_design::core::FaderRange kMixer{-60, 12};

// The value changes sent to assistive technologies, while one lives.
class AccessibilityLog {
 public:
  AccessibilityLog() : previous_(listen_to_values(&record)) { values().clear(); }
  ~AccessibilityLog() { listen_to_values(previous_); }
  static std::vector<std::pair<QObject*, double>>& values() {
    static std::vector<std::pair<QObject*, double>> log;
    return log;
  }

 private:
  static void record(QWidget& widget, const QVariant& value) { values().emplace_back(&widget, value.toDouble()); }
  ValueListener previous_;
};

// A fader 222 px high: a travel of 200 px.
struct Strip {
  Fader fader{kMixer, "Bass gain"};
  QSignalSpy edits{&fader, &Fader::valueEdited};
  QSignalSpy editing{&fader, &Fader::editingChanged};
  Strip() { fader.resize(28, 222); }

  double last() const { return edits.last().at(0).toDouble(); }
  QList<bool> editing_calls() const {
    QList<bool> calls;
    for (const auto& args : editing) calls << args.at(0).toBool();
    return calls;
  }
};

}  // namespace

class FaderTest : public QObject {
  Q_OBJECT

 private slots:
  void dragMovesRelativeToThePress() {
    Strip s;
    s.fader.set_value(0);
    press(s.fader, {14, 150});  // far from the cap: the cap does not jump
    QCOMPARE(s.last(), 0.0);
    drag(s.fader, {14, 140});
    QCOMPARE(s.last(), 2.4);
    // The fine modifier is read at every change of the same drag.
    drag(s.fader, {14, 140}, Qt::ShiftModifier);
    QCOMPARE(s.last(), 0.5);
    drag(s.fader, {14, -5000});
    QCOMPARE(s.last(), 12.0);
    drag(s.fader, {14, 5000});
    QCOMPARE(s.last(), -60.0);
    release(s.fader, {14, 5000});
    QCOMPARE(s.editing_calls(), (QList<bool>{true, false}));
    QCOMPARE(s.fader.value(), -60.0);
  }

  void pressWithoutMovingRoundsAndBringsIntoRange() {
    Strip s;
    s.fader.set_value(-6.04);
    press(s.fader, {14, 50});
    release(s.fader, {14, 50});
    QCOMPARE(s.edits.size(), 1);
    QCOMPARE(s.last(), -6.0);
    s.fader.set_value(-80);
    press(s.fader, {14, 50});
    QCOMPARE(s.last(), -60.0);
  }

  void doubleClickResetsToZeroInOneBracketedEdit() {
    Fader below_zero({-60, -1}, "Quiet");
    below_zero.resize(28, 222);
    below_zero.set_value(-30);
    QSignalSpy edits(&below_zero, &Fader::valueEdited);
    QSignalSpy editing(&below_zero, &Fader::editingChanged);
    double_click(below_zero, {14, 100});
    QCOMPARE(edits.last().at(0).toDouble(), 0.0);
    QCOMPARE(below_zero.value(), 0.0);
    // The first click is a drag of its own; the trailing release ends nothing.
    QList<bool> calls;
    for (const auto& args : editing) calls << args.at(0).toBool();
    QCOMPARE(calls, (QList<bool>{true, false, true, false}));
  }

  void arrowKeysStepAndClamp() {
    Strip s;
    s.fader.set_value(11.8);
    QVERIFY(key(s.fader, Qt::Key_Up));
    QCOMPARE(s.last(), 12.0);
    s.fader.set_value(-60);
    QVERIFY(key(s.fader, Qt::Key_Down, Qt::ShiftModifier));
    QCOMPARE(s.last(), -60.0);
    s.fader.set_value(0);
    QVERIFY(key(s.fader, Qt::Key_Down));
    QVERIFY(key(s.fader, Qt::Key_Down, Qt::NoModifier, true));  // auto-repeat counts
    QCOMPARE(s.last(), -1.0);
    QVERIFY(key(s.fader, Qt::Key_Up, Qt::ShiftModifier));
    QCOMPARE(s.last(), -0.9);
    QCOMPARE(s.editing_calls().size(), 10);  // each of five keys is one bracketed edit
    // Other keys pass on, so menu shortcuts still work.
    QVERIFY(!key(s.fader, Qt::Key_Left));
    QVERIFY(!key(s.fader, Qt::Key_A));
    QCOMPARE(s.edits.size(), 5);
  }

  void accessibleNameValueAndAdjustment() {
    Strip s;
    s.fader.set_value(-6);
    QAccessibleInterface* a = QAccessible::queryAccessibleInterface(&s.fader);
    QVERIFY(a);
    QCOMPARE(a->role(), QAccessible::Slider);
    QCOMPARE(a->text(QAccessible::Name), QString("Bass gain"));
    QCOMPARE(a->text(QAccessible::Value), QString("-6.0 dB"));
    QCOMPARE(accessible_text(&s.fader), QString("-6.0 dB"));
    QCOMPARE(a->childCount(), 0);
    // The level in numbers: dB over the range, stepped by the assistive 1 dB.
    QCOMPARE(accessible_numbers(&s.fader), (QList<double>{-6, -60, 12, 1}));
    QAccessibleActionInterface* act = a->actionInterface();
    QVERIFY(act);
    QVERIFY(act->actionNames().contains(QAccessibleActionInterface::increaseAction()));
    act->doAction(QAccessibleActionInterface::increaseAction());
    QCOMPARE(s.last(), -5.0);
    QCOMPARE(s.editing_calls(), (QList<bool>{true, false}));
    s.fader.set_value(-59.5);
    act->doAction(QAccessibleActionInterface::decreaseAction());
    QCOMPARE(s.last(), -60.0);
    QCOMPARE(accessible_text(&s.fader), QString::fromUtf8("-\u221E dB"));
    // A level below the range reads as the lower end.
    s.fader.set_value(-80);
    QCOMPARE(accessible_numbers(&s.fader).front(), -60.0);
  }

  void aValueSetFromOutsideIsOneEditInTheRange() {
    Strip s;
    s.fader.set_value(0);
    QAccessibleValueInterface* value = QAccessible::queryAccessibleInterface(&s.fader)->valueInterface();
    value->setCurrentValue(-3.5);
    QCOMPARE(s.last(), -3.5);
    QCOMPARE(s.editing_calls(), (QList<bool>{true, false}));
    value->setCurrentValue(100.0);
    QCOMPARE(s.last(), 12.0);
    // Nothing that is not a finite number is written.
    value->setCurrentValue(QVariant(std::numeric_limits<double>::quiet_NaN()));
    value->setCurrentValue(QVariant(QStringLiteral("loud")));
    QCOMPARE(s.edits.size(), 2);
    QCOMPARE(accessible_text(&s.fader), QString("+12.0 dB"));
  }

  void anEditBracketAlwaysClosesAndNeverNests() {
    // Hidden, disabled or destroyed in the middle of a drag: the edit ends.
    for (const char* how : {"hidden", "disabled", "destroyed"}) {
      auto* fader = new Fader(kMixer, "Bass gain");
      fader->resize(28, 222);
      fader->show();
      QList<bool> calls;
      connect(fader, &Fader::editingChanged, this, [&](bool on) { calls << on; });
      press(*fader, {14, 100});
      drag(*fader, {14, 90});
      QCOMPARE(calls, QList<bool>{true});
      if (std::string(how) == "hidden") fader->hide();
      if (std::string(how) == "disabled") fader->setEnabled(false);
      if (std::string(how) == "destroyed") {
        delete fader;
        fader = nullptr;
      }
      QVERIFY2(calls == (QList<bool>{true, false}), how);
      if (!fader) continue;
      QVERIFY(!fader->editing());
      // A release that comes after all ends nothing more.
      release(*fader, {14, 90});
      QCOMPARE(calls.size(), 2);
      delete fader;
    }
  }

  void aKeyOrAnAssistiveStepDuringADragStaysInItsBracket() {
    Strip s;
    s.fader.set_value(0);
    press(s.fader, {14, 100});
    QVERIFY(key(s.fader, Qt::Key_Up));
    QCOMPARE(s.last(), 0.5);
    QAccessible::queryAccessibleInterface(&s.fader)->actionInterface()->doAction(
        QAccessibleActionInterface::increaseAction());
    QCOMPARE(s.last(), 1.5);
    release(s.fader, {14, 100});
    QCOMPARE(s.editing_calls(), (QList<bool>{true, false}));
  }

  void everyWriteIsAnnouncedAsAValueChange() {
    AccessibilityLog log;
    Strip s;
    s.fader.set_value(0);
    press(s.fader, {14, 100});
    drag(s.fader, {14, 90});
    release(s.fader, {14, 90});
    QVERIFY(!log.values().empty());
    QCOMPARE(log.values().back().first, &s.fader);
    QCOMPARE(log.values().back().second, s.last());
    // The model's answer with the same value announces nothing more; a new
    // value from the model does.
    const std::size_t announced = log.values().size();
    s.fader.set_value(s.last());
    QCOMPARE(log.values().size(), announced);
    s.fader.set_value(-12);
    QCOMPARE(log.values().back().second, -12.0);
  }

  void focusMovesByTabBetweenControls() {
    QWidget window;
    auto* layout = new QVBoxLayout(&window);
    auto* fader = new Fader(kMixer, "Lead gain");
    auto* pan = new PanControl("Lead pan");
    layout->addWidget(fader);
    layout->addWidget(pan);
    window.resize(120, 300);
    window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&window));
    fader->setFocus(Qt::TabFocusReason);
    QTRY_VERIFY(fader->hasFocus());
    // The focused cap carries the accent border: the picture changes.
    const QImage focused = fader->grab().toImage();
    QTest::keyClick(fader, Qt::Key_Tab);
    QTRY_VERIFY(pan->hasFocus());
    QVERIFY(fader->grab().toImage() != focused);
    // A click gives focus too.
    QTest::mouseClick(fader, Qt::LeftButton, {}, QPoint(14, 20));
    QTRY_VERIFY(fader->hasFocus());
  }
};

TONVEL_QT_TEST(FaderTest)
#include "fader_test.moc"
