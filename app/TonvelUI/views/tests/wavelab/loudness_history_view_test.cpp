// The loudness view over a window's model on fakes: "Not playing" while
// the engine holds no program of this window, the figures as the engine
// reports them (a dash for what it cannot measure yet), the canvas's
// accessible name and value, and Reset.

#include <QAccessible>
#include <QPushButton>
#include <QTest>
#include <QVBoxLayout>
#include <cmath>
#include <limits>
#include <memory>

#include "qt_test_registry.hpp"
#include "tonvel_design/widgets/indicators.hpp"
#include "tonvel_design/widgets/theme.hpp"
#include "tonvel_ui/core/wavelab/loudness_history.hpp"
#include "tonvel_ui/models/wavelab/lab_signal.hpp"
#include "tonvel_ui/models/wavelab/loudness_history_model.hpp"
#include "tonvel_ui/testing/model_test_support.hpp"
#include "tonvel_ui/testing/pictures.hpp"
#include "tonvel_ui/views/plot_canvas.hpp"
#include "tonvel_ui/views/wavelab/loudness_history_view.hpp"

using namespace tonvel_ui;
using namespace tonvel_ui::views;
using models::testing::compile_with;
using models::testing::compiled;
using models::testing::TestWindow;
namespace td = tonvel_design::core;
namespace tw = tonvel_design::widgets;

namespace {

QStringList loudness_figure_values(const LoudnessHistoryView& view) {
  QStringList out;
  for (const auto* r : view.figures()) out << r->value();
  return out;
}

}  // namespace

class LoudnessHistoryViewTest : public QObject {
  Q_OBJECT

 private slots:
  void showsTheEnginesFiguresOnlyWhileThisWindowPlays() {
    TestWindow w;
    models::LabSignal signal(w.model);
    LoudnessHistoryView view(signal, w.clock);
    view.resize(900, 500);

    // Nothing holds the engine, nothing measured yet.
    QVERIFY(!view.showing_chart());
    QCOMPARE(view.empty_state()->title(), QStringLiteral("Not playing"));
    QCOMPARE(view.empty_state()->message(),
             QStringLiteral("Loudness is measured on what the engine plays. Press Play."));
    const QString dash = QString::fromUtf8("\u2013");
    QCOMPARE(loudness_figure_values(view),
             (QStringList{dash + " LUFS", dash + " LUFS", dash + " LUFS", dash + " dBTP", "0"}));
    QAccessibleInterface* canvas = QAccessible::queryAccessibleInterface(view.canvas());
    QCOMPARE(canvas->text(QAccessible::Name), QStringLiteral("Loudness history"));
    QCOMPARE(canvas->text(QAccessible::Value), "integrated " + dash + " LUFS, true peak none dBTP");

    // This window's program in the engine: the next poll shows the chart
    // and what the engine reports, a dash for what is not a number.
    QVERIFY(compile_with(w, compiled(), true));
    auto& stats = w.audio.engine_record.statistics_record;
    stats.lufs_momentary = std::numeric_limits<double>::quiet_NaN();
    stats.lufs_short_term = -200;
    stats.lufs_integrated = -23;
    stats.true_peak_db = std::numeric_limits<double>::infinity();
    stats.clamped_samples = 42;
    w.clock.advance(core::kLoudnessPollSeconds);
    QVERIFY(view.showing_chart());
    QCOMPARE(loudness_figure_values(view),
             (QStringList{dash + " LUFS", "-200.0 LUFS", "-23.0 LUFS", dash + " dBTP", "42"}));
    QCOMPARE(canvas->text(QAccessible::Value), QStringLiteral("integrated -23.0 LUFS, true peak none dBTP"));
    QCOMPARE(view.model().history().momentary.size(), std::size_t{1});

    // Reset restarts the engine's statistics and empties the chart; the
    // figures stay until the next poll.
    view.reset_button()->click();
    QVERIFY(w.audio.engine_record.called("reset statistics"));
    QVERIFY(view.model().history().momentary.empty());
    QCOMPARE(view.figures()[2]->value(), QStringLiteral("-23.0 LUFS"));

    // Another window takes the engine.
    TestWindow other(w);
    w.audio.set_owner(&other.model);
    w.clock.advance(core::kLoudnessPollSeconds);
    QVERIFY(!view.showing_chart());
  }

  // A minute of a piece that swells and falls, with two seconds too quiet
  // to measure: pictures/wave-lab-loudness-light.png and -dark.png.
  void rendersTheLoudnessHistoryInBothAppearances() {
    TestWindow w;
    QVERIFY(compile_with(w, compiled(), true));
    auto& stats = w.audio.engine_record.statistics_record;
    models::LabSignal signal(w.model);
    for (const auto& [ap, name] : {std::pair{td::Appearance::light, "wave-lab-loudness-light.png"},
                                   std::pair{td::Appearance::dark, "wave-lab-loudness-dark.png"}}) {
      auto root = std::make_unique<QWidget>();
      root->setAutoFillBackground(true);
      root->setPalette(tw::palette_for(ap));
      auto* column = new QVBoxLayout(root.get());
      column->setContentsMargins(0, 0, 0, 0);
      auto* view = new LoudnessHistoryView(signal, w.clock);
      column->addWidget(view);
      for (int i = 0; i < 640; ++i) {
        const double t = i / 10.0;
        const bool quiet = i >= 300 && i < 320;
        stats.lufs_momentary = quiet ? -200 : -19 + 6 * std::sin(t * 0.35) + 2.5 * std::sin(t * 4.1);
        stats.lufs_short_term = quiet ? -200 : -20 + 4 * std::sin(t * 0.3);
        stats.lufs_integrated = -21.4;
        stats.true_peak_db = -0.83;
        stats.clamped_samples = 0;
        w.clock.advance(core::kLoudnessPollSeconds);
      }
      root->resize(1100, 560);
      root->show();
      QVERIFY(QTest::qWaitForWindowExposed(root.get()));
      QVERIFY(tonvel_ui::testing::save_picture(*root, QString::fromLatin1(name)));
    }
  }
};

TONVEL_QT_TEST(LoudnessHistoryViewTest)
#include "loudness_history_view_test.moc"
