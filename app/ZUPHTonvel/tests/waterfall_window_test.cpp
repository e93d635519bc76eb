// The wave lab's 3D waterfall as a document window shows it: opened by the
// window's own workspace picker and the lab's tool list. Its tool bar is
// checked wherever the tests run; on a machine without OpenGL (the offscreen
// platform) the tool says so in place of the picture. The picture itself,
// its uploads and its camera input run on a real display with a GL context
// (the tonvel_ui_gl test: Xvfb with Mesa's software renderer).

#include <QAccessible>
#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QListWidget>
#include <QMenu>
#include <QTest>
#include <QToolButton>
#include <algorithm>
#include <array>
#include <cmath>
#include <numbers>

#include "tonvel_design/testing/qt_test_registry.hpp"
#include "shell_fixture.hpp"
#include "wave_lab_fixture.hpp"
#include "tonvel_bridge/lab.hpp"
#include "tonvel_design/widgets/indicators.hpp"
#include "tonvel_design/widgets/theme.hpp"
#include "tonvel_testing/temp_dir.hpp"
#include "tonvel_ui/core/wavelab/color_map.hpp"
#include "tonvel_ui/core/wavelab/waterfall_camera.hpp"
#include "tonvel_ui/models/wavelab/lab_refresh.hpp"
#include "tonvel_ui/models/wavelab/lab_signal.hpp"
#include "tonvel_ui/models/wavelab/wave_lab_workspace.hpp"
#include "tonvel_ui/testing/pictures.hpp"
#include "tonvel_ui/views/lab_text.hpp"
#include "tonvel_ui/views/root_view.hpp"
#include "tonvel_ui/views/wavelab/lab_display.hpp"
#include "tonvel_ui/views/wavelab/waterfall_gl_widget.hpp"
#include "tonvel_ui/views/wavelab/waterfall_view.hpp"
#include "tonvel_ui/views/wavelab/wave_lab_space.hpp"
#include "tonvel_ui/views/window_toolbar.hpp"
#include "zuph/document_window.hpp"

using namespace zuph;
using namespace zuph::testing;
using tonvel_ui::core::WaveLabTool;
using tonvel_ui::views::WaterfallGLWidget;
using tonvel_ui::views::WaterfallView;
using tonvel_ui::views::WaveLabSpace;
namespace tw = tonvel_design::widgets;
namespace td = tonvel_design::core;

namespace {

// The waterfall of a window: the wave lab opened with the toolbar's
// workspace picker, then the tool picked in the lab's list.
WaterfallView* open_waterfall(DocumentWindow* w) {
  return open_wave_lab_view<WaterfallView>(w, WaveLabTool::waterfall);
}

WaveLabSpace* waterfall_space(DocumentWindow* w) { return qobject_cast<WaveLabSpace*>(w->root().workspace()); }

QString waterfall_spoken(QWidget* w) { return QAccessible::queryAccessibleInterface(w)->text(QAccessible::Value); }

// Imports a second of a 440 Hz tone through the lab's source menu.
void import_waterfall_tone(Shell& shell, WaveLabSpace* space, const tonvel_testing::TempDir& dir) {
  std::vector<float> tone(48000);
  for (std::size_t i = 0; i < tone.size(); ++i)
    tone[i] = static_cast<float>(0.5 * std::sin(2 * std::numbers::pi * 440 * static_cast<double>(i) / 48000));
  QVERIFY(tonvel_bridge::TonvelLab::write_audio((dir / "tone.wav").string(), tone, std::nullopt, 48000, 24, false,
                                                false, true));
  QVERIFY(import_into_wave_lab(shell, space, dir / "tone.wav"));
}

// Where a point of the unit box lands in a framebuffer of w × h pixels
// (rows from the top) through the picture's camera.
QPoint waterfall_pixel_of(const tonvel_ui::core::WaterfallCamera& camera, int w, int h, float x, float y, float z) {
  const tonvel_ui::core::Mat4 m = tonvel_ui::core::waterfall_mvp(camera, tonvel_ui::core::waterfall_aspect(w, h));
  std::array<float, 4> clip{};
  for (int row = 0; row < 4; ++row) clip[row] = m[row] * x + m[4 + row] * y + m[8 + row] * z + m[12 + row];
  const double nx = clip[0] / clip[3];
  const double ny = clip[1] / clip[3];
  return {static_cast<int>(std::lround((nx + 1) / 2 * w)), static_cast<int>(std::lround((1 - ny) / 2 * h))};
}

// The pixel nearest in colour to `want` within a few pixels of `at`, and
// its distance (the largest channel difference).
int waterfall_nearest_colour(const QImage& image, QPoint at, QColor want) {
  int best = 1000;
  for (int dy = -3; dy <= 3; ++dy)
    for (int dx = -3; dx <= 3; ++dx) {
      const QPoint p = at + QPoint(dx, dy);
      if (!image.rect().contains(p)) continue;
      const QColor c = image.pixelColor(p);
      best = std::min(best, std::max({std::abs(c.red() - want.red()), std::abs(c.green() - want.green()),
                                      std::abs(c.blue() - want.blue())}));
    }
  return best;
}

QColor waterfall_map_colour(tonvel_ui::core::ColorMap map, double level) {
  const tonvel_ui::core::MapColor c = tonvel_ui::core::color_map_rgb(map, level);
  return QColor::fromRgbF(static_cast<float>(c.r), static_cast<float>(c.g), static_cast<float>(c.b));
}

// Records the key presses that reach a widget.
class WaterfallKeyWitness final : public QObject {
 public:
  QList<int> keys;

