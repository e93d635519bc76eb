#include <QAccessible>
#include <QCheckBox>
#include <QTest>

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
  SilentAudio(std::int64_t frames, std::int64_t channels, double rate)
      : frames_(frames), channels_(channels), rate_(rate) {}
  std::int64_t frames() const override { return frames_; }
  std::int64_t channels() const override { return channels_; }
  double sample_rate() const override { return rate_; }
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
    QCOMPARE(accessible_of(&waveform)->text(QAccessible::Value), QStringLiteral("0:02.000, 2 channels, 44100 hertz"));
    QCOMPARE(accessible_of(&waveform)->childCount(), 0);
    waveform.resize(300, 80);
    QVERIFY(!waveform.display_list().empty());
    waveform.set_audio(std::shared_ptr<const core::WaveformAudio>());
    QVERIFY(waveform.display_list().empty());
    QCOMPARE(accessible_of(&waveform)->text(QAccessible::Value), QString());

    EnvelopePlot plot;
    tonvel_bridge::EnvelopeMeasurement m;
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
    const auto with_theory = readouts.findChildren<QWidget*>(QString(), Qt::FindDirectChildrenOnly).size();
    readouts.set_envelope(m, std::nullopt);
    const auto without = readouts.findChildren<QWidget*>(QString(), Qt::FindDirectChildrenOnly).size();
    QCOMPARE(with_theory - without, 2);
    bool found = false;
    for (const TokenLabel* label : readouts.findChildren<TokenLabel*>()) {
      if (label->text().startsWith(QStringLiteral("No ADSR is specified"))) found = label->wordWrap();
    }
    QVERIFY(found);
  }

  void optionsAndToolbars() {
    auto* log = new QCheckBox;
    LabOption option(QStringLiteral("Log"), log);
    QCOMPARE(log->parentWidget(), &option);
    QCOMPARE(log->accessibleName(), QStringLiteral("Log"));
    LabToolbar bar;
    bar.add(new LabOption(QStringLiteral("Size"), new QCheckBox));
    QCOMPARE(bar.height(), 32);
    QCOMPARE(bar.horizontalScrollBarPolicy(), Qt::ScrollBarAlwaysOff);
  }
};

TONVEL_QT_TEST(LabViewsTest)
#include "lab_views_test.moc"
