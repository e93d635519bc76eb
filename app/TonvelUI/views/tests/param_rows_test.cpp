/*
 * Checks the parameter rows that map a parameter's range onto a slider of 0 to 10000, and a row
 * that offers a parameter's choices in a combo box. Each row is built from a core::LabParam, a
 * starting value, a flag saying whether the user set it, a callback that gets each new value and,
 * for sliders, a reset callback. User input through the mouse or keyboard reaches the callback,
 * while set_value from the owner only moves the control. The tests also read the accessibility
 * interface to check that the name, value and help are exposed on the control itself, so the
 * names, readout formats and help text are checked there.
 */
#include <QAccessible>
#include <QComboBox>
#include <QStyle>
#include <QStyleOptionSlider>
#include <QTest>
#include <QToolButton>
#include <QVBoxLayout>
#include <vector>

#include "tonvel_design/testing/accessible_text.hpp"
#include "tonvel_design/testing/input_support.hpp"
#include "tonvel_design/testing/qt_test_registry.hpp"
#include "tonvel_ui/views/lab_text.hpp"
#include "tonvel_ui/views/param_rows.hpp"

using namespace tonvel_ui;
using namespace tonvel_ui::views;
namespace ts = tonvel_design::qt_testing;

namespace {

// 20 Hz to 20 kHz with a 1 kHz default; its hertz unit gives readouts such as "440.00 Hz" and
// "1.000 kHz".
core::LabParam cutoff() {
  core::LabParam p;
  p.name = "cutoff";
  p.unit = "hertz";
  p.min = 20;
  p.max = 20000;
  p.default_value = 1000;
  p.automatable = true;
  p.doc = "Corner.";
  return p;
}

// A choice parameter with two choices and no range.
core::LabParam body() {
  core::LabParam p;
  p.name = "body";
  p.unit = "choice";
  p.choices = std::vector<std::string>{"guitar", "harp"};
  p.doc = "The resonator.";
  return p;
}

// Where the slider draws its handle.
QPoint handle_centre(QSlider& slider) {
  // Rebuilds the style option from the slider's state so that the style places the handle where it
  // paints it; a press off the handle would not start a drag.
  QStyleOptionSlider opt;
  opt.initFrom(&slider);
  opt.orientation = slider.orientation();
  opt.minimum = slider.minimum();
  opt.maximum = slider.maximum();
  opt.sliderPosition = slider.sliderPosition();
  opt.sliderValue = slider.value();
  opt.singleStep = slider.singleStep();
  opt.pageStep = slider.pageStep();
  opt.subControls = QStyle::SC_SliderHandle | QStyle::SC_SliderGroove;
  return slider.style()->subControlRect(QStyle::CC_Slider, &opt, QStyle::SC_SliderHandle, &slider).center();
}

QString accessible(QWidget* w, QAccessible::Text t) { return QAccessible::queryAccessibleInterface(w)->text(t); }

}  // namespace

class ParamRowsTest : public QObject {
  Q_OBJECT

 private slots:
  // Every movement of a drag reports the value at the slider's position.
  void aDragSendsTheValueAtEachPosition() {
    std::vector<double> sent;
    // Starts at 100, not set by the user, with a recording callback and no reset callback.
    ParamSlider row(cutoff(), 100, false, [&](double v) { sent.push_back(v); }, {});
    row.resize(500, 30);
    row.show();
    QVERIFY(QTest::qWaitForWindowExposed(&row));
    QVERIFY(sent.empty());
    ParamSliderControl& slider = *row.slider();
    const int before = slider.value();
    const QPoint from = handle_centre(slider);
    ts::press(slider, from);
    ts::drag(slider, from + QPoint(40, 0));
    // Counts what the first move sent, so the second move can be shown to send more.
    const std::size_t halfway = sent.size();
    ts::drag(slider, from + QPoint(80, 0));
    ts::release(slider, from + QPoint(80, 0));
    QVERIFY(halfway >= 1);
    QVERIFY(sent.size() > halfway);
    QVERIFY(slider.value() > before);
    // The slider runs from 0 to 10000, so the last value sent is param_value at the slider's value
    // divided by 10000.
    QCOMPARE(sent.back(), core::param_value(row.param(), slider.value() / 10000.0));
  }