 protected:
  bool eventFilter(QObject*, QEvent* event) override {
    if (event->type() == QEvent::KeyPress) keys << static_cast<QKeyEvent*>(event)->key();
    return false;
  }
};

void waterfall_drag(QWidget* w, QPoint from, QPoint by, int steps) {
  QMouseEvent press(QEvent::MouseButtonPress, from, w->mapToGlobal(from), Qt::LeftButton, Qt::LeftButton, {});
  QCoreApplication::sendEvent(w, &press);
  QPoint at = from;
  for (int i = 1; i <= steps; ++i) {
    at = from + by * i / steps;
    QMouseEvent move(QEvent::MouseMove, at, w->mapToGlobal(at), Qt::NoButton, Qt::LeftButton, {});
    QCoreApplication::sendEvent(w, &move);
  }
  QMouseEvent release(QEvent::MouseButtonRelease, at, w->mapToGlobal(at), Qt::LeftButton, {}, {});
  QCoreApplication::sendEvent(w, &release);
}

void waterfall_wheel(QWidget* w, int notches) {
  const QPointF at(w->width() / 2.0, w->height() / 2.0);
  QWheelEvent wheel(at, w->mapToGlobal(at), QPoint(), QPoint(0, 120 * notches), Qt::NoButton, {}, Qt::NoScrollPhase,
                    false);
  QCoreApplication::sendEvent(w, &wheel);
}

}  // namespace

// Runs everywhere: the tool bar, the stored settings and, without OpenGL,
// the message in place of the picture.
class WaterfallWindowTest : public QObject {
  Q_OBJECT

