// Renders the lab toolkit with fixed data in both appearances into PNG files
// in the build folder, for a person to look at: parameter rows, a tool bar, a
// framed spectrum plot, a stereo waveform with clip marks and an envelope
// with its dashed ADSR. Geometry is checked through the display lists in the
// core's tests; here only that each picture is made.

#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QGridLayout>
#include <QTest>
#include <QVBoxLayout>
#include <cmath>
#include <numbers>

#include "tonvel_design/testing/qt_test_registry.hpp"
#include "tonvel_bridge/lab.hpp"
#include "tonvel_design/core/tokens.hpp"
#include "tonvel_design/widgets/paint.hpp"
#include "tonvel_design/widgets/panel.hpp"
#include "tonvel_design/widgets/theme.hpp"
#include "tonvel_testing/temp_dir.hpp"
#include "tonvel_ui/core/lab_math.hpp"
#include "tonvel_ui/core/plot_area.hpp"
#include "tonvel_ui/testing/pictures.hpp"
#include "tonvel_ui/views/envelope_views.hpp"
#include "tonvel_ui/views/lab_toolbar.hpp"
#include "tonvel_ui/views/param_rows.hpp"
#include "tonvel_ui/views/waveform_view.hpp"

using namespace tonvel_ui;
using namespace tonvel_ui::views;
namespace td = tonvel_design::core;
namespace tw = tonvel_design::widgets;