  // Passing the owner's value in moves the slider to a rounded step and
  // must not echo that rounded value back.
  void aModelUpdateNeverWritesBack() {
    std::vector<double> sent;
    ParamSlider row(cutoff(), 1000, false, [&](double v) { sent.push_back(v); }, {});
    // 632.4555 lies between slider steps and is rounded there; neither call sends anything back.
    row.set_value(632.4555, true);
    row.set_value(5000, true);
    QVERIFY(sent.empty());
    // 5000 maps through param_position to a fraction, which is scaled by 10000 and rounded to the
    // slider's step.
    QCOMPARE(row.slider()->value(), static_cast<int>(std::lround(core::param_position(row.param(), 5000) * 10000)));
    QCOMPARE(row.readout_label()->text(), QStringLiteral("5.000 kHz"));
    // A value outside the range sits at the end of the slider.
    row.set_value(1e9, true);
    // 1e9 is past the 20 kHz maximum, so the slider sits at 10000.
    QCOMPARE(row.slider()->value(), 10000);
    // The keyboard is the user: it reports.
    row.set_value(1000, true);
    // One Right key sends exactly one value, the one at the new position.
    QVERIFY(ts::key(*row.slider(), Qt::Key_Right));
    QCOMPARE(sent.size(), std::size_t{1});
    QCOMPARE(sent[0], core::param_value(row.param(), row.slider()->value() / 10000.0));
  }

  void theResetButtonOnlyWorksWhenTouched() {
    int resets = 0;
    QWidget sheet;
    auto* column = new QVBoxLayout(&sheet);
    // Two rows that differ only in value and in whether the user set them.
    auto* untouched = new ParamSlider(cutoff(), 1000, false, {}, [&] { ++resets; });
    auto* touched = new ParamSlider(cutoff(), 2000, true, {}, [&] { ++resets; });
    column->addWidget(untouched);
    column->addWidget(touched);
    sheet.resize(500, 80);
    sheet.show();
    QVERIFY(QTest::qWaitForWindowExposed(&sheet));
    QVERIFY(!untouched->reset_button()->isVisible());
    QVERIFY(!untouched->reset_button()->isEnabled());
    QVERIFY(touched->reset_button()->isVisible());
    QVERIFY(touched->reset_button()->isEnabled());
    // The hidden button keeps its place: the sliders line up.
    QCOMPARE(untouched->slider()->geometry(), touched->slider()->geometry());
    QTest::mouseClick(touched->reset_button(), Qt::LeftButton);
    QCOMPARE(resets, 1);
    // The name says which rows the user set.
    QCOMPARE(touched->name_label()->font().weight(), QFont::DemiBold);
    QCOMPARE(untouched->name_label()->font().weight(), QFont::Normal);
    // Setting a value with the flag off disables the reset and drops the bold name.
    touched->set_value(2000, false);
    QVERIFY(!touched->reset_button()->isEnabled());
    QCOMPARE(touched->name_label()->font().weight(), QFont::Normal);
  }

