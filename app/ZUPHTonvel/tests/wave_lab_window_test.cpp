// The wave lab as a document window shows it: opened by the window's own
// workspace picker, its tool list, source menu, import, hold and refresh
// rate driven there, over the models' fake engine and compiler.

#include <QAbstractButton>
#include <QAccessible>
#include <QComboBox>
#include <QElapsedTimer>
#include <QFontMetricsF>
#include <QListWidget>
#include <QMenu>
#include <QPointer>
#include <QPushButton>
#include <QTest>
#include <QThread>
#include <QToolButton>
#include <algorithm>
#include <atomic>
#include <functional>
#include <cmath>
#include <ctime>
#include <numbers>
#include <span>
#include <vector>

#include "tonvel_design/testing/qt_test_registry.hpp"
#include "shell_fixture.hpp"
#include "wave_lab_fixture.hpp"
#include "tonvel_bridge/lab.hpp"
#include "tonvel_testing/temp_dir.hpp"
#include "tonvel_design/core/tokens.hpp"
#include "tonvel_design/widgets/indicators.hpp"
#include "tonvel_design/widgets/paint.hpp"
#include "tonvel_ui/core/wavelab/lab_empty.hpp"
#include "tonvel_ui/models/compile_cycle.hpp"
#include "tonvel_ui/models/document_model.hpp"
#include "tonvel_ui/models/thread_pool_executor.hpp"
#include "tonvel_ui/models/wavelab/lab_refresh.hpp"
#include "tonvel_ui/models/wavelab/lab_signal.hpp"
#include "tonvel_ui/models/wavelab/wave_lab_workspace.hpp"
#include "tonvel_ui/views/lab_text.hpp"
#include "tonvel_ui/views/plot_canvas.hpp"
#include "tonvel_ui/views/root_view.hpp"
#include "tonvel_ui/views/window_toolbar.hpp"
#include "tonvel_ui/views/wavelab/lab_display.hpp"
#include "tonvel_ui/views/wavelab/lab_empty_view.hpp"
#include "tonvel_ui/views/wavelab/oscilloscope_view.hpp"
#include "tonvel_ui/views/wavelab/spectrogram_view.hpp"
#include "tonvel_ui/views/wavelab/spectrum_view.hpp"
#include "tonvel_ui/views/wavelab/waterfall_view.hpp"
#include "tonvel_ui/views/wavelab/wave_lab_source_bar.hpp"
#include "tonvel_ui/views/wavelab/wave_lab_space.hpp"
#include "zuph/document_window.hpp"

using namespace zuph;
using namespace zuph::testing;
using tonvel_ui::core::LabSource;
using tonvel_ui::core::Space;
using tonvel_ui::views::WaveLabSpace;
namespace td = tonvel_design::core;
namespace tw = tonvel_design::widgets;

namespace {

// The source menu's entries as the menu offers them when it opens (section
// titles included), then closed again.
QStringList menu_entries(QMenu* menu) {
  menu->popup(QPoint(0, 0));
  QStringList out;
  for (QAction* a : menu->actions()) out << a->text();
  menu->close();
  return out;
}

QString spoken_value(QWidget* w) { return QAccessible::queryAccessibleInterface(w)->text(QAccessible::Value); }

// The tap recorded 65536 frames of a 480 Hz tone at `amplitude`.
void play_tap(tonvel_ui::models::testing::FakeEngine& engine, double amplitude) {
  engine.tap_left.resize(65536);
  for (std::size_t i = 0; i < engine.tap_left.size(); ++i)
    engine.tap_left[i] =
        static_cast<float>(amplitude * std::sin(2 * std::numbers::pi * 480 * static_cast<double>(i) / 48000));
  engine.tap_right = engine.tap_left;
  engine.tap_written = engine.tap_written.value_or(0) + engine.tap_left.size();
}

// The widget is shown and lies wholly inside each of its parents up to the
// window: nothing of it is cut off or scrolled out of reach.
bool shown_whole(QWidget* widget, QWidget* window) {
  if (!widget->isVisible()) return false;
  for (QWidget* parent = widget->parentWidget(); parent != nullptr; parent = parent->parentWidget()) {
    const QRect in_parent(widget->mapTo(parent, QPoint(0, 0)), widget->size());
    if (!parent->rect().contains(in_parent)) return false;
    if (parent == window) return true;
  }
  return false;
}

// Frames of the long FLAC: a minute at 48 kHz, which takes the test build
// about two hundred milliseconds to decode: far more than a call on the
// window's thread may take.
constexpr std::int64_t kLongFlacFrames = 48000 * 60;

// Milliseconds of this thread's own processor time: what a call costs the
// window's thread, however busy the machine.
double thread_ms() {
  timespec t{};
  clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
  return static_cast<double>(t.tv_sec) * 1000 + static_cast<double>(t.tv_nsec) / 1e6;
}

// The window's executor for the import test: a pool of two threads that
// counts the work it ran, whether all of it ran off the window's thread, and
// what the longest piece cost its thread.
class WatchedPool final : public tonvel_ui::models::Executor {
 public:
  std::atomic<int> ran{0};
  std::atomic<bool> all_off_window{true};
  // Milliseconds of thread time; stored once the work has ended, which may
  // be after its answer reached the window.
  std::atomic<double> longest_job_ms{0};

