// The spectrogram as a document window shows it: the wave lab opened by the
// window's own workspace picker, the spectrogram picked in its tool list,
// then its whole-file and live pictures, hover read-out and exports driven
// there, over the models' fake engine and compiler and recorded dialogs.

#include <QCheckBox>
#include <QComboBox>
#include <QImage>
#include <QPushButton>
#include <QMouseEvent>
#include <QTest>
#include <algorithm>
#include <cmath>
#include <numbers>

#include "tonvel_design/testing/qt_test_registry.hpp"
#include "shell_fixture.hpp"
#include "wave_lab_fixture.hpp"
#include "tonvel_bridge/lab.hpp"
#include "tonvel_bridge/render_export.hpp"
#include "tonvel_testing/temp_dir.hpp"
#include "tonvel_ui/models/document_model.hpp"
#include "tonvel_ui/models/preview_export.hpp"
#include "tonvel_ui/models/transport.hpp"
#include "tonvel_ui/models/wavelab/lab_refresh.hpp"
#include "tonvel_ui/models/wavelab/lab_signal.hpp"
#include "tonvel_ui/models/wavelab/wave_lab_workspace.hpp"
#include "tonvel_ui/views/lab_text.hpp"
#include "tonvel_ui/views/plot_canvas.hpp"
#include "tonvel_ui/views/root_view.hpp"
#include "tonvel_ui/views/wavelab/lab_display.hpp"
#include "tonvel_ui/views/wavelab/spectrogram_view.hpp"
#include "tonvel_ui/views/wavelab/wave_lab_space.hpp"
#include "tonvel_ui/views/window_toolbar.hpp"
#include "zuph/document_window.hpp"

using namespace zuph;
using namespace zuph::testing;
using tonvel_ui::core::LabSource;
using tonvel_ui::views::SpectrogramView;
using tonvel_ui::views::WaveLabSpace;

namespace {

// The pointer moved over `widget` to `at`, as the window system reports it.
void move_pointer(QWidget* widget, QPoint at) {
  QMouseEvent move(QEvent::MouseMove, QPointF(at), QPointF(widget->mapToGlobal(at)), Qt::NoButton, Qt::NoButton,
                   Qt::NoModifier);
  QCoreApplication::sendEvent(widget, &move);
}

// The wave lab of a window, opened with the toolbar's workspace picker,
// showing the spectrogram picked in its tool list.
SpectrogramView* open_spectrogram(DocumentWindow* w, WaveLabSpace*& space) {
  space = open_wave_lab(w);
  if (space == nullptr) return nullptr;
  return qobject_cast<SpectrogramView*>(pick_wave_lab_tool(space, tonvel_ui::core::WaveLabTool::spectrogram));
}

// One second of a 1 kHz sine at half scale, both sides.
std::vector<float> tone_second() {
  std::vector<float> tone(48000);
  for (std::size_t i = 0; i < tone.size(); ++i)
    tone[i] = static_cast<float>(0.5 * std::sin(2 * std::numbers::pi * 1000 * static_cast<double>(i) / 48000));
  return tone;
}

bool write_tone(const std::filesystem::path& path) {
  const std::vector<float> tone = tone_second();
  return tonvel_bridge::TonvelLab::write_audio(path.string(), tone, std::span<const float>(tone), 48000, 32, true,
                                               false, true)
      .has_value();
}

std::vector<std::string> folder_names(const std::filesystem::path& folder) {
  std::vector<std::string> names;
  for (const auto& entry : std::filesystem::directory_iterator(folder)) names.push_back(entry.path().filename());
  std::sort(names.begin(), names.end());
  return names;
}

QString message_of(const SpectrogramView* view) { return view->export_message().value_or(QString()); }

}  // namespace

class SpectrogramWindowTest : public QObject {
  Q_OBJECT

