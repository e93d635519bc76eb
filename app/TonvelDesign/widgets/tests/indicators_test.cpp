/*
 * Checks the meter, chip, read-out and badge widgets and the theme through Qt's accessibility
 * interfaces, simulated clicks, signal spies and a live layout. Each slot builds its own widgets,
 * so no state passes between slots and they may run in any order. The class goes to
 * TONVEL_QT_TEST, and the generated moc file is included at the end so the QtTest runner in
 * main.cpp can find the slots.
 */
#include <QAccessible>
#include <QFontMetricsF>
#include <QHBoxLayout>
#include <QSignalSpy>
#include <QTest>

#include "tonvel_design/testing/accessible_text.hpp"
#include "tonvel_design/testing/qt_test_registry.hpp"
#include "tonvel_design/core/tokens.hpp"
#include "tonvel_design/widgets/indicators.hpp"
#include "tonvel_design/widgets/level_meter.hpp"
#include "tonvel_design/widgets/paint.hpp"
#include "tonvel_design/widgets/theme.hpp"

using namespace tonvel_design;
using namespace tonvel_design::widgets;
using tonvel_design::qt_testing::accessible_text;

class IndicatorsTest : public QObject {
  Q_OBJECT

 private slots:
  void meterIsStaticTextReadingItsLouderPeak() {
    LevelMeter meter;
    QAccessibleInterface* a = QAccessible::queryAccessibleInterface(&meter);
    QVERIFY(a);
    QCOMPARE(a->role(), QAccessible::StaticText);
    QCOMPARE(a->text(QAccessible::Name), QString("Level"));
    // A meter that was never given values reads as silence, shown as minus infinity.
    QCOMPARE(accessible_text(&meter), QString::fromUtf8("-\u221E dB"));
    // The fields follow the order peak left, peak right, RMS left, RMS right, hold left, hold
    // right, vertical. The louder peak is 1.0, and 20·log10(1.0) = 0, so the text reads +0.0 dB.
    meter.set_values({0.5, 1.0, 0.2, 0.2, 1.0, 1.0, true});
    QCOMPARE(accessible_text(&meter), QString("+0.0 dB"));
    // A read-out: nothing to adjust, no number to set.
    QVERIFY(a->valueInterface() == nullptr);
    QVERIFY(a->state().readOnly);
    QVERIFY(!a->actionInterface() ||
            !a->actionInterface()->actionNames().contains(QAccessibleActionInterface::increaseAction()));
    // The text is read as a whole or in parts, never past its end.
    QAccessibleTextInterface* text = a->textInterface();
    // Offsets index "+0.0 dB": 1 to 4 cuts out "0.0". An end of 100, far past the seven
    // characters, stops at the end. Negative offsets give back the whole text.
    QCOMPARE(text->text(1, 4), QString("0.0"));
    QCOMPARE(text->text(5, 100), QString("dB"));
    QCOMPARE(text->text(-3, -1), QString("+0.0 dB"));
  }

  void chipTogglesOncePerClickAndExposesItsState() {
    ToggleChip chip("M", core::hex(0xFBBF24), "Mute");
    // The chip keeps one fixed size whatever its letter.
    QCOMPARE(chip.size(), QSize(20, 18));
    QCOMPARE(chip.toolTip(), QString("Mute"));
    QSignalSpy toggled(&chip, &QAbstractButton::toggled);
    QTest::mouseClick(&chip, Qt::LeftButton);
    QVERIFY(chip.isChecked());
    QTest::mouseClick(&chip, Qt::LeftButton);
    QVERIFY(!chip.isChecked());
    // Each click gives exactly one toggled signal, so two clicks give two and leave the chip
    // unchecked again.
    QCOMPARE(toggled.size(), 2);
    chip.setChecked(true);
    QAccessibleInterface* a = QAccessible::queryAccessibleInterface(&chip);
    QCOMPARE(a->text(QAccessible::Name), QString("Mute"));
    // The accessible checked state follows a programmatic setChecked as well as clicks.
    QVERIFY(a->state().checked);
  }