 private slots:
  void theToolBarWorksAndBadStoredValuesReadAsDefaults() {
    Shell shell;
    // A map of no name and a size the analysis does not offer.
    shell.settings.set_value("wfMap", "rainbow");
    shell.settings.set_value("wfSize", 1000);
    DocumentWindow* w = shell.window();
    WaterfallView* view = open_waterfall(w);
    QVERIFY(view != nullptr);
    QCOMPARE(shell.settings.value("waveLabTool")->toString(), QStringLiteral("waterfall"));
    QCOMPARE(view->objectName(), QStringLiteral("wavelab-tool-waterfall"));

    QCOMPARE(view->size_picker()->currentText(), QStringLiteral("2048"));
    QCOMPARE(view->slices_picker()->currentText(), QStringLiteral("64"));
    QVERIFY(view->log_box()->isChecked());
    QCOMPARE(view->floor_picker()->currentText(), QStringLiteral("-90 dB"));
    QCOMPARE(view->map_picker()->currentText(), QStringLiteral("Viridis"));
    QCOMPARE(view->map_picker()->count(), 4);
    QCOMPARE(view->map_picker()->itemText(2), QStringLiteral("Cividis (colour-blind safe)"));

    if (!tonvel_ui::views::waterfall_gl_available()) {
      QVERIFY(view->picture() == nullptr);
      tw::EmptyState* none = view->no_gl_state();
      QVERIFY(none != nullptr);
      QTRY_VERIFY(none->isVisible());
      QCOMPARE(none->title(), QStringLiteral("OpenGL is not available"));
      QCOMPARE(none->message(),
               QStringLiteral("The 3D waterfall needs an OpenGL device. The spectrogram shows the same data in 2D."));
    } else {
      QVERIFY(view->no_gl_state() == nullptr);
      QVERIFY(view->picture() != nullptr);
    }

    // The clip: a range read-out in dB of the floor, the upper end kept
    // 0.05 above the lower, while the upper slider speaks its own value.
    QCOMPARE(view->range_label()->full_text(), QString::fromUtf8("-90 \u2026 0 dB"));
    view->low_clip_slider()->setValue(tonvel_ui::views::LabSlider::kSteps / 2);  // 0.45
    QCOMPARE(view->range_label()->full_text(), QString::fromUtf8("-49 \u2026 0 dB"));
    QCOMPARE(waterfall_spoken(view->low_clip_slider()), QStringLiteral("-49 decibels"));
    view->high_clip_slider()->setValue(0);  // 0.1, below the lower clip
    QCOMPARE(view->range_label()->full_text(), QString::fromUtf8("-49 \u2026 -45 dB"));
    QCOMPARE(waterfall_spoken(view->high_clip_slider()), QStringLiteral("-81 decibels"));

    // The slice slider reads "none" below 0 and whole slices above.
    QCOMPARE(waterfall_spoken(view->slice_slider()), QStringLiteral("none"));
    view->slice_slider()->setValue(view->slice_slider()->maximum());
    QCOMPARE(waterfall_spoken(view->slice_slider()), QStringLiteral("63"));

    // The pickers and the box write the settings every window shares, and
    // the slice slider follows the slice count.
    QTest::keyClick(view->size_picker(), Qt::Key_End);
    QCOMPARE(shell.settings.value("wfSize")->toLongLong(), 4096);
    QTest::keyClick(view->slices_picker(), Qt::Key_End);
    QCOMPARE(shell.settings.value("wfSlices")->toLongLong(), 128);
    view->slice_slider()->setValue(view->slice_slider()->maximum());
    QCOMPARE(waterfall_spoken(view->slice_slider()), QStringLiteral("127"));
    QTest::keyClick(view->floor_picker(), Qt::Key_Home);
    QCOMPARE(shell.settings.value("wfFloor")->toDouble(), -60.0);
    QCOMPARE(view->range_label()->full_text(), QString::fromUtf8("-33 \u2026 -30 dB"));
    QTest::keyClick(view->map_picker(), Qt::Key_End);
    QCOMPARE(shell.settings.value("wfMap")->toString(), QStringLiteral("gray"));
    view->log_box()->click();
    QCOMPARE(shell.settings.value("wfLog")->toBool(), false);
    QCOMPARE(view->settings().size, std::int64_t{4096});
    QCOMPARE(view->settings().map_raw, std::string("gray"));
  }
};

TONVEL_QT_TEST(WaterfallWindowTest)

// Needs a GL context: the runner leaves it out where the platform offers
// none (offscreen), and the tonvel_ui_gl test runs it on a virtual display,
// where a context must be made.
class WaterfallGLTest : public QObject {
  Q_OBJECT

 private slots:
  void initTestCase() { QVERIFY2(tonvel_ui::views::waterfall_gl_available(), "no OpenGL context could be made"); }