 private slots:
  // Nothing to show: the empty state, and no export to offer. An imported
  // file is shown whole at once; the pointer reads it out, "no data" over
  // the black left part; PNG and CSV go through the save panel and the
  // atomic writer, and a write that fails says why and leaves nothing.
  void aFileIsShownWholeReadOutAndExported() {
    Shell shell;
    DocumentWindow* w = shell.window();
    WaveLabSpace* space = nullptr;
    SpectrogramView* view = open_spectrogram(w, space);
    QVERIFY(view != nullptr);
    QCOMPARE(shell.settings.value("waveLabTool")->toString(), QStringLiteral("spectrogram"));
    QVERIFY(!view->body()->showing_plot());
    QVERIFY(!view->png_button()->isEnabled());
    QVERIFY(!view->csv_button()->isEnabled());
    QVERIFY(view->whole_file_button()->isHidden());
    // The tool bar shows the stored defaults.
    QCOMPARE(view->size_picker()->currentText(), QStringLiteral("2048"));
    QCOMPARE(view->hop_picker()->currentText(), QStringLiteral("1/4"));
    QCOMPARE(view->window_picker()->currentText(), QStringLiteral("Hann"));
    QVERIFY(view->log_box()->isChecked());
    QCOMPARE(view->floor_picker()->currentText(), QStringLiteral("-100 dB"));
    QCOMPARE(view->map_picker()->currentText(), QStringLiteral("Viridis"));

    tonvel_testing::TempDir dir;
    QVERIFY(write_tone(dir / "tone.wav"));
    QVERIFY(import_into_wave_lab(shell, space, dir / "tone.wav"));
    QVERIFY(view->whole_file());
    QVERIFY(view->body()->showing_plot());
    // 48000 frames at 2048 points, hop 512: 90 columns, at once.
    QCOMPARE(view->engine().history().count(), std::int64_t{90});
    QCOMPARE(view->whole_file_button()->text(), QStringLiteral("Follow playback"));
    QVERIFY(!view->whole_file_button()->isHidden());
    QVERIFY(view->status_line()->full_text().startsWith(
        QString::fromUtf8("STFT 2048 points \u00B7 hop 512 samples (10.7 ms) \u00B7 Hann \u00B7 48000 Hz \u00B7 bin "
                          "23.4 Hz \u00B7 history 90/600 columns \u00B7 File: tone.wav")));
    QCOMPARE(view->canvas()->accessible_value(), QStringLiteral("90 columns of 10.7 milliseconds, 2048-point FFT"));
    // The clock leaves the whole signal as it is.
    shell.clock.advance(space->workspace().refresh().period() * 3);
    QCOMPARE(view->engine().history().count(), std::int64_t{90});

    // The pointer over the newest columns reads time, frequency, note and
    // level; over the black part, where no column is, "no data".
    tonvel_ui::views::PlotCanvas* canvas = view->canvas();
    const int right = canvas->width() - 64 - 3;
    QVERIFY(canvas->width() - 110 > 200);
    move_pointer(canvas, QPoint(right, canvas->height() / 2));
    const std::optional<QString> over = view->hover_text();
    QVERIFY(over.has_value());
    QVERIFY2(over->startsWith(QStringLiteral("t = 0.9")) && over->endsWith(QStringLiteral(" dBFS")),
             qPrintable(*over));
    move_pointer(canvas, QPoint(50, canvas->height() / 2));
    QVERIFY2(view->hover_text()->endsWith(QStringLiteral("no data")), qPrintable(*view->hover_text()));

    // Cancelling the panel writes nothing and says nothing.
    view->png_button()->click();
    QCOMPARE(shell.ui.suggested_names.back(), QStringLiteral("spectrogram.png"));
    QVERIFY(!view->export_message());

    shell.ui.save_answer = dir / "picture.png";
    view->png_button()->click();
    QCOMPARE(message_of(view), QStringLiteral("Saved picture.png"));
    const QImage saved(QString::fromStdString((dir / "picture.png").string()));
    QCOMPARE(saved.size(), QSize(2800, 1520));
    // The caption's canvas is white; the plot's left part black.
    QCOMPARE(saved.pixelColor(2, 2), QColor(Qt::white));
    QCOMPARE(saved.pixelColor(130, 700), QColor(Qt::black));

    shell.ui.save_answer = dir / "levels.csv";
    view->csv_button()->click();
    QCOMPARE(shell.ui.suggested_names.back(), QStringLiteral("spectrogram.csv"));
    QCOMPARE(message_of(view), QStringLiteral("Saved levels.csv (90 rows of dBFS)"));
    const std::string csv = tonvel_testing::read_file(dir / "levels.csv");
    QVERIFY(csv.starts_with("time_s,0.000,23.438,46.875,"));
    QCOMPARE(std::count(csv.begin(), csv.end(), '\n'), std::ptrdiff_t{91});

    // A destination the system refuses: its reason, and no file left
    // beside it, not even the writer's temporary one.
    std::filesystem::create_directory(dir / "taken.csv");
    shell.ui.save_answer = dir / "taken.csv";
    view->csv_button()->click();
    QCOMPARE(message_of(view), QStringLiteral("Is a directory"));
    QCOMPARE(folder_names(dir.path()), (std::vector<std::string>{"levels.csv", "picture.png", "taken.csv", "tone.wav"}));

    // "Follow playback" leaves the whole signal and follows the file's
    // cursor; "Clear" starts the history afresh.
    view->whole_file_button()->click();
    QVERIFY(!view->whole_file());
    QCOMPARE(view->whole_file_button()->text(), QStringLiteral("Analyse whole file"));
    QCOMPARE(view->engine().history().count(), std::int64_t{1});
    view->whole_file_button()->click();
    QVERIFY(view->whole_file());
    QCOMPARE(view->engine().history().count(), std::int64_t{90});
    view->clear_button()->click();
    QVERIFY(!view->whole_file());
    QCOMPARE(view->engine().history().count(), std::int64_t{1});

    // A new FFT size picked in the tool bar is stored and analyses the file
    // again, whole.
    QTest::keyClick(view->size_picker(), Qt::Key_End);
    QCOMPARE(shell.settings.value("stftSize")->toLongLong(), 8192);
    QVERIFY(view->whole_file());
    QCOMPARE(view->engine().size(), std::int64_t{8192});
    QCOMPARE(view->engine().history().count(), std::int64_t{(48000 - 8192) / 2048 + 1});
  }

