// The wave editor as a document window shows it: the wave lab opened by the
// window's own workspace picker, the editor picked in its tool list, a file
// imported through the source menu and loaded, then selected, zoomed,
// edited and exported through the window's save panel, the files checked by
// `flac -t` and `soxi`.

#include <QAccessible>
#include <QComboBox>
#include <QDoubleSpinBox>
#include <QMouseEvent>
#include <QMenu>
#include <QProcess>
#include <QPushButton>
#include <QTest>
#include <QToolButton>
#include <QWheelEvent>
#include <cmath>
#include <numbers>

#include "tonvel_design/testing/qt_test_registry.hpp"
#include "shell_fixture.hpp"
#include "wave_lab_fixture.hpp"
#include "tonvel_bridge/lab.hpp"
#include "tonvel_design/widgets/indicators.hpp"
#include "tonvel_testing/temp_dir.hpp"
#include "tonvel_ui/core/wavelab/wave_editor_texts.hpp"
#include "tonvel_ui/models/wavelab/lab_signal.hpp"
#include "tonvel_ui/models/wavelab/wave_editor_model.hpp"
#include "tonvel_ui/models/wavelab/wave_lab_workspace.hpp"
#include "tonvel_ui/views/lab_text.hpp"
#include "tonvel_ui/views/root_view.hpp"
#include "tonvel_ui/views/wavelab/wave_editor_view.hpp"
#include "tonvel_ui/views/wavelab/wave_lab_space.hpp"
#include "zuph/document_window.hpp"

using namespace zuph;
using namespace zuph::testing;
using tonvel_ui::core::FrameRange;
using tonvel_ui::views::WaveEditorView;
using tonvel_ui::views::WaveLabSpace;

namespace {

QString accessible_value(QWidget* w) { return QAccessible::queryAccessibleInterface(w)->text(QAccessible::Value); }

// Runs a tool and gives its output, or none when it did not succeed.
std::optional<QString> tool_output(const QString& program, const QStringList& args) {
  QProcess p;
  p.start(program, args);
  if (!p.waitForFinished(60000) || p.exitStatus() != QProcess::NormalExit || p.exitCode() != 0) return std::nullopt;
  return QString::fromUtf8(p.readAllStandardOutput()).trimmed();
}

// One second of a stereo tone at half scale as 32-bit float, with twelve
// frames at 1.5 on both sides that no integer depth can hold.
std::filesystem::path write_editor_tone(const std::filesystem::path& path) {
  std::vector<float> left(48000);
  for (std::size_t i = 0; i < left.size(); ++i)
    left[i] = static_cast<float>(0.5 * std::sin(2 * std::numbers::pi * 440 * static_cast<double>(i) / 48000));
  for (std::size_t i = 1000; i < 1012; ++i) left[i] = 1.5f;
  std::vector<float> right = left;
  if (!tonvel_bridge::TonvelLab::write_audio(path.string(), left, right, 48000, 32, true, false, true)) return {};
  return path;
}

// The wave lab of the window with the wave editor picked in its tool list.
WaveEditorView* open_editor(DocumentWindow* w) {
  return open_wave_lab_view<WaveEditorView>(w, tonvel_ui::core::WaveLabTool::editor);
}

void send_editor_mouse(QWidget* target, QEvent::Type type, QPointF at) {
  const Qt::MouseButtons held = type == QEvent::MouseButtonRelease ? Qt::NoButton : Qt::LeftButton;
  QMouseEvent event(type, at, target->mapToGlobal(at), type == QEvent::MouseMove ? Qt::NoButton : Qt::LeftButton,
                    held, Qt::NoModifier);
  QCoreApplication::sendEvent(target, &event);
}

void send_wheel(QWidget* target, QPointF at, QPoint angle, Qt::KeyboardModifiers modifiers) {
  QWheelEvent wheel(at, target->mapToGlobal(at), QPoint(), angle, Qt::NoButton, modifiers, Qt::NoScrollPhase, false);
  QCoreApplication::sendEvent(target, &wheel);
}

}  // namespace

class WaveEditorWindowTest : public QObject {
  Q_OBJECT

