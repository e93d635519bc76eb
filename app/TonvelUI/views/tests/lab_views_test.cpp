/*
 * These tests cover the lab's shared views. They check that the waveform and envelope canvases
 * each read as one accessible element, that the envelope read-outs add rows only when given a
 * theory, that an option names its control, and that the toolbar wraps controls onto extra rows
 * when too narrow. SilentAudio gives the waveform a clip shape with a flat overview, so no
 * decoding is needed. The toolbar test shows a real window and waits with QTRY, because the bar's
 * height and rows settle through layout events rather than at once.
 */
#include <QAccessible>
#include <QCheckBox>
#include <QPushButton>
#include <QTest>
#include <QVBoxLayout>
#include <vector>

#include "tonvel_design/testing/qt_test_registry.hpp"
#include "tonvel_ui/views/envelope_views.hpp"
#include "tonvel_ui/views/lab_text.hpp"
#include "tonvel_ui/views/lab_toolbar.hpp"
#include "tonvel_ui/views/waveform_view.hpp"

using namespace tonvel_ui;
using namespace tonvel_ui::views;

namespace {

// Silence of a given shape; the views only read its overview.
class SilentAudio final : public core::WaveformAudio {
 public:
  // Holds only the shape of a clip; every frame is silence, so only the overview it returns
  // matters to the views.
  SilentAudio(std::int64_t frames, std::int64_t channels, double rate)
      : frames_(frames), channels_(channels), rate_(rate) {}
  std::int64_t frames() const override { return frames_; }
  std::int64_t channels() const override { return channels_; }
  double sample_rate() const override { return rate_; }
  // The range and scale arguments are ignored; each of the three vectors has one zero per
  // requested bucket, so the waveform can still build a flat display list.
  tonvel_bridge::DecodedAudio::Overview overview(std::int64_t, std::int64_t, double, std::int64_t buckets) const override {
    const auto n = static_cast<std::size_t>(buckets);
    return {std::vector<float>(n), std::vector<float>(n), std::vector<float>(n)};
  }

 private:
  std::int64_t frames_;
  std::int64_t channels_;
  double rate_;
};

QAccessibleInterface* accessible_of(QWidget* w) { return QAccessible::queryAccessibleInterface(w); }

}  // namespace

class LabViewsTest : public QObject {
  Q_OBJECT

 private slots:
  // Each canvas is one element with a name and a value, and no children.
  void canvasesAreSingleAccessibleElements() {
    WaveformView waveform;
    QCOMPARE(accessible_of(&waveform)->text(QAccessible::Name), QStringLiteral("Waveform"));
    waveform.set_audio(std::make_shared<SilentAudio>(88200, 2, 44100));
    // 88200 frames at 44100 hertz is two seconds, which the value reads as "0:02.000".
    QCOMPARE(accessible_of(&waveform)->text(QAccessible::Value), QStringLiteral("0:02.000, 2 channels, 44100 hertz"));
    QCOMPARE(accessible_of(&waveform)->childCount(), 0);
    // The display list is checked only after the view has a size to lay buckets across.
    waveform.resize(300, 80);
    QVERIFY(!waveform.display_list().empty());
    // An empty pointer clears both the display list and the accessible value.
    waveform.set_audio(std::shared_ptr<const core::WaveformAudio>());
    QVERIFY(waveform.display_list().empty());
    QCOMPARE(accessible_of(&waveform)->text(QAccessible::Value), QString());

    EnvelopePlot plot;
    tonvel_bridge::EnvelopeMeasurement m;
    // A hop of 480 frames lasting 0.01 s means 48000 frames a second; the 0.0081 s attack is read
    // out rounded as 8 milliseconds, and passing no release gives "release not measured".
    m.hop = 480;
    m.hop_sec = 0.01;
    m.envelope = {0.1f, 0.8f, 0.4f};
    m.attack_10_90_sec = 0.0081;
    plot.set_envelope(m, 0.02, std::nullopt);
    QCOMPARE(accessible_of(&plot)->text(QAccessible::Name), QStringLiteral("Envelope"));
    QCOMPARE(accessible_of(&plot)->text(QAccessible::Value), QStringLiteral("attack 8 milliseconds, release not measured"));
  }

