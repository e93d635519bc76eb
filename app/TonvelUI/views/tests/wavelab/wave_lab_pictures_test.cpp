// Renders the wave lab with fixed data in both appearances into
// pictures/wave-lab-light.png and -dark.png, for a person to look at: the
// workspace showing the oscilloscope (stereo), the vectorscope and the
// spectrum of one chord played in the engine, and the oscilloscope of a
// window whose program is not in the engine (its empty state). Geometry is
// checked through the display lists in the core's tests.

#include <QDir>
#include <QGridLayout>
#include <QTest>
#include <cmath>
#include <memory>
#include <numbers>

#include "tonvel_ui/testing/model_test_support.hpp"
#include "tonvel_design/testing/qt_test_registry.hpp"
#include "tonvel_design/core/tokens.hpp"
#include "tonvel_design/widgets/paint.hpp"
#include "tonvel_ui/models/settings_store.hpp"
#include "tonvel_ui/testing/picture_window.hpp"
#include "tonvel_ui/testing/pictures.hpp"
#include "tonvel_ui/testing/view_test_support.hpp"
#include "tonvel_ui/views/wavelab/wave_lab_space.hpp"
#include "wave_lab_rig.hpp"

using namespace tonvel_ui;
using namespace tonvel_ui::views;
using tonvel_ui::views::testing::fill_tap;
using tonvel_ui::views::testing::LentWindowParts;
using models::testing::compile_with;
using models::testing::compiled;
using models::testing::FakeEngine;
using models::testing::TestWindow;
namespace td = tonvel_design::core;
namespace tw = tonvel_design::widgets;

namespace {

// A D minor chord with a little noise, the right channel a shade later and
// quieter than the left, as the engine's tap would hold it.
void play_chord(FakeEngine& engine) {
  constexpr std::size_t kFrames = 65536;
  std::uint32_t noise = 12345;
  fill_tap(engine, kFrames, [&](std::size_t i) {
    const double t = static_cast<double>(i) / 48000.0;
    const auto tone = [t](double hz, double phase) { return std::sin(2 * std::numbers::pi * hz * t + phase); };
    noise = noise * 1664525u + 1013904223u;
    const double hiss = (static_cast<double>(noise >> 8) / 16777216.0 - 0.5) * 0.004;
    return std::pair{0.32 * tone(146.83, 0) + 0.2 * tone(220, 0.3) + 0.12 * tone(349.23, 0.7) + hiss,
                     0.26 * tone(146.83, 0.35) + 0.2 * tone(220, 0.5) + 0.1 * tone(587.33, 1.1) + hiss};
  });
}

// One workspace of a window over its own settings, showing `tool`.
struct PictureSpace {
  LentWindowParts lent;
  WaveLabSpace* space;

  PictureSpace(TestWindow& window, const char* tool, QWidget* parent) : lent(window.model, window.undo) {
    lent.settings.set_value("waveLabTool", tool);
    lent.settings.set_value("scopeStereo", true);
    lent.settings.set_value("scopeSpanMs", 12);
    lent.settings.set_value("fftHold", true);
    space = new WaveLabSpace(lent.parts, false, parent);
  }
};

}  // namespace

class WaveLabPicturesTest : public QObject {
  Q_OBJECT

 private slots:
  void rendersTheWaveLabInBothAppearances() {
    TestWindow playing;
    QVERIFY(compile_with(playing, compiled(), true));
    play_chord(playing.audio.engine_record);
    TestWindow silent;
    for (const auto& [ap, name] : {std::pair{td::Appearance::light, "wave-lab-light.png"},
                                   std::pair{td::Appearance::dark, "wave-lab-dark.png"}}) {
      auto [root, grid] = tonvel_ui::testing::picture_window<QGridLayout>(ap, 2);
      PictureSpace scope(playing, "scope", root.get());
      PictureSpace vector(playing, "vector", root.get());
      PictureSpace spectrum(playing, "spectrum", root.get());
      PictureSpace empty(silent, "scope", root.get());
      grid->addWidget(scope.space, 0, 0);
      grid->addWidget(vector.space, 0, 1);
      grid->addWidget(spectrum.space, 1, 0);
      grid->addWidget(empty.space, 1, 1);
      root->resize(1640, 960);
      root->show();
      QVERIFY(QTest::qWaitForWindowExposed(root.get()));
      const QImage image = root->grab().toImage();
      QVERIFY(!image.isNull());
      // The tool list stands on the window's canvas.
      QCOMPARE(image.pixelColor(2, image.height() - 3), tw::to_qcolor(td::color(td::ColorToken::canvas, ap)));
      QVERIFY(tonvel_ui::testing::save_picture(image, QString::fromLatin1(name)));
      root.reset();
    }
  }
};

TONVEL_QT_TEST(WaveLabPicturesTest)
#include "wave_lab_pictures_test.moc"