 private slots:
  void theWindowOpensTheEditorAndItsControlsWork() {
    Shell shell;
    DocumentWindow* w = shell.window();
    w->resize(1400, 900);
    WaveEditorView* editor = open_editor(w);
    QVERIFY(editor != nullptr);
    QCOMPARE(shell.settings.value("waveLabTool")->toString(), QStringLiteral("editor"));
    auto* space = qobject_cast<WaveLabSpace*>(w->root().workspace());

    // Nothing to load from the live master; nothing to edit or export.
    QVERIFY(!editor->showing_waveform());
    QCOMPARE(editor->empty_state()->title(), QStringLiteral("Nothing loaded"));
    QVERIFY(editor->empty_state()->message().startsWith(QStringLiteral("Choose a rendered source")));
    QVERIFY(!editor->load_button()->isEnabled());
    QVERIFY(!editor->export_button()->isEnabled());
    QVERIFY(!editor->button(QStringLiteral("Gain"))->isEnabled());

    // An imported file enables the load; loading shows it.
    tonvel_testing::TempDir dir;
    QVERIFY(import_into_wave_lab(shell, space, write_editor_tone(dir / "tone.wav")));
    QTRY_VERIFY(editor->load_button()->isEnabled());
    QTest::mouseClick(editor->load_button(), Qt::LeftButton);
    QVERIFY(editor->showing_waveform());
    QCOMPARE(editor->facts_label()->full_text(),
             QString::fromUtf8("48000 frames \u00B7 0:01.000 \u00B7 48000 Hz \u00B7 2 ch"));
    tonvel_ui::views::WaveEditorCanvas* canvas = editor->canvas();
    QCOMPARE(canvas->accessibleName(), QStringLiteral("Waveform editor"));
    QCOMPARE(accessible_value(canvas), QStringLiteral("48000 frames, 0 edits, no selection"));
    const auto& model = editor->model();
    const double width = canvas->width();
    QVERIFY(width > 10);
    // Shown, the whole signal fits the width.
    QCOMPARE(model.viewport().frames_per_point, 48000 / width);

    // A drag from right to left selects the frames between; one past both
    // ends clamps to them; a click clears.
    const auto frame = [&](double x) { return model.viewport().frame_at(x, 48000); };
    send_editor_mouse(canvas, QEvent::MouseButtonPress, {300, 40});
    send_editor_mouse(canvas, QEvent::MouseMove, {100, 40});
    send_editor_mouse(canvas, QEvent::MouseButtonRelease, {100, 40});
    QCOMPARE(*model.selection(), (FrameRange{frame(100), frame(300)}));
    QCOMPARE(accessible_value(canvas), QStringLiteral("48000 frames, 0 edits, selection of %1 frames")
                                           .arg(frame(300) - frame(100)));
    QVERIFY(editor->selection_label()->isVisible());
    send_editor_mouse(canvas, QEvent::MouseButtonPress, {100, 40});
    send_editor_mouse(canvas, QEvent::MouseMove, {-50, 40});
    QCOMPARE(*model.selection(), (FrameRange{0, frame(100)}));
    send_editor_mouse(canvas, QEvent::MouseButtonRelease, {width + 50, 40});
    QCOMPARE(*model.selection(), (FrameRange{frame(100), 48000}));
    QTest::mouseClick(canvas, Qt::LeftButton, {}, QPoint(200, 40));
    QVERIFY(!model.selection());
    QVERIFY(!editor->select_none_button()->isVisible());

    // Alt+wheel arrives from the X server as a horizontal delta: it zooms
    // around the pointer all the same.
    const QPointF pointer(width / 2, 40);
    const double under = model.viewport().start + pointer.x() * model.viewport().frames_per_point;
    const double before = model.viewport().frames_per_point;
    send_wheel(canvas, pointer, QPoint(120, 0), Qt::AltModifier);
    QCOMPARE(model.viewport().frames_per_point, before / std::exp(0.1));
    QCOMPARE(model.viewport().start + pointer.x() * model.viewport().frames_per_point, under);
    QCOMPARE(editor->zoom_label()->full_text(),
             QStringLiteral("%1 samples per point").arg(model.viewport().frames_per_point, 0, 'f', 1));
    // Without a modifier the wheel pans.
    const double start = model.viewport().start;
    send_wheel(canvas, pointer, QPoint(0, -120), Qt::NoModifier);
    QCOMPARE(model.viewport().start, start + 10 * model.viewport().frames_per_point);

    // Edits: the list shows them; a row's button removes it.
    QTest::mouseClick(editor->button(QStringLiteral("Fade In")), Qt::LeftButton);
    QTest::mouseClick(editor->button(QStringLiteral("Reverse")), Qt::LeftButton);
    QCOMPARE(editor->edit_rows(), (std::vector<QString>{QString::fromUtf8("1. Fade in \u00B7 48000 frames"),
                                                        QString::fromUtf8("2. Reverse \u00B7 48000 frames")}));
    QCOMPARE(editor->remove_buttons()[1]->accessibleName(), QStringLiteral("Remove edit 2"));
    QTest::mouseClick(editor->remove_buttons()[0], Qt::LeftButton);
    QTRY_COMPARE(editor->edit_rows(),
                 (std::vector<QString>{QString::fromUtf8("1. Reverse \u00B7 48000 frames")}));
    QCOMPARE(accessible_value(canvas), QStringLiteral("48000 frames, 1 edits, no selection"));
    QTest::mouseClick(editor->button(QStringLiteral("Clear")), Qt::LeftButton);
    QVERIFY(editor->edit_rows().empty());
    QVERIFY(!editor->button(QStringLiteral("Undo Last"))->isEnabled());

    // Export at each depth through the window's save panel.
    struct Row {
      const char* file;
      int depth_index;
      QString message;
      QString soxi_encoding;
    };
    const QString clipped = QStringLiteral(", 24 samples clipped at full scale");
    const std::vector<Row> rows{
        {"out.wav", 0, QStringLiteral("Exported out.wav: 48000 frames") + clipped, QStringLiteral("Signed Integer PCM")},
        {"out.flac", 1, QStringLiteral("Exported out.flac: 48000 frames") + clipped, QStringLiteral("FLAC")},
        {"float.wav", 2, QStringLiteral("Exported float.wav: 48000 frames"), QStringLiteral("Floating Point PCM")},
    };
    QComboBox* depth = editor->depth_picker();
    for (const Row& row : rows) {
      shell.ui.save_answer = dir / row.file;
      depth->setCurrentIndex(row.depth_index);
      emit depth->activated(row.depth_index);
      QTest::mouseClick(editor->export_button(), Qt::LeftButton);
      QCOMPARE(shell.ui.suggested_names.back(), QStringLiteral("edited.wav"));
      QCOMPARE(editor->message_label()->full_text(), row.message);
      const QString path = QString::fromStdString((dir / row.file).string());
      QCOMPARE(tool_output(QStringLiteral("soxi"), {QStringLiteral("-e"), path}), row.soxi_encoding);
      QCOMPARE(tool_output(QStringLiteral("soxi"), {QStringLiteral("-s"), path}), QStringLiteral("48000"));
      if (QString::fromUtf8(row.file).endsWith(QStringLiteral(".flac")))
        QVERIFY(tool_output(QStringLiteral("flac"), {QStringLiteral("-t"), QStringLiteral("-s"), path}));
    }

    // Float into FLAC, whatever the case of its name, writes nothing.
    shell.ui.save_answer = dir / "float.FLAC";
    QTest::mouseClick(editor->export_button(), Qt::LeftButton);
    QCOMPARE(editor->message_label()->full_text(),
             QString::fromUtf8(tonvel_ui::core::wave_editor_text::kFlacFloat.data()));
    QVERIFY(!std::filesystem::exists(dir / "float.FLAC"));

    // A write that fails says why and keeps everything.
    shell.ui.save_answer = dir / "missing" / "x.wav";
    QTest::mouseClick(editor->export_button(), Qt::LeftButton);
    QVERIFY(!editor->message_label()->full_text().startsWith(QStringLiteral("Exported")));
    QVERIFY(!editor->message_label()->full_text().isEmpty());
    QVERIFY(editor->showing_waveform());

    // A cancelled panel changes nothing.
    const QString message = editor->message_label()->full_text();
    shell.ui.save_answer.reset();
    QTest::mouseClick(editor->export_button(), Qt::LeftButton);
    QCOMPARE(editor->message_label()->full_text(), message);
  }
};

TONVEL_QT_TEST(WaveEditorWindowTest)
#include "wave_editor_window_test.moc"
