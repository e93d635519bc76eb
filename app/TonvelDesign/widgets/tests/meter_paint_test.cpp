// The level meter's cheap repaint: what it paints from its kept tracks and
// the moved part of its bars must be the picture of the whole meter.

#include <QImage>
#include <QPaintEvent>
#include <QPainter>
#include <QRegion>
#include <QTest>
#include <algorithm>
#include <cmath>
#include <cstdlib>

#include "tonvel_design/testing/qt_test_registry.hpp"
#include "tonvel_design/core/tokens.hpp"
#include "tonvel_design/widgets/level_meter.hpp"
#include "tonvel_design/widgets/paint.hpp"
#include "tonvel_design/widgets/theme.hpp"

using namespace tonvel_design;
using namespace tonvel_design::widgets;

namespace {

double from_db(double db) { return std::pow(10.0, db / 20.0); }

// Collects the region of every paint the meter receives.
class PaintRegions final : public QObject {
 public:
  QRegion region;
  int paints = 0;
  bool eventFilter(QObject*, QEvent* event) override {
    if (event->type() == QEvent::Paint) {
      region += static_cast<QPaintEvent*>(event)->region();
      ++paints;
    }
    return false;
  }
};

// The whole meter drawn at once on its backdrop colour, as it would be
// without any keeping.
QImage reference(const core::LevelMeterValues& v, QSize size, core::Appearance ap) {
  QImage image(size, QImage::Format_ARGB32_Premultiplied);
  image.fill(to_qcolor(core::color(core::ColorToken::panel, ap)));
  QPainter p(&image);
  replay(p, core::level_meter_display(v, size.width(), size.height(), ap));
  return image;
}

QImage picture_of(LevelMeter& meter) {
  return meter.grab().toImage().convertToFormat(QImage::Format_ARGB32_Premultiplied);
}

// The largest difference of one colour channel between two pictures of one
// size. The painter blends a clipped fill through other spans than a whole
// one, which may round an edge pixel one step apart: that is the same
// picture; a part left unpainted differs by far more.
int largest_difference(const QImage& a, const QImage& b) {
  if (a.size() != b.size()) return 255;
  int most = 0;
  for (int y = 0; y < a.height(); ++y) {
    for (int x = 0; x < a.width(); ++x) {
      const QRgb p = a.pixel(x, y), q = b.pixel(x, y);
      for (const int d : {qRed(p) - qRed(q), qGreen(p) - qGreen(q), qBlue(p) - qBlue(q), qAlpha(p) - qAlpha(q)})
        most = std::max(most, std::abs(d));
    }
  }
  return most;
}

}  // namespace

class MeterPaintTest : public QObject {
  Q_OBJECT

 private slots:
  void keptTracksGiveTheWholePictureInBothAppearances() {
    for (const core::Appearance ap : {core::Appearance::light, core::Appearance::dark}) {
      for (const bool vertical : {true, false}) {
        LevelMeter meter;
        meter.setPalette(palette_for(ap));
        meter.set_backdrop(core::ColorToken::panel);
        QVERIFY(meter.testAttribute(Qt::WA_OpaquePaintEvent));
        const QSize size = vertical ? QSize(14, 180) : QSize(180, 14);
        meter.resize(size);
        const core::LevelMeterValues v{from_db(-2), from_db(-7), from_db(-9), from_db(-20),
                                       from_db(-1), from_db(-5), vertical};
        meter.set_values(v);
        QCOMPARE(picture_of(meter), reference(v, size, ap));
      }
    }
    // The kept tracks follow a change of appearance.
    LevelMeter meter;
    meter.set_backdrop(core::ColorToken::panel);
    meter.resize(14, 100);
    meter.setPalette(palette_for(core::Appearance::light));
    (void)picture_of(meter);
    meter.setPalette(palette_for(core::Appearance::dark));
    QCOMPARE(picture_of(meter), reference({}, QSize(14, 100), core::Appearance::dark));
    // Without a backdrop the meter lets what lies beneath show.
    meter.set_backdrop(std::nullopt);
    QVERIFY(!meter.testAttribute(Qt::WA_OpaquePaintEvent));
  }

  // After each change only the region the meter asks to repaint is painted
  // over the old picture; the result must be the new picture.
  void repaintingTheChangedRegionGivesTheNewPicture() {
    struct Step {
      const char* name;
      core::LevelMeterValues to;
    };
    const auto level = [](double peak_l, double rms_l, double hold_l, double peak_r, double rms_r,
                          double hold_r, bool vertical = true) {
      return core::LevelMeterValues{from_db(peak_l), from_db(peak_r), from_db(rms_l),
                                    from_db(rms_r),  from_db(hold_l), from_db(hold_r), vertical};
    };
    const Step steps[] = {
        {"rises into the high zone", level(-1, -6, -1, -30, -40, -30)},
        {"falls, hold stays", level(-8, -14, -1, -31, -41, -30)},
        {"hold drops onto the peak", level(-8.5, -14, -8.5, -31, -41, -30)},
        {"only the right channel moves", level(-8.5, -14, -8.5, -3, -9, -3)},
        {"a sub-pixel move", level(-8.51, -14, -8.5, -3, -9, -3)},
        {"overload", level(3, 2, 3, 1, 0.5, 1)},
        {"silence", core::LevelMeterValues{}},
        {"below the floor", level(-80, -90, -70, -100, -100, -100)},
        {"lying down", level(-6, -12, -3, -18, -24, -12, false)},
        {"lying, moving", level(-5, -11, -3, -30, -24, -30, false)},
    };
    const core::Appearance ap = core::Appearance::light;
    LevelMeter meter;
    meter.setPalette(palette_for(ap));
    meter.set_backdrop(core::ColorToken::panel);
    meter.resize(180, 180);
    meter.show();
    QVERIFY(QTest::qWaitForWindowExposed(&meter));
    PaintRegions regions;
    meter.installEventFilter(&regions);
    for (const Step& step : steps) {
      QImage image = picture_of(meter);
      regions.region = {};
      meter.set_values(step.to);
      QCoreApplication::processEvents();
      // The meter renders a region at the offset of its bounding corner.
      if (!regions.region.isEmpty())
        meter.render(&image, regions.region.boundingRect().topLeft(), regions.region);
      QVERIFY2(largest_difference(image, reference(step.to, meter.size(), ap)) <= 1, step.name);
    }
    // Levels that show the same picture ask for no paint.
    meter.set_values(level(-100, -100, -100, -110, -110, -110));
    QCoreApplication::processEvents();
    regions.paints = 0;
    meter.set_values(level(-100, -100, -100, -110, -110, -110));
    meter.set_values(level(-90, -95, -80, -120, -120, -120));
    QCoreApplication::processEvents();
    QCOMPARE(regions.paints, 0);
  }
};

TONVEL_QT_TEST(MeterPaintTest)
#include "meter_paint_test.moc"