namespace {

// A synthetic stereo file and a measured ADSR note are made once and shared by both passes of the
// single test. Each pass builds a fresh sheet, shows it, grabs it and saves the image. The sheet
// is a grid: the tool bar spans the top row, parameter rows sit beside the spectrum plot, the
// waveform spans both columns, and the envelope plot sits beside its read-outs. The spectrum is
// drawn by a painter function that turns the fixed levels into a display list. kRate is the sample
// rate every generator and the spectrum's bin width assume.
constexpr double kRate = 48000;

// Every row is automatable and shares one doc text; the range and default pass through unchanged,
// and each caller passes a current value inside its range.
core::LabParam row_param(const char* name, const char* unit, double min, double max, double def) {
  core::LabParam p;
  p.name = name;
  p.unit = unit;
  p.min = min;
  p.max = max;
  p.default_value = def;
  p.automatable = true;
  p.doc = "A parameter of the picture.";
  return p;
}

QWidget* parameter_rows() {
  auto* body = new QWidget;
  auto* column = new QVBoxLayout(body);
  column->setContentsMargins(tw::to_margins(td::metrics::pad, td::metrics::gap));
  column->setSpacing(6);
  column->addWidget(new ParamSlider(row_param("cutoff", "hertz", 20, 20000, 1000), 2400, true, {}, {}));
  column->addWidget(new ParamSlider(row_param("decay", "seconds", 0.001, 10, 0.2), 0.35, false, {}, {}));
  column->addWidget(new ParamSlider(row_param("gain", "decibel", -60, 12, 0), -6, true, {}, {}));
  column->addWidget(new ParamSlider(row_param("voices", "count", 1, 16, 8), 8, false, {}, {}));
  column->addWidget(new ParamSlider(row_param("detune", "semitones", -12, 12, 0), 0.07, true, {}, {}));
  column->addWidget(
      new ParamSlider(row_param("sympathetic_resonance_amount", "scalar", 0, 1, 0.3), 0.3, false, {}, {}));
  // A choice row reuses the helper with a 0..0 range. Its options come from `choices`, and "harp"
  // is the one shown.
  core::LabParam body_choice = row_param("body", "choice", 0, 0, 0);
  body_choice.choices = std::vector<std::string>{"guitar", "harp", "lute"};
  column->addWidget(new ParamChoice(body_choice, QStringLiteral("harp"), true, {}));
  column->addStretch();
  return body;
}

LabToolbar* toolbar() {
  auto* bar = new LabToolbar;
  auto* window = new QComboBox;
  window->addItems({QStringLiteral("Hann"), QStringLiteral("Blackman")});
  bar->add(new LabOption(QStringLiteral("Window"), window));
  auto* size = new QComboBox;
  size->addItems({QStringLiteral("4096"), QStringLiteral("8192")});
  bar->add(new LabOption(QStringLiteral("Size"), size));
  auto* log = new QCheckBox;
  log->setChecked(true);
  bar->add(new LabOption(QStringLiteral("Log"), log));
  bar->add(new LabOption(QStringLiteral("Hold"), new QCheckBox));
  return bar;
}

// A spectrum of a few partials over pink-ish noise, 2048 bins of 11.7 Hz.
std::vector<float> spectrum() {
  // The 2049 values are bins 0..2048 of a 4096-point transform: each bin is 48000 / 4096 ≈ 11.72
  // Hz wide, so the last one sits at 24000 Hz.
  std::vector<float> db(2049);
  for (std::size_t i = 0; i < db.size(); ++i) {
    const double hz = static_cast<double>(i) * kRate / 4096;
    // The floor falls slowly with frequency and ripples by ±3 dB: at 0 Hz it is -95, and at 1 kHz
    // about -98 before the ripple.
    double level = -95 - 10 * std::log10(1 + hz / 1000) + 3 * std::sin(6 * std::log(hz + 1));
    for (const double partial : {220.0, 440.0, 660.0, 1320.0, 5000.0}) {
      // Each partial is a parabola in dB, 12 Hz per unit of d. It peaks at -12 dB for 220 Hz and
      // about -18 dB for 440 Hz, and drops about 29 dB one bin away. The max keeps the louder of
      // floor and partial.
      const double d = (hz - partial) / 12;
      level = std::max(level, -12 - 20 * std::log10(partial / 220) - 30 * d * d);
    }
    db[i] = static_cast<float>(level);
  }
  return db;
}

// The framed plot every lab draws: log frequency guides, level guides, the
// curve and its strongest peaks.
td::DisplayList spectrum_picture(double w, double h, td::Appearance ap) {
  td::DisplayList list;
  const core::PlotArea area = core::PlotArea::inside(w, h);
  area.frame(list, ap);
  const double lo = 20, hi = 20000;
  // Maps frequency to 0..1 on a log scale: 20 Hz gives 0, 20 kHz gives 1, and the geometric middle
  // (about 632 Hz) gives 0.5.
  auto x_of = [&](double hz) { return std::log(hz / lo) / std::log(hi / lo); };
  for (const double tick : core::LabMath::frequency_ticks(lo, hi, true)) {
    // The last argument of vertical_line is true only when the tick is a power of ten.
    const bool decade = std::fmod(std::log10(tick), 1.0) == 0;
    area.vertical_line(list, ap, x_of(tick), core::PlotArea::hz_label(tick), decade);
  }
  for (int db = -120; db <= 0; db += 20) {
    // The levels -120..0 map to 0..1, so -60 dB lands at 0.5; only the 0 dB line is flagged.
    area.horizontal_line(list, ap, (db + 120) / 120.0, std::to_string(db), db == 0);
  }
  const std::vector<float> levels = spectrum();
  td::Path curve;
  const td::RectF& r = area.rect;
  // The loop starts at bin 1 and skips anything under 20 Hz, because log(0) has no value and x_of
  // would go negative. Bin 1 (11.7 Hz) is skipped, so the first point is bin 2 at 23.4 Hz. A level
  // of -120 dB lies on the bottom edge and 0 dB on the top.
  for (std::size_t i = 1; i < levels.size(); ++i) {
    const double hz = static_cast<double>(i) * kRate / 4096;
    if (hz < lo) continue;
    curve.line_to({r.x + x_of(hz) * r.w, r.y + r.h - (levels[i] + 120) / 120.0 * r.h});
  }
  // The clip keeps the curve and the peak dots inside the plot rectangle. It is paired with the
  // PopClipOp below.
  list.push_back(td::PushClipOp{{r}});
  td::StrokeStyle line;
  line.width = 1.2;
  list.push_back(td::PathStrokeOp{curve, td::color(td::ColorToken::accent, ap), line});
  td::DotsOp peaks{{}, 6, td::color(td::ColorToken::bloom, ap)};
  // The peaks top_peaks returns are placed with the same frequency and level mapping as the curve,
  // so the dots sit on it.
  for (const auto& p : core::LabMath::top_peaks(levels, kRate / 4096, 5, -100, 3)) {
    peaks.centres.push_back({r.x + x_of(p.hz) * r.w, r.y + r.h - (p.db + 120) / 120.0 * r.h});
  }
  list.push_back(peaks);
  list.push_back(td::PopClipOp{});
  return list;
}

// A stereo file whose left side swells past full scale.
std::shared_ptr<const tonvel_bridge::DecodedAudio> stereo_file(const tonvel_testing::TempDir& dir) {
  // Three seconds at 48 kHz is 144000 samples per channel.
  const std::size_t n = static_cast<std::size_t>(kRate * 3);
  std::vector<float> left(n), right(n);
  for (std::size_t i = 0; i < n; ++i) {
    const double t = static_cast<double>(i) / kRate;
    // The swell runs from 0.2 at t=0 up to 1.3 at t=1.5 s. The left channel is a 110 Hz tone under
    // a 3 Hz tremolo, so near the middle it passes ±1.
    const double swell = 0.2 + 1.1 * std::sin(std::numbers::pi * t / 3);
    left[i] = static_cast<float>(swell * std::sin(2 * std::numbers::pi * 3 * t) * std::sin(2 * std::numbers::pi * 110 * t));
    // Every 0.75 s the right channel restarts a 220 Hz tone at 0.7 that decays as exp(-5t).
    right[i] = static_cast<float>(0.7 * std::exp(-std::fmod(t, 0.75) * 5) * std::sin(2 * std::numbers::pi * 220 * t));
  }
  const std::string path = (dir / "stereo.wav").string();
  // If the write fails, the helper returns null, and the test's null check stops the test.
  if (!tonvel_bridge::TonvelLab::write_audio(path, left, std::span<const float>(right), kRate, 32, true, false, false)) {
    return nullptr;
  }
  auto decoded = tonvel_bridge::DecodedAudio::open(path);
  // An empty result from open also becomes null.
  return decoded ? *decoded : nullptr;
}

// One second of a note shaped by an ADSR, released at 0.6 s, measured by
// the engine library.
constexpr core::ADSRSpec kNoteShape{0.03, 0.15, 0.5, 0.25};
constexpr double kGateOff = 0.6;

tonvel_bridge::EnvelopeMeasurement measured_note() {
  // One second of samples, so the release at 0.6 s and its 0.25 s tail both fit.
  std::vector<float> note(static_cast<std::size_t>(kRate));
  for (std::size_t i = 0; i < note.size(); ++i) {
    const double t = static_cast<double>(i) / kRate;
    // The 0.8 scale puts the sustain level (0.5) at 0.4 of full scale.
    note[i] = static_cast<float>(0.8 * core::adsr_level(kNoteShape, t, kGateOff) * std::sin(2 * std::numbers::pi * 220 * t));
  }
  auto m = tonvel_bridge::TonvelLab::envelope(note, kRate, kGateOff, 480);
  // A failed measurement yields an empty envelope, which the test rejects before building any
  // sheet.
  return m ? *m : tonvel_bridge::EnvelopeMeasurement{};
}

tw::Panel* panel(const QString& title, QWidget* content) {
  auto* p = new tw::Panel(title);
  p->set_content(content);
  return p;
}

QWidget* sheet(td::Appearance ap, const std::shared_ptr<const tonvel_bridge::DecodedAudio>& audio,
              const tonvel_bridge::EnvelopeMeasurement& note) {
  auto* root = new QWidget;
  // Filling the background lets the root paint its palette, and the test's corner pixel is read
  // from this fill inside the margin.
  root->setAutoFillBackground(true);
  root->setPalette(tw::palette_for(ap));
  auto* grid = new QGridLayout(root);
  grid->setContentsMargins(tw::to_margins(td::metrics::pad));
  grid->setSpacing(12);

  // Row 0 spans both columns.
  grid->addWidget(toolbar(), 0, 0, 1, 2);
  auto* params = panel(QStringLiteral("Parameters"), parameter_rows());
  // The panels are sized here: a panel takes no size from its content.
  params->setMinimumSize(430, 300);
  grid->addWidget(params, 1, 0);

  auto* plot = new PlotCanvas(QStringLiteral("Spectrum"));
  plot->set_painter(spectrum_picture);
  plot->setMinimumSize(420, 240);
  auto* spectrum_panel = panel(QStringLiteral("Spectrum"), plot);
  spectrum_panel->setMinimumHeight(300);
  grid->addWidget(spectrum_panel, 1, 1);

  auto* waveform = new WaveformView;
  waveform->set_audio(audio);
  waveform->setMinimumHeight(140);
  auto* waveform_panel = panel(QStringLiteral("Waveform"), waveform);
  waveform_panel->setMinimumHeight(200);
  grid->addWidget(waveform_panel, 2, 0, 1, 2);

  auto* envelope = new EnvelopePlot;
  envelope->set_envelope(note, kGateOff, kNoteShape);
  envelope->setMinimumSize(400, 260);
  grid->addWidget(panel(QStringLiteral("Envelope"), envelope), 3, 0);
  auto* readouts = new EnvelopeReadouts;
  readouts->set_envelope(note, kNoteShape);
  auto* readout_box = new QWidget;
  auto* readout_column = new QVBoxLayout(readout_box);
  readout_column->setContentsMargins(tw::to_margins(td::metrics::pad, td::metrics::gap));
  readout_column->addWidget(readouts);
  auto* readout_panel = panel(QStringLiteral("Read-outs"), readout_box);
  // Because a panel takes no size from its content, its height is derived from the read-outs' size
  // hint.
  readout_panel->setMinimumHeight(readout_box->sizeHint().height() + 36);
  grid->addWidget(readout_panel, 3, 1);
  // Equal stretch gives both columns half of any extra width.
  grid->setColumnStretch(0, 1);
  grid->setColumnStretch(1, 1);
  return root;
}

}  // namespace

