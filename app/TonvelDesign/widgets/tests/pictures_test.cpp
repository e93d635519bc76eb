// Renders the shared controls in both appearances into PNG files in the
// build folder, for a person to look at. Geometry is checked through the
// display lists in the core's tests; here only that each picture is made.

#include <QDir>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QTest>
#include <QVBoxLayout>
#include <cmath>

#include "tonvel_design/testing/qt_test_registry.hpp"
#include "tonvel_design/core/format.hpp"
#include "tonvel_design/core/symbols.hpp"
#include "tonvel_design/core/tokens.hpp"
#include "tonvel_design/widgets/fader.hpp"
#include "tonvel_design/widgets/indicators.hpp"
#include "tonvel_design/widgets/level_meter.hpp"
#include "tonvel_design/widgets/pan_control.hpp"
#include "tonvel_design/widgets/panel.hpp"
#include "tonvel_design/widgets/paint.hpp"
#include "tonvel_design/widgets/symbol_icon.hpp"
#include "tonvel_design/widgets/theme.hpp"

using namespace tonvel_design;
using namespace tonvel_design::widgets;

namespace {

// Turns decibels into a linear amplitude: −6 dB gives about 0.50, and −200 dB gives 1e−10, which
// the meter draws as silence.
double amp(double db) { return std::pow(10.0, db / 20); }

// One mixer strip: a meter beside a fader, a pan control and mute/solo.
QWidget* strip(const QString& name, double peak_db, double rms_db, double hold_db, double gain,
               double pan_value, bool muted, bool solo, core::Appearance ap) {
  auto* box = new QWidget;
  auto* column = new QVBoxLayout(box);
  column->setContentsMargins(to_margins(core::metrics::gapSmall));
  column->setSpacing(6);
  auto* row = new QHBoxLayout;
  row->setSpacing(4);
  auto* meter = new LevelMeter;
  meter->setFixedSize(14, 180);
  // Left and right share one shape: the right channel sits 1.5 dB below for peak and RMS and 1 dB
  // below for hold. The true makes the meter stand upright.
  meter->set_values({amp(peak_db), amp(peak_db - 1.5), amp(rms_db), amp(rms_db - 1.5),
                     amp(hold_db), amp(hold_db - 1), true});
  // The fader spans −60 to +12 and is named after its strip, such as "Bass gain".
  auto* fader = new Fader({-60, 12}, name + " gain");
  fader->set_value(gain);
  fader->setFixedSize(28, 180);
  // The fader is added before the meter, so it sits to the left of it.
  row->addWidget(fader);
  row->addWidget(meter);
  column->addLayout(row);
  auto* pan = new PanControl(name + " pan");
  pan->set_value(pan_value);
  pan->setFixedWidth(46);
  column->addWidget(pan);
  auto* chips = new QHBoxLayout;
  // Chip colours come from the given appearance, which is why the strip takes ap.
  auto* mute = new ToggleChip("M", core::color(core::ColorToken::warning, ap), "Mute");
  mute->setChecked(muted);
  auto* solo_chip = new ToggleChip("S", core::color(core::ColorToken::ok, ap), "Solo");
  solo_chip->setChecked(solo);
  chips->addWidget(mute);
  chips->addWidget(solo_chip);
  column->addLayout(chips);
  // The read-out shows the fader's gain through the shared dB formatter, so the number matches the
  // control above it.
  column->addWidget(new Readout("Gain", QString::fromStdString(core::format::db(gain, -60, 1))));
  return box;
}

// Builds a top-level widget that the caller owns. A grid holds the mixer down the left across two
// rows, with the inspector and the score stacked on the right.
QWidget* sheet(core::Appearance ap) {
  auto* root = new QWidget;
  // With auto-fill the root paints its background from the palette set on the next line.
  root->setAutoFillBackground(true);
  root->setPalette(palette_for(ap));
  auto* grid = new QGridLayout(root);
  grid->setContentsMargins(to_margins(core::metrics::pad));
  grid->setSpacing(12);

  auto* mixer = new Panel("Mixer", "slider.vertical.3");
  auto* mixer_body = new QWidget;
  auto* strips = new QHBoxLayout(mixer_body);
  // The five strips run from silence (−200 dB) to overload (+7 dB peak, +12 gain) and cover full
  // left, centre and full right pan, mute and solo.
  strips->addWidget(strip("Silent", -200, -200, -200, -60, 0, false, false, ap));
  strips->addWidget(strip("Pad", -40, -46, -30, -20, -0.5, true, false, ap));
  strips->addWidget(strip("Bass", -14, -18, -11, -6, 0.25, false, true, ap));
  strips->addWidget(strip("Lead", -4, -9, -2, 0, 1, false, false, ap));
  strips->addWidget(strip("Hot", 7, 1, 7, 12, -1, false, false, ap));
  mixer->set_content(mixer_body);
  mixer->set_accessory(new StatusBadge("Playing", core::color(core::ColorToken::ok, ap)));
  // The minimum keeps five strips from being squeezed when the sheet is resized.
  mixer->setMinimumSize(420, 330);
  // Spans rows 0 and 1 of column 0.
  grid->addWidget(mixer, 0, 0, 2, 1);

  auto* info = new Panel("Inspector", "info.circle");
  auto* info_body = new QWidget;
  auto* readouts = new QVBoxLayout(info_body);
  readouts->setContentsMargins(to_margins(core::metrics::pad, core::metrics::inset));
  readouts->addWidget(new Readout("Position", QString::fromStdString(core::format::time(75.25))));
  readouts->addWidget(new Readout("Pitch", QString::fromStdString(core::format::note_name(69.123))));
  readouts->addWidget(new Readout("Cutoff", QString::fromStdString(core::format::hertz(12345.6))));
  readouts->addWidget(new Readout("Assets", QString::fromStdString(core::format::bytes(1'572'864))));
  // A caption and value too long for the column show how a read-out behaves when it cannot fit.
  readouts->addWidget(new Readout("A very long caption", "a value far too long for one line of this column"));
  auto* badges = new QHBoxLayout;
  badges->addWidget(new StatusBadge("Compiling", core::color(core::ColorToken::warning, ap), true));
  badges->addWidget(new StatusBadge("Error", core::color(core::ColorToken::danger, ap)));
  badges->addStretch();
  readouts->addLayout(badges);
  auto* horizontal = new LevelMeter;
  // The false lays this meter on its side, so only its height is fixed.
  horizontal->set_values({amp(-3), amp(-8), amp(-10), amp(-14), amp(-1), amp(-6), false});
  horizontal->setFixedHeight(14);
  readouts->addWidget(horizontal);
  readouts->addStretch();
  info->set_content(info_body);
  info->setMinimumSize(260, 230);
  grid->addWidget(info, 0, 1);

  auto* empty = new Panel("Score");
  empty->set_content(new EmptyState(
      "No Score Yet", "Add a track with notes and compile to see its score here. "
                      "The message wraps within a column of at most 360 pixels.",
      "music.note.list"));
  empty->setMinimumSize(260, 200);
  grid->addWidget(empty, 1, 1);
  return root;
}

// Every symbol of the design system, with its name, in the secondary text
// colour and, beside it, in the accent, at the sizes the views use them.
class SymbolSheet : public QWidget {
 public:
  explicit SymbolSheet(core::Appearance ap) : ap_(ap) {
    setAutoFillBackground(true);
    setPalette(palette_for(ap));
  }