  // A whole file is analysed once; its redraws hand equal data, which is
  // not uploaded again, while a new floor is.
  void aWholeFileUploadsOnlyChangedData() {
    Shell shell;
    DocumentWindow* w = shell.window();
    WaterfallView* view = open_waterfall(w);
    QVERIFY(view != nullptr && view->picture() != nullptr);
    tonvel_testing::TempDir dir;
    import_waterfall_tone(shell, waterfall_space(w), dir);
    QVERIFY(view->whole());
    QVERIFY(view->engine().history().count() > 0);
    WaterfallGLWidget* picture = view->picture();
    shell.clock.advance(1.0 / 60);
    QVERIFY(!picture->grabFramebuffer().isNull());
    QVERIFY(picture->has_renderer());
    const std::int64_t uploads = picture->uploads();
    QCOMPARE(uploads, std::int64_t{1});
    for (int i = 0; i < 3; ++i) shell.clock.advance(1.0 / 60);
    QCOMPARE(picture->uploads(), uploads);
    QVERIFY(view->axes_line()->text().endsWith(QStringLiteral(" ms per slice (whole file)")));
    QCOMPARE(picture->frames_per_second(), std::int64_t{60});
    // Frames every 1/60 s of the clock: the read-out shows their smoothed
    // interval at the next report (every 20th frame), once it has come back.
    for (int i = 0; i < 100; ++i) {
      shell.clock.advance(1.0 / 60);
      QVERIFY(!picture->grabFramebuffer().isNull());
    }
    QCOMPARE(std::lround(picture->timing()->frame_ms() * 10), 167L);
    QTRY_VERIFY(view->timing_line()->text().startsWith(QStringLiteral("Frame 16.7 ms (60 fps) \u00B7 encode 0.00")));
    QVERIFY(view->timing_line()->text().contains(QString::fromUtf8(" \u00B7 %1 \u00D7 256 vertices").arg(
        view->engine().history().count())));
    QTest::keyClick(view->floor_picker(), Qt::Key_Home);
    QCOMPARE(picture->uploads(), uploads + 1);
    QVERIFY(view->axes_line()->text().contains(QStringLiteral("y: level -60 \u2192 0 dBFS")));

    // A selected slice names its strongest point, the tone.
    view->slice_slider()->setValue(view->slice_slider()->maximum() / 2);
    QVERIFY(view->slice_line()->isVisibleTo(view));
    QVERIFY(view->slice_line()->text().contains(QStringLiteral("strongest 44")));
  }

  // Pixels of the framebuffer: the background, and a row of one level drawn
  // in the map's colour of that level, or white when selected.
  void thePictureDrawsTheMapsColours() {
    Shell shell;
    DocumentWindow* w = shell.window();
    WaterfallView* view = open_waterfall(w);
    QVERIFY(view != nullptr && view->picture() != nullptr);
    WaterfallGLWidget* picture = view->picture();
    struct Case {
      tonvel_ui::core::ColorMap map;
      std::optional<std::int64_t> selected;
      QColor want;
    };
    using tonvel_ui::core::ColorMap;
    for (const Case& c : {Case{ColorMap::viridis, std::nullopt, waterfall_map_colour(ColorMap::viridis, 0.5)},
                          Case{ColorMap::magma, std::nullopt, waterfall_map_colour(ColorMap::magma, 0.5)},
                          Case{ColorMap::viridis, 0, QColor(255, 255, 255)}}) {
      tonvel_ui::core::WaterfallData data;
      data.levels = {std::vector<float>(256, 0.5f)};
      data.map = c.map;
      data.selected = c.selected;
      picture->set_data(data);
      const QImage frame = picture->grabFramebuffer();
      QVERIFY(!frame.isNull());
      const QColor corner = frame.pixelColor(2, 2);
      QVERIFY(std::abs(corner.red() - 11) <= 2 && std::abs(corner.green() - 11) <= 2 &&
              std::abs(corner.blue() - 17) <= 2);
      QCOMPARE(corner.alpha(), 255);
      // The single row lies at the front (z = 1), at the level's height.
      for (const float x : {0.25f, 0.5f, 0.75f}) {
        const QPoint at = waterfall_pixel_of(picture->camera(), frame.width(), frame.height(), x, 0.5f, 1.0f);
        QVERIFY2(waterfall_nearest_colour(frame, at, c.want) <= 12,
                 qPrintable(QStringLiteral("at %1,%2").arg(at.x()).arg(at.y())));
      }
    }
  }