class LabPicturesTest : public QObject {
  Q_OBJECT

 private slots:
  void rendersTheToolkitInBothAppearances() {
    tonvel_testing::TempDir dir("tonvel-lab-pictures");
    const auto audio = stereo_file(dir);
    QVERIFY(audio != nullptr);
    const tonvel_bridge::EnvelopeMeasurement note = measured_note();
    QVERIFY(!note.envelope.empty());
    for (const auto& [ap, name] : {std::pair{td::Appearance::light, "lab-toolkit-light.png"},
                                   std::pair{td::Appearance::dark, "lab-toolkit-dark.png"}}) {
      // The unique_ptr deletes each sheet and its children at the end of the pass, so the dark
      // sheet is built from scratch.
      std::unique_ptr<QWidget> root(sheet(ap, audio, note));
      root->resize(1000, 1100);
      root->show();
      QVERIFY(QTest::qWaitForWindowExposed(root.get()));
      const QImage image = root->grab().toImage();
      QVERIFY(!image.isNull());
      // The corner must show the appearance's canvas colour, which proves the palette reached the
      // root.
      QCOMPARE(image.pixelColor(2, 2), tw::to_qcolor(td::color(td::ColorToken::canvas, ap)));
      QVERIFY(tonvel_ui::testing::save_picture(image, name));
    }
  }
};

TONVEL_QT_TEST(LabPicturesTest)
#include "pictures_test.moc"