  // The read-outs: one accessible readout per figure, the theory's rows
  // only with a theory.
  void readoutsFollowTheTheory() {
    tonvel_bridge::EnvelopeMeasurement m;
    m.hop = 480;
    m.hop_sec = 0.01;
    m.peak = 0.5;
    EnvelopeReadouts readouts;
    readouts.set_envelope(m, core::ADSRSpec{0.01, 0.1, 0.5, 0.2});
    // Direct children are counted with and without an ADSR theory; the difference of two is the
    // theory's rows.
    const auto with_theory = readouts.findChildren<QWidget*>(QString(), Qt::FindDirectChildrenOnly).size();
    readouts.set_envelope(m, std::nullopt);
    const auto without = readouts.findChildren<QWidget*>(QString(), Qt::FindDirectChildrenOnly).size();
    QCOMPARE(with_theory - without, 2);
    bool found = false;
    for (const TokenLabel* label : readouts.findChildren<TokenLabel*>()) {
      // If several labels match, the last one decides; the test needs the "No ADSR is specified"
      // notice to wrap.
      if (label->text().startsWith(QStringLiteral("No ADSR is specified"))) found = label->wordWrap();
    }
    QVERIFY(found);
  }

  void anOptionNamesItsControl() {
    auto* log = new QCheckBox;
    LabOption option(QStringLiteral("Log"), log);
    // LabOption reparents the control under itself and gives it the option's text as its
    // accessible name.
    QCOMPARE(log->parentWidget(), &option);
    QCOMPARE(log->accessibleName(), QStringLiteral("Log"));
  }

  // A bar too narrow for its controls puts the ones that do not fit, whole,
  // on a second row, and grows by a row to hold them; wide again, it is one
  // row. A hidden control takes no room.
  void aToolbarWrapsWhatDoesNotFit() {
    QWidget window;
    auto* column = new QVBoxLayout(&window);
    column->setContentsMargins(0, 0, 0, 0);
    auto* bar = new LabToolbar;
    std::vector<QPushButton*> buttons;
    for (int i = 0; i < 6; ++i) {
      buttons.push_back(new QPushButton(QStringLiteral("Control number %1").arg(i)));
      bar->add(buttons.back());
    }
    column->addWidget(bar);
    column->addStretch(1);
    // The hint's width is what one row needs, so a window 40 pixels wider keeps every control on
    // the first row.
    const int one_row = bar->sizeHint().width();
    window.resize(one_row + 40, 300);
    window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&window));
    QTRY_COMPARE(bar->height(), LabToolbar::kHeight);
    QCOMPARE(bar->rows(), 1);

    // Half the one-row width cannot hold all six buttons, so the bar must wrap and grow to rows
    // times kHeight.
    window.resize(one_row / 2 + 40, 300);
    QTRY_VERIFY(bar->rows() >= 2);
    QTRY_COMPARE(bar->height(), bar->rows() * LabToolbar::kHeight);
    for (QPushButton* b : buttons) {
      // Each button's rectangle, mapped into the bar, must lie inside it at its hinted width, so
      // wrapping moves controls rather than squeezing or clipping them.
      const QRect in_bar(b->mapTo(bar, QPoint(0, 0)), b->size());
      QVERIFY2(bar->rect().contains(in_bar), qPrintable(b->text()));
      QCOMPARE(b->width(), b->sizeHint().width());
    }
    // The last control is on a later row.
    QVERIFY(buttons.back()->y() >= LabToolbar::kHeight);

    window.resize(one_row + 40, 300);
    QTRY_COMPARE(bar->height(), LabToolbar::kHeight);
    // With the first button hidden, the second must take its place at the leading padding.
    buttons.front()->hide();
    QTRY_COMPARE(buttons[1]->x(), LabToolbar::kPadding);
  }
};

TONVEL_QT_TEST(LabViewsTest)
#include "lab_views_test.moc"