  void post(std::function<void()> work) override {
    pool_.post([this, work = std::move(work)] {
      if (QThread::currentThread() == QCoreApplication::instance()->thread()) all_off_window = false;
      // Counted before the work: its answer may reach the window first.
      ++ran;
      const double start = thread_ms();
      work();
      const double took = thread_ms() - start;
      double seen = longest_job_ms.load();
      while (took > seen && !longest_job_ms.compare_exchange_weak(seen, took)) {
      }
    });
  }

 private:
  // Last, so that it is destroyed first: it waits for the work under way.
  tonvel_ui::models::ThreadPoolExecutor pool_{2};
};

// A stereo 16-bit FLAC of kLongFlacFrames frames: a tone with a little
// noise, so that it does not compress to nothing.
bool write_long_flac(const std::filesystem::path& path) {
  std::vector<float> left(static_cast<std::size_t>(kLongFlacFrames));
  std::vector<float> right(left.size());
  std::uint32_t noise = 12345;
  for (std::size_t i = 0; i < left.size(); ++i) {
    noise = noise * 1664525u + 1013904223u;
    const double n = static_cast<double>(noise >> 8) / 16777216.0 - 0.5;
    const double tone = 0.4 * std::sin(2 * std::numbers::pi * 220 * static_cast<double>(i) / 48000);
    left[i] = static_cast<float>(tone + 0.05 * n);
    right[i] = static_cast<float>(0.5 * tone - 0.05 * n);
  }
  return tonvel_bridge::TonvelLab::write_audio(path.string(), left, std::span<const float>(right), 48000, 16, false,
                                               false, true)
      .has_value();
}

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
    wave_lab_source_entry(space, QStringLiteral("Track: lead"))->trigger();
    QCOMPARE(shell.settings.value("waveLabSource")->toString(), QStringLiteral("track:1"));
    QCOMPARE(spoken_value(source), QStringLiteral("Engine: track lead (live)"));

    // An import that fails keeps the source and says why; one that works
    // becomes the source, read at the file's slider.
    tonvel_testing::TempDir dir;
    tonvel_testing::write_file(dir / "notes.wav", "not audio");
    QVERIFY(!import_into_wave_lab(shell, space, dir / "notes.wav"));
    QVERIFY(space->workspace().signal().file_error().has_value());
    QVERIFY(space->workspace().signal().source() == LabSource::track(1));
    std::vector<float> tone(48000);
    for (std::size_t i = 0; i < tone.size(); ++i)
      tone[i] = static_cast<float>(0.5 * std::sin(2 * std::numbers::pi * 440 * static_cast<double>(i) / 48000));
    QVERIFY(tonvel_bridge::TonvelLab::write_audio((dir / "tone.wav").string(), tone, std::nullopt, 48000, 24, false,
                                                  false, true));
    QVERIFY(import_into_wave_lab(shell, space, dir / "tone.wav"));
    QVERIFY(space->workspace().signal().source() == LabSource::file());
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

