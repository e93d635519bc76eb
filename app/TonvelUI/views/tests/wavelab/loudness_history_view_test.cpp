// The loudness view over a window's model on fakes: "Not playing" while
// the engine holds no program of this window, the figures as the engine
// reports them (a dash for what it cannot measure yet), the canvas's
// accessible name and value, and Reset.

#include <QAccessible>
#include <QPushButton>
#include <QTest>
#include <limits>

#include "tonvel_design/testing/qt_test_registry.hpp"
#include "tonvel_design/widgets/indicators.hpp"
#include "tonvel_ui/core/wavelab/loudness_history.hpp"
#include "tonvel_ui/models/transport.hpp"
#include "tonvel_ui/models/wavelab/lab_signal.hpp"
#include "tonvel_ui/models/wavelab/loudness_history_model.hpp"
#include "tonvel_ui/testing/model_test_support.hpp"
#include "tonvel_ui/views/plot_canvas.hpp"
#include "tonvel_ui/views/wavelab/loudness_history_view.hpp"

using namespace tonvel_ui;
using namespace tonvel_ui::views;
using models::testing::compile_with;
using models::testing::compiled;
using models::testing::TestWindow;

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
    LoudnessHistoryView view(signal, w.audio, w.clock);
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
    w.audio.lender().borrow(other.model.transport());
    w.clock.advance(core::kLoudnessPollSeconds);
    QVERIFY(!view.showing_chart());
  }
};

TONVEL_QT_TEST(LoudnessHistoryViewTest)
#include "loudness_history_view_test.moc"
