// The wave lab as a document window shows it: opened by the window's own
// workspace picker, its tool list, source menu, import, hold and refresh
// rate driven there, over the models' fake engine and compiler.

#include <QAbstractButton>
#include <QAccessible>
#include <QComboBox>
#include <QListWidget>
#include <QMenu>
#include <QPointer>
#include <QTest>
#include <QToolButton>
#include <cmath>
#include <numbers>

#include "tonvel_design/testing/qt_test_registry.hpp"
#include "shell_fixture.hpp"
#include "tonvel_bridge/lab.hpp"
#include "tonvel_testing/temp_dir.hpp"
#include "tonvel_ui/models/document_model.hpp"
#include "tonvel_ui/models/wavelab/lab_refresh.hpp"
#include "tonvel_ui/models/wavelab/lab_signal.hpp"
#include "tonvel_ui/models/wavelab/wave_lab_workspace.hpp"
#include "tonvel_ui/views/lab_text.hpp"
#include "tonvel_ui/views/plot_canvas.hpp"
#include "tonvel_ui/views/root_view.hpp"
#include "tonvel_ui/views/window_toolbar.hpp"
#include "tonvel_ui/views/wavelab/lab_display.hpp"
#include "tonvel_ui/views/wavelab/oscilloscope_view.hpp"
#include "tonvel_ui/views/wavelab/spectrum_view.hpp"
#include "tonvel_ui/views/wavelab/wave_lab_source_bar.hpp"
#include "tonvel_ui/views/wavelab/wave_lab_space.hpp"
#include "zuph/document_window.hpp"

using namespace zuph;
using namespace zuph::testing;
using tonvel_ui::core::LabSource;
using tonvel_ui::core::Space;
using tonvel_ui::views::WaveLabSpace;

namespace {

// The wave lab of a window, opened with the toolbar's workspace picker.
WaveLabSpace* open_wave_lab(DocumentWindow* w) {
  QTest::mouseClick(w->root().toolbar()->picker_option(static_cast<int>(Space::waveLab)), Qt::LeftButton);
  return qobject_cast<WaveLabSpace*>(w->root().workspace());
}

// The source menu's entries as the menu offers them when it opens (section
// titles included), then closed again.
QStringList menu_entries(QMenu* menu) {
  menu->popup(QPoint(0, 0));
  QStringList out;
  for (QAction* a : menu->actions()) out << a->text();
  menu->close();
  return out;
}

QAction* menu_entry(QMenu* menu, const QString& text) {
  menu->popup(QPoint(0, 0));
  QAction* found = nullptr;
  for (QAction* a : menu->actions())
    if (a->text() == text) found = a;
  menu->close();
  return found;
}

QString spoken_value(QWidget* w) { return QAccessible::queryAccessibleInterface(w)->text(QAccessible::Value); }

int tool_views(QWidget* space) {
  int n = 0;
  for (QWidget* child : space->findChildren<QWidget*>())
    n += child->objectName().startsWith(QStringLiteral("wavelab-tool-"));
  return n;
}

}  // namespace

class WaveLabWindowTest : public QObject {
  Q_OBJECT