  // A display with nothing to show says why, for each source: the engine
  // without this document, the rendered master before a compile and while
  // its render is not ready, and the engine before it made a sound.
  void theDisplaysSayWhyTheyShowNothing() {
    Shell shell;
    DocumentWindow* w = shell.window();
    WaveLabSpace* space = open_wave_lab(w);
    QVERIFY(space != nullptr);
    auto* spectrum = qobject_cast<tonvel_ui::views::SpectrumView*>(space->tool_view());
    QVERIFY(spectrum != nullptr);
    const tonvel_ui::views::LabEmptyView* empty = spectrum->body()->empty_view();
    const auto shows = [&](std::string_view reason) {
      shell.clock.advance(space->workspace().refresh().period());
      return !spectrum->body()->showing_plot() && empty->title() == QStringLiteral("No signal") &&
             empty->message() == QString::fromUtf8(reason.data(), static_cast<qsizetype>(reason.size()));
    };
    namespace text = tonvel_ui::core::lab_empty_text;
    QVERIFY(shows(text::kNotInEngine));

    // The second "Master", under "Rendered (…)".
    QMenu* menu = space->source_bar()->source_menu();
    menu->popup(QPoint(0, 0));
    const QList<QAction*> entries = menu->actions();
    menu->close();
    QAction* rendered = nullptr;
    for (qsizetype i = 1; i < entries.size(); ++i)
      if (entries[i - 1]->text().startsWith(QStringLiteral("Rendered")) && entries[i]->text() == "Master")
        rendered = entries[i];
    QVERIFY(rendered != nullptr);
    rendered->trigger();
    QVERIFY(space->workspace().signal().source() == LabSource::preview());
    QVERIFY(shows(text::kCompileFirst));
    QVERIFY(shell.compilers.front()->answer_compile(tonvel_ui::models::testing::compiled()));
    QVERIFY(shows(text::kRenderNotReady));

    // Back on the engine, now holding this document: no sound yet.
    QVERIFY(load_into_engine(shell, w));
    menu->popup(QPoint(0, 0));
    QAction* master = menu->actions().value(1);
    menu->close();
    QVERIFY(master != nullptr && master->text() == QStringLiteral("Master"));
    master->trigger();
    QVERIFY(shows(text::kNoAudioYet));
  }

  // At the default window size: the oscilloscope's read-outs show values
  // that grew after their first whole; the source menu is as wide as its
  // section titles; the spectrogram's and the waterfall's last controls lie
  // inside the window.
  void readoutsMenusAndToolBarsAreWholeAtTheDefaultSize() {
    Shell shell;
    DocumentWindow* w = shell.window();
    w->resize(DocumentWindow::kDefaultWidth, DocumentWindow::kDefaultHeight);
    QVERIFY(load_into_engine(shell, w));
    WaveLabSpace* space = open_wave_lab(w);
    QVERIFY(space != nullptr);
    QListWidget* tools = space->tool_list();
    const auto pick = [&](tonvel_ui::core::WaveLabTool tool) {
      const int row = static_cast<int>(tool);
      QTest::mouseClick(tools->viewport(), Qt::LeftButton, {}, tools->visualItemRect(tools->item(row)).center());
      return space->tool_view();
    };

    auto* scope = qobject_cast<tonvel_ui::views::OscilloscopeView*>(pick(tonvel_ui::core::WaveLabTool::scope));
    QVERIFY(scope != nullptr);
    // A tool's view comes on screen with the next turn of the event loop.
    QTRY_VERIFY(scope->isVisible());
    // Loud first, then quieter: the levels gain a digit.
    for (const double amplitude : {0.5, 0.0793}) {
      play_tap(shell.audio.engine_record, amplitude);
      shell.clock.advance(space->workspace().refresh().period());
    }
    const std::vector<tw::Readout*> readouts = scope->readout_row()->readouts();
    QCOMPARE(readouts.size(), std::size_t{6});
    QCOMPARE(readouts[2]->value(), QString::fromUtf8("0.0793 \u00B7 -22.0 dB"));
    const QFontMetricsF value_font(tw::to_qfont(td::fonts::value));
    for (tw::Readout* readout : readouts) {
      QTRY_VERIFY2(readout->width() >= value_font.horizontalAdvance(readout->value()), qPrintable(readout->value()));
      QVERIFY2(shown_whole(readout, w), qPrintable(readout->value()));
    }

    // The menu's section titles, whole.
    QMenu* menu = space->source_bar()->source_menu();
    menu->popup(QPoint(0, 0));
    const QFontMetrics menu_font(menu->font());
    for (QAction* a : menu->actions())
      if (a->isSeparator())
        QVERIFY2(menu->width() >= menu_font.horizontalAdvance(a->text()) + 2 * 5, qPrintable(a->text()));
    menu->close();

    auto* spectrogram =
        qobject_cast<tonvel_ui::views::SpectrogramView*>(pick(tonvel_ui::core::WaveLabTool::spectrogram));
    QVERIFY(spectrogram != nullptr);
    QTRY_VERIFY(shown_whole(spectrogram->csv_button(), w));
    QVERIFY(shown_whole(spectrogram->map_picker(), w));
    auto* waterfall = qobject_cast<tonvel_ui::views::WaterfallView*>(pick(tonvel_ui::core::WaveLabTool::waterfall));
    QVERIFY(waterfall != nullptr);
    QTRY_VERIFY(shown_whole(waterfall->map_picker(), w));
    QVERIFY(shown_whole(waterfall->slice_slider(), w));
  }