  void readoutIsOneElementWithCaptionAndValue() {
    Readout readout("Gain", "-6.0 dB");
    QAccessibleInterface* a = QAccessible::queryAccessibleInterface(&readout);
    QCOMPARE(a->text(QAccessible::Name), QString("Gain"));
    QCOMPARE(a->role(), QAccessible::StaticText);
    QCOMPARE(accessible_text(&readout), QString("-6.0 dB"));
    readout.set_value("+1.0 dB");
    QCOMPARE(accessible_text(&readout), QString("+1.0 dB"));
  }

  // In a row that leaves it no more than it asks for, a read-out shown
  // first with a short value then a longer one is given room for the
  // longer, and keeps it while the value shrinks again.
  void aReadoutWhoseValueGrowsIsShownWhole() {
    QWidget row;
    auto* layout = new QHBoxLayout(&row);
    auto* readout = new Readout("Peak", "0.1");
    layout->addWidget(readout);
    layout->addStretch(1);
    row.resize(600, 60);
    row.show();
    QVERIFY(QTest::qWaitForWindowExposed(&row));
    const QFontMetricsF value_font(to_qfont(core::fonts::value));
    const QString longer = QString::fromUtf8("0.0793 \u00B7 -22.0 dB");
    // This first check makes the later one meaningful: the short value alone leaves the read-out
    // narrower than the longer text needs.
    QVERIFY(readout->width() < value_font.horizontalAdvance(longer));
    readout->set_value(longer);
    // QTRY_VERIFY waits for the relayout, which comes through posted events rather than inside
    // set_value.
    QTRY_VERIFY(readout->width() >= value_font.horizontalAdvance(longer));
    const int wide = readout->width();
    readout->set_value("0.1");
    // Lets any pending relayout run, so the comparison would catch a shrink.
    QCoreApplication::processEvents();
    QCOMPARE(readout->width(), wide);
  }

  void badgeKeepsItsHeightWhenBusy() {
    StatusBadge badge("Compiling", core::color(core::ColorToken::ok, core::Appearance::light));
    const int idle_width = badge.sizeHint().width();
    QCOMPARE(badge.sizeHint().height(), 22);
    // Busy swaps the dot for a spinner, which widens the badge but must not change its height.
    badge.set_busy(true);
    QCOMPARE(badge.sizeHint().height(), 22);
    QCOMPARE(badge.sizeHint().width(), idle_width + 5);  // spinner 12 against dot 7
  }

  void themeFollowsTheStartupPaletteUntilForced() {
    QList<core::Appearance> applied;
    // The callback records the appearance of every palette the theme applies, including the one
    // applied at construction.
    Theme theme(palette_for(core::Appearance::dark),
                [&](const QPalette& p) { applied << appearance_of(p); });
    QSignalSpy changed(&theme, &Theme::appearanceChanged);
    QCOMPARE(theme.appearance(), core::Appearance::dark);
    theme.set_mode(AppearanceMode::system);
    // System mode follows the startup palette, which is already dark, so nothing changes and no
    // signal fires.
    QCOMPARE(changed.size(), 0);
    theme.set_mode(AppearanceMode::light);
    QCOMPARE(theme.appearance(), core::Appearance::light);
    theme.set_mode(AppearanceMode::dark);
    QCOMPARE(changed.size(), 2);
    // The list holds three entries against two change signals because construction applies the
    // startup palette once without signalling.
    QCOMPARE(applied, (QList<core::Appearance>{core::Appearance::dark, core::Appearance::light,
                                                core::Appearance::dark}));
    // The palette's colours are the tokens'.
    QCOMPARE(palette_for(core::Appearance::light).color(QPalette::Window), QColor(0xF3, 0xF3, 0xF7));
    QCOMPARE(palette_for(core::Appearance::dark).color(QPalette::Highlight), QColor(0x9D, 0x8E, 0xFF));
  }
};

// Puts the class in the list that main.cpp runs.
TONVEL_QT_TEST(IndicatorsTest)
#include "indicators_test.moc"