 private slots:
  void theWindowOpensTheWaveLabAndItsControlsWork() {
    Shell shell;
    DocumentWindow* w = shell.window();
    auto& model = w->root().model();
    WaveLabSpace* space = open_wave_lab(w);
    QVERIFY(space != nullptr);
    QCOMPARE(model.space(), Space::waveLab);
    QCOMPARE(space->objectName(), QStringLiteral("workspace-waveLab"));

    // The spectrum by default, the only tool view there is.
    auto* tools = space->findChild<QListWidget*>(QStringLiteral("wavelab-tools"));
    QVERIFY(tools != nullptr);
    QCOMPARE(tools->count(), 12);
    QCOMPARE(tools->currentRow(), 1);
    QPointer<QWidget> spectrum = space->tool_view();
    QVERIFY(qobject_cast<tonvel_ui::views::SpectrumView*>(spectrum) != nullptr);
    QCOMPARE(tool_views(space), 1);

    // Choosing a row stores the tool and builds its view in place of the
    // last one.
    QTest::mouseClick(tools->viewport(), Qt::LeftButton, {}, tools->visualItemRect(tools->item(0)).center());
    QCOMPARE(shell.settings.value("waveLabTool")->toString(), QStringLiteral("scope"));
    QVERIFY(spectrum == nullptr);
    auto* scope = qobject_cast<tonvel_ui::views::OscilloscopeView*>(space->tool_view());
    QVERIFY(scope != nullptr);
    QCOMPARE(tool_views(space), 1);
    QCOMPARE(space->source_bar()->title_label()->full_text(), QStringLiteral("Oscilloscope"));

    // The source menu offers what exists when it opens.
    auto* source = space->findChild<QToolButton*>(QStringLiteral("wavelab-source"));
    QVERIFY(source != nullptr);
    QCOMPARE(QAccessible::queryAccessibleInterface(source)->text(QAccessible::Name), QStringLiteral("Signal source"));
    QCOMPARE(spoken_value(source), QStringLiteral("Engine: master (live)"));
    QMenu* menu = source->menu();
    QCOMPARE(menu_entries(menu),
             (QStringList{"Engine (live, while playing)", "Master",
                          "Rendered (offline render of the compiled program)", "Master", "File",
                          QString::fromUtf8("Import Audio File\u2026")}));
    QVERIFY(shell.compilers.front()->answer_compile(tonvel_ui::models::testing::compiled()));
    const QStringList compiled_entries = menu_entries(menu);
    QVERIFY(compiled_entries.contains(QStringLiteral("Track: piano")));
    QVERIFY(compiled_entries.contains(QStringLiteral("Track: lead")));
    menu_entry(menu, QStringLiteral("Track: lead"))->trigger();
    QCOMPARE(shell.settings.value("waveLabSource")->toString(), QStringLiteral("track:1"));
    QCOMPARE(spoken_value(source), QStringLiteral("Engine: track lead (live)"));

    // An import that fails keeps the source and says why; one that works
    // becomes the source, read at the file's slider.
    tonvel_testing::TempDir dir;
    tonvel_testing::write_file(dir / "notes.wav", "not audio");
    shell.ui.file_to_open = dir / "notes.wav";
    menu_entry(menu, QString::fromUtf8("Import Audio File\u2026"))->trigger();
    QTRY_VERIFY(space->workspace().signal().file_error().has_value());
    QVERIFY(space->workspace().signal().source() == LabSource::track(1));
    std::vector<float> tone(48000);
    for (std::size_t i = 0; i < tone.size(); ++i)
      tone[i] = static_cast<float>(0.5 * std::sin(2 * std::numbers::pi * 440 * static_cast<double>(i) / 48000));
    QVERIFY(tonvel_bridge::TonvelLab::write_audio((dir / "tone.wav").string(), tone, std::nullopt, 48000, 24, false,
                                                  false, true));
    shell.ui.file_to_open = dir / "tone.wav";
    menu_entry(menu, QString::fromUtf8("Import Audio File\u2026"))->trigger();
    QTRY_VERIFY(space->workspace().signal().source() == LabSource::file());
    QCOMPARE(shell.settings.value("waveLabSource")->toString(), QStringLiteral("file"));
    QCOMPARE(spoken_value(source), QStringLiteral("File: tone.wav"));
    QVERIFY(menu_entries(menu).contains(QStringLiteral("Imported: tone.wav")));
    auto* position = space->source_bar()->position_slider();
    QVERIFY(position->isVisible());
    QCOMPARE(QAccessible::queryAccessibleInterface(position)->text(QAccessible::Name),
             QStringLiteral("Position in the file"));
    position->setValue(position->maximum() / 2);
    QCOMPARE(space->workspace().signal().file_cursor(), 0.5);
    QCOMPARE(spoken_value(position), QStringLiteral("0:00.500"));

    // The clock redraws the scope from the file.
    shell.clock.advance(space->workspace().refresh().period());
    QVERIFY(scope->body()->showing_plot());
    QCOMPARE(spoken_value(scope->canvas()), QStringLiteral("peak -6.0 dB, frequency 440.0 Hz"));

    // Hold freezes it; the rate picker stores the rate and sets the period.
    space->source_bar()->hold_button()->click();
    QVERIFY(space->workspace().signal().hold());
    QComboBox* rate = space->source_bar()->rate_picker();
    // Read by what it sets, its text the rate chosen.
    QCOMPARE(QAccessible::queryAccessibleInterface(rate)->text(QAccessible::Name), QStringLiteral("Refresh rate"));
    QCOMPARE(rate->toolTip(), QStringLiteral("Refresh rate of the live views"));
    QTest::keyClick(rate, Qt::Key_End);
    QCOMPARE(rate->currentText(), QString::fromUtf8("15 fps \u00B7 saves energy"));
    QCOMPARE(shell.settings.value("waveLabRate")->toLongLong(), 15);
    QCOMPARE(space->workspace().refresh().period(), 1.0 / 15);

    // A tool that reads no signal shows only the title and the rate.
    QTest::mouseClick(tools->viewport(), Qt::LeftButton, {}, tools->visualItemRect(tools->item(7)).center());
    QCOMPARE(shell.settings.value("waveLabTool")->toString(), QStringLiteral("filter"));
    QVERIFY(!source->isVisible());
    QVERIFY(!space->source_bar()->hold_button()->isVisible());
    QVERIFY(rate->isVisible());

    // Leaving the wave lab and coming back makes a fresh signal: the stored
    // "file" does not bring the import back.
    w->action("space-code")->trigger();
    space = open_wave_lab(w);
    QVERIFY(space->workspace().signal().source() == LabSource::master());
    QVERIFY(space->workspace().signal().file() == nullptr);
    QCOMPARE(shell.settings.value("waveLabSource")->toString(), QStringLiteral("file"));
  }

  // A stored name of no tool shows the spectrum in the list, the bar and the
  // content, and stays stored; under Reduce Motion the rate is at most 15.
  void anUnknownToolShowsTheSpectrum() {
    Shell shell;
    shell.settings.set_value("waveLabTool", "oscilloscope");
    shell.settings.set_value("waveLabRate", 30);
    shell.ui.reduced_motion = true;
    DocumentWindow* w = shell.window();
    WaveLabSpace* space = open_wave_lab(w);
    QVERIFY(space != nullptr);
    QCOMPARE(space->tool_list()->currentRow(), 1);
    QCOMPARE(space->source_bar()->title_label()->full_text(), QStringLiteral("Spectrum"));
    QVERIFY(qobject_cast<tonvel_ui::views::SpectrumView*>(space->tool_view()) != nullptr);
    QCOMPARE(shell.settings.value("waveLabTool")->toString(), QStringLiteral("oscilloscope"));
    QCOMPARE(space->workspace().refresh().period(), 1.0 / 15);
    QCOMPARE(space->source_bar()->rate_picker()->currentText(), QStringLiteral("30 fps"));
    QCOMPARE(space->source_bar()->rate_picker()->toolTip(),
             QStringLiteral("Reduce Motion is on: live views are limited to 15 frames per second"));
  }
};

TONVEL_QT_TEST(WaveLabWindowTest)
#include "wave_lab_window_test.moc"