 protected:
  // Places symbols in 4 columns of 240×34 cells after a 12 px margin. Symbol 5 lands at x = 12 +
  // 1·240 = 252 and y = 12 + 1·34 = 46. In each cell a 12 px symbol sits 8 px down, centred
  // against the 28 px one at x + 18, and the name takes the rest from x + 52.
  void paintEvent(QPaintEvent*) override {
    QPainter p(this);
    p.setFont(to_qfont(core::fonts::caption));
    constexpr int kColumns = 4;
    constexpr int kCellW = 240;
    constexpr int kCellH = 34;
    int i = 0;
    for (const core::SymbolRow& row : core::symbols()) {
      const int x = 12 + (i % kColumns) * kCellW;
      const int y = 12 + (i / kColumns) * kCellH;
      paint_symbol(p, QRectF(x, y + 8, 12, 12), row.name, to_qcolor(core::color(core::ColorToken::textSecondary, ap_)));
      paint_symbol(p, QRectF(x + 18, y, 28, 28), row.name, to_qcolor(core::color(core::ColorToken::accent, ap_)));
      p.setPen(to_qcolor(core::color(core::ColorToken::text, ap_)));
      p.drawText(QRectF(x + 52, y, kCellW - 56, 28), Qt::AlignVCenter | Qt::TextSingleLine,
                 QString::fromUtf8(row.name.data(), static_cast<qsizetype>(row.name.size())));
      ++i;
    }
  }

 private:
  core::Appearance ap_;
};

}  // namespace

class PicturesTest : public QObject {
  Q_OBJECT

 private slots:
  void rendersTheControlsInBothAppearances() {
    // Creates the output folder first, because QImage::save does not create missing folders.
    QDir().mkpath(TONVEL_PICTURES);
    for (const auto& [ap, name] : {std::pair{core::Appearance::light, "design-light.png"},
                                   std::pair{core::Appearance::dark, "design-dark.png"}}) {
      // The unique_ptr deletes the sheet and all its children at the end of each pass.
      std::unique_ptr<QWidget> root(sheet(ap));
      root->resize(720, 560);
      root->show();
      QVERIFY(QTest::qWaitForWindowExposed(root.get()));
      const QImage image = root->grab().toImage();
      QVERIFY(!image.isNull());
      // The canvas colour of the appearance fills the corner.
      QCOMPARE(image.pixelColor(2, 2), to_qcolor(core::color(core::ColorToken::canvas, ap)));
      const QString path = QStringLiteral(TONVEL_PICTURES) + "/" + name;
      QVERIFY(image.save(path));
    }
  }

  void rendersTheSymbolsInBothAppearances() {
    QDir().mkpath(TONVEL_PICTURES);
    for (const auto& [ap, name] : {std::pair{core::Appearance::light, "symbols-light.png"},
                                   std::pair{core::Appearance::dark, "symbols-dark.png"}}) {
      SymbolSheet sheet(ap);
      // Rounds up to whole rows: 10 symbols give (10 + 3) / 4 = 3 rows.
      const int rows = static_cast<int>((core::symbols().size() + 3) / 4);
      // 12 + 4·240 = 972 px wide. The height adds a 12 px margin above and below the rows, which
      // matches the offsets used in paintEvent.
      sheet.resize(12 + 4 * 240, 24 + rows * 34);
      // grab renders the widget even though it was never shown, so no window is needed here.
      const QImage image = sheet.grab().toImage();
      QVERIFY(!image.isNull());
      QVERIFY(image.save(QStringLiteral(TONVEL_PICTURES) + "/" + name));
    }
  }
};

// Puts the class in the list that main.cpp runs.
TONVEL_QT_TEST(PicturesTest)
#include "pictures_test.moc"