  void accessibleNamesValuesAndHelp() {
    ParamSlider row(cutoff(), 1000, true, {}, {});
    QCOMPARE(accessible(row.slider(), QAccessible::Name), QStringLiteral("cutoff"));
    // Up to 1 kHz the readout shows two decimals in Hz (440.00 Hz); from 1 kHz on it shows three
    // in kHz (1.000 kHz).
    QCOMPARE(accessible(row.slider(), QAccessible::Value), QStringLiteral("1.000 kHz"));
    QCOMPARE(QAccessible::queryAccessibleInterface(row.slider())->role(), QAccessible::Slider);
    row.set_value(440, true);
    QCOMPARE(accessible(row.slider(), QAccessible::Value), QStringLiteral("440.00 Hz"));
    QCOMPARE(row.reset_button()->accessibleName(), QStringLiteral("Reset cutoff"));
    QCOMPARE(row.reset_button()->toolTip(), QStringLiteral("Back to the default of the model or preset"));
    // The help is read with the slider, which the name labels.
    QCOMPARE(accessible(row.slider(), QAccessible::Description),
             QStringLiteral("Corner.\nRange 20.00 Hz \u2026 20.000 kHz, default 1.000 kHz \u00B7 automatable"));
    QCOMPARE(row.name_label()->buddy(), row.slider());
    // The help goes to the slider's description, and the row itself has no tooltip.
    QVERIFY(row.toolTip().isEmpty());
    // A long name is cut in its middle but stays whole for assistive
    // technologies.
    core::LabParam longer = cutoff();
    longer.name = "a_very_long_parameter_name_that_cannot_fit_in_its_column";
    // Not automatable, so the help must not mention it.
    longer.automatable = false;
    ParamSlider long_row(longer, 1000, false, {}, {});
    long_row.resize(500, 30);
    long_row.show();
    QVERIFY(QTest::qWaitForWindowExposed(&long_row));
    // The long name is cut in the middle with U+2026, keeping its start.
    QVERIFY(long_row.name_label()->text().contains(QChar(0x2026)));
    QVERIFY(long_row.name_label()->text().startsWith(QStringLiteral("a_very")));
    QCOMPARE(long_row.name_label()->accessibleName(), QString::fromStdString(longer.name));
    QVERIFY(!long_row.slider()->toolTip().contains(QStringLiteral("automatable")));
  }

  void aChoiceRowShowsAndReportsChoices() {
    std::vector<QString> sent;
    // Starts at "harp", the second choice, so index 1.
    ParamChoice row(body(), QStringLiteral("harp"), true, [&](const QString& v) { sent.push_back(v); });
    QCOMPARE(row.picker()->count(), 2);
    QCOMPARE(row.picker()->currentIndex(), 1);
    QCOMPARE(row.picker()->accessibleName(), QStringLiteral("body"));
    QCOMPARE(accessible(row.picker(), QAccessible::Description), QStringLiteral("The resonator."));
    // Named by the parameter, its text the choice shown; the name labels it.
    QCOMPARE(QAccessible::queryAccessibleInterface(row.picker())->text(QAccessible::Name), QStringLiteral("body"));
    QCOMPARE(tonvel_design::qt_testing::accessible_text(row.picker()), QStringLiteral("harp"));
    QCOMPARE(row.name_label()->buddy(), row.picker());
    // A value that is not a choice selects nothing, and says nothing.
    row.set_value(QStringLiteral("lute"), false);
    QCOMPARE(row.picker()->currentIndex(), -1);
    // Matching is exact and case-sensitive: "Harp" selects nothing.
    row.set_value(QStringLiteral("Harp"), false);
    QCOMPARE(row.picker()->currentIndex(), -1);
    row.set_value(QStringLiteral("guitar"), false);
    QVERIFY(sent.empty());
    // set_value sends nothing; the Down key is user input and moves from guitar to harp, which is
    // sent.
    QTest::keyClick(row.picker(), Qt::Key_Down);
    QCOMPARE(sent, (std::vector<QString>{QStringLiteral("harp")}));
    // A parameter without choices offers none.
    core::LabParam bare = body();
    // With the choices removed, the picker is empty.
    bare.choices.reset();
    ParamChoice empty_row(bare, QStringLiteral("x"), false, {});
    QCOMPARE(empty_row.picker()->count(), 0);
  }
};

TONVEL_QT_TEST(ParamRowsTest)
#include "param_rows_test.moc"