  // Drags orbit and tilt within bounds, the wheel zooms within bounds, the
  // arrows steer once the picture has focus, and other keys pass on. A new
  // pick of the tool starts from the initial camera.
  void theCameraFollowsTheMouseTheWheelAndTheArrows() {
    Shell shell;
    DocumentWindow* w = shell.window();
    WaterfallView* view = open_waterfall(w);
    QVERIFY(view != nullptr && view->picture() != nullptr);
    WaterfallGLWidget* picture = view->picture();
    QVERIFY(!picture->grabFramebuffer().isNull());
    QVERIFY(picture->has_renderer());
    const tonvel_ui::core::WaterfallCamera start;
    const QPoint middle = picture->rect().center();

    waterfall_drag(picture, middle, QPoint(100, 0), 4);
    QVERIFY(std::abs(picture->camera().yaw - (start.yaw - 0.8f)) < 1e-5f);
    QCOMPARE(picture->camera().pitch, start.pitch);
    waterfall_drag(picture, middle, QPoint(0, 400), 8);
    QCOMPARE(picture->camera().pitch, 1.45f);
    waterfall_drag(picture, middle, QPoint(0, -400), 8);
    QCOMPARE(picture->camera().pitch, 0.03f);
    waterfall_wheel(picture, 1000);
    QCOMPARE(picture->camera().distance, 1.2f);
    waterfall_wheel(picture, -1000);
    QCOMPARE(picture->camera().distance, 8.0f);

    // Back to the tool from another: a new picture, the initial camera.
    QListWidget* tools = waterfall_space(w)->tool_list();
    QTest::mouseClick(tools->viewport(), Qt::LeftButton, {}, tools->visualItemRect(tools->item(0)).center());
    view = open_waterfall(w);
    QVERIFY(view != nullptr);
    picture = view->picture();
    QVERIFY(!picture->grabFramebuffer().isNull());
    QVERIFY(picture->camera() == start);

    QTest::mouseClick(picture, Qt::LeftButton, {}, middle);
    QCOMPARE(picture->window()->focusWidget(), static_cast<QWidget*>(picture));
    for (int i = 0; i < 30; ++i) QTest::keyClick(picture, Qt::Key_Up);
    QCOMPARE(picture->camera().pitch, 1.45f);
    QTest::keyClick(picture, Qt::Key_Left);
    QVERIFY(std::abs(picture->camera().yaw - (start.yaw - 0.08f)) < 1e-6f);

    WaterfallKeyWitness witness;
    view->installEventFilter(&witness);
    const tonvel_ui::core::WaterfallCamera before = picture->camera();
    QTest::keyClick(picture, Qt::Key_A);
    QCOMPARE(witness.keys, QList<int>{Qt::Key_A});
    QTest::keyClick(picture, Qt::Key_Up);
    QCOMPARE(witness.keys, QList<int>{Qt::Key_A});
    QVERIFY(picture->camera() == before);
    QCOMPARE(picture->accessibleName(),
             QStringLiteral("3D waterfall of the spectrum. Drag or use the arrow keys to orbit."));
  }

  // The tool over a whole file, in both appearances, for a person to look
  // at: the window's wave lab, and the picture's own framebuffer.
  void picturesInBothAppearances() {
    Shell shell;
    DocumentWindow* w = shell.window();
    w->resize(1400, 800);
    WaterfallView* view = open_waterfall(w);
    QVERIFY(view != nullptr && view->picture() != nullptr);
    tonvel_testing::TempDir dir;
    import_waterfall_tone(shell, waterfall_space(w), dir);
    view->slice_slider()->setValue(view->slice_slider()->maximum() / 2);
    shell.clock.advance(1.0 / 60);
    for (const auto& [look, name] : {std::pair{td::Appearance::light, "light"}, {td::Appearance::dark, "dark"}}) {
      w->setPalette(tw::palette_for(look));
      QCoreApplication::processEvents();
      QVERIFY(tonvel_ui::testing::save_picture(*view, QStringLiteral("waterfall-%1.png").arg(name)));
    }
    QVERIFY(tonvel_ui::testing::save_picture(view->picture()->grabFramebuffer(), QStringLiteral("waterfall-gl.png")));
  }
};

TONVEL_QT_TEST_NEEDING(WaterfallGLTest, opengl)

#include "waterfall_window_test.moc"