  // A rendered stem is shown whole while the document is stopped; Play
  // turns the picture live at the playback cursor, Stop makes it whole
  // again. An imported file stays whole while playing.
  void aStemIsWholeWhenStoppedAndLiveWhilePlaying() {
    Shell shell;
    shell.settings.set_value("waveLabSource", "stem:lead");
    DocumentWindow* w = shell.window();
    auto& model = w->root().model();
    tonvel_ui::models::testing::FakeCompiler& compiler = *shell.compilers.front();
    // The preview render: the mix and the two stems, a second of tone each.
    QVERIFY(render_wave_lab_preview(shell, w, [](const std::string& path) { return write_tone(path); }));

    WaveLabSpace* space = nullptr;
    SpectrogramView* view = open_spectrogram(w, space);
    QVERIFY(view != nullptr);
    tonvel_ui::models::LabSignal& signal = space->workspace().signal();
    QVERIFY(signal.source() == LabSource::stem("lead"));
    QVERIFY(view->whole_file());
    QCOMPARE(view->engine().history().count(), std::int64_t{90});

    model.transport().play();
    QVERIFY(compiler.answer_load());
    QTRY_VERIFY(model.transport().is_playing());
    QVERIFY(!view->whole_file());
    QVERIFY(!view->status_line()->full_text().isEmpty());
    // The live picture starts from the playback cursor: one column.
    QCOMPARE(view->engine().history().count(), std::int64_t{1});

    model.transport().stop();
    QVERIFY(!model.transport().is_playing());
    QVERIFY(view->whole_file());
    QCOMPARE(view->engine().history().count(), std::int64_t{90});

    // A file stays whole while playing.
    tonvel_testing::TempDir dir;
    QVERIFY(write_tone(dir / "tone.wav"));
    QVERIFY(import_into_wave_lab(shell, space, dir / "tone.wav"));
    model.transport().play();
    QTRY_VERIFY(model.transport().is_playing());
    QVERIFY(view->whole_file());
    QCOMPARE(view->engine().history().count(), std::int64_t{90});
    model.transport().stop();
  }

  // Played live at 60 redraws a second for ten seconds, 800 frames a
  // redraw: every hop of the signal is a column (within one), and the
  // oldest column reads ten seconds back. At 4096 points (a hop of 1024)
  // the ten seconds fit the history.
  void theLiveSpectrogramKeepsEveryHop() {
    Shell shell;
    shell.settings.set_value("stftSize", 4096);
    shell.settings.set_value("waveLabRate", 60);
    DocumentWindow* w = shell.window();
    // This window's program in the engine, and a tone in its tap.
    QVERIFY(load_into_engine(shell, w));
    const std::vector<float> tone = tone_second();
    shell.audio.engine_record.tap_left = tone;
    shell.audio.engine_record.tap_right = tone;
    shell.audio.engine_record.tap_written = 48000;

    WaveLabSpace* space = nullptr;
    SpectrogramView* view = open_spectrogram(w, space);
    QVERIFY(view != nullptr);
    QVERIFY(!view->whole_file());
    QCOMPARE(view->engine().history().count(), std::int64_t{1});
    const double period = space->workspace().refresh().period();
    QCOMPARE(period, 1.0 / 60);
    for (int redraw = 0; redraw < 600; ++redraw) {
      *shell.audio.engine_record.tap_written += 800;
      shell.clock.advance(period);
    }
    // 480000 frames: 468 hops of 1024 after the first column.
    const std::int64_t columns = view->engine().history().count();
    QVERIFY2(std::abs(columns - 469) <= 1, qPrintable(QString::number(columns)));
    QCOMPARE(view->canvas()->accessible_value(),
             QStringLiteral("%1 columns of 21.3 milliseconds, 4096-point FFT").arg(columns));

    // The pointer over the oldest column reads ten seconds back, less one
    // column; left of it there is no data.
    tonvel_ui::views::PlotCanvas* canvas = view->canvas();
    const int plot_width = canvas->width() - 110;
    QVERIFY(plot_width > columns);
    const int oldest = 46 + plot_width - static_cast<int>(columns);
    move_pointer(canvas, QPoint(oldest, canvas->height() / 2));
    const QString back = view->hover_text().value_or(QString());
    const double seconds = back.section(QStringLiteral(" s"), 0, 0).mid(1).toDouble();
    QVERIFY2(std::abs(seconds + 1024.0 / 48000 - 10) <= 1024.0 / 48000, qPrintable(back));
    move_pointer(canvas, QPoint(oldest - 1, canvas->height() / 2));
    QVERIFY2(view->hover_text().value_or(QString()).endsWith(QStringLiteral("no data")),
             qPrintable(*view->hover_text()));
  }
};

TONVEL_QT_TEST(SpectrogramWindowTest)
#include "spectrogram_window_test.moc"