  // A long FLAC imported through the source menu decodes on the window's
  // executor, off the window's thread: no call on the window's thread takes
  // a large part of what the decoding takes while it decodes, and the source bar shows the import under
  // way until the file is the source.
  void aLongImportLeavesTheWindowResponsive() {
    tonvel_testing::TempDir dir;
    const std::filesystem::path flac = dir / "long.flac";
    QVERIFY(write_long_flac(flac));
    WatchedPool pool;
    Shell shell(&pool);
    DocumentWindow* w = shell.window();
    WaveLabSpace* space = open_wave_lab(w);
    QVERIFY(space != nullptr);
    tonvel_ui::models::LabSignal& signal = space->workspace().signal();
    QAction* import = wave_lab_source_entry(space, QString::fromUtf8("Import Audio File\u2026"));
    QVERIFY(import != nullptr);
    shell.ui.file_to_open = flac;

    QElapsedTimer decoding;
    decoding.start();
    const int ran_before = pool.ran;
    import->trigger();
    double longest_ms = 0;
    bool shown_busy = false;
    while (signal.file() == nullptr && decoding.elapsed() < 120000) {
      const double before = thread_ms();
      // Returns once events came and were handled: the decoded file arrives
      // as one.
      QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
      // While it decodes: the turn in which the decoded file arrives and
      // becomes the source is the window's own work, not the decoding.
      if (signal.file() == nullptr) longest_ms = std::max(longest_ms, thread_ms() - before);
      shown_busy = shown_busy || space->source_bar()->import_badge()->isVisible();
    }
    QVERIFY(signal.file() != nullptr);
    QCOMPARE(signal.file()->frames(), kLongFlacFrames);
    QVERIFY(signal.source() == LabSource::file());
    QVERIFY(pool.ran > ran_before);
    QVERIFY(pool.all_off_window);
    // Had the file decoded on the window's thread, one call would have cost
    // what the decoding cost its own thread. A call may still cost some
    // tens of milliseconds on a loaded machine (a repaint in a sanitizer
    // build), so the bound is 50 ms or half the decoding, whichever is more.
    QTRY_VERIFY(pool.longest_job_ms.load() > 0);
    const double bound = std::max(50.0, pool.longest_job_ms.load() / 2);
    QVERIFY2(longest_ms < bound, qPrintable(QStringLiteral("a call took %1 ms; the decoding took %2 ms")
                                                .arg(longest_ms)
                                                .arg(pool.longest_job_ms.load())));
    QVERIFY(shown_busy);
    QCOMPARE(space->source_bar()->import_badge()->accessible_value(), QStringLiteral("Importing long.flac\u2026"));
    QVERIFY(!space->source_bar()->import_badge()->isVisible());
  }
};

TONVEL_QT_TEST(WaveLabWindowTest)
#include "wave_lab_window_test.moc"
