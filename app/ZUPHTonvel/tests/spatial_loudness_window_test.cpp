// The spatial lab and the loudness history as a document window shows
// them: the wave lab opened by the window's own workspace picker, each tool
// picked in its tool list, the spatial lab following the compile, and the
// loudness history recording while the window plays and reset by its
// button.

#include <QAccessible>
#include <QPushButton>
#include <QTest>

#include "tonvel_design/testing/qt_test_registry.hpp"
#include "shell_fixture.hpp"
#include "wave_lab_fixture.hpp"
#include "tonvel_design/widgets/indicators.hpp"
#include "tonvel_ui/core/wavelab/loudness_history.hpp"
#include "tonvel_ui/models/transport.hpp"
#include "tonvel_ui/models/wavelab/loudness_history_model.hpp"
#include "tonvel_ui/views/plot_canvas.hpp"
#include "tonvel_ui/views/root_view.hpp"
#include "tonvel_ui/views/wavelab/loudness_history_view.hpp"
#include "tonvel_ui/views/wavelab/spatial_lab_view.hpp"
#include "tonvel_ui/views/wavelab/wave_lab_space.hpp"
#include "zuph/document_window.hpp"

using namespace zuph;
using namespace zuph::testing;
using tonvel_ui::core::WaveLabTool;
using tonvel_ui::views::LoudnessHistoryView;
using tonvel_ui::views::SpatialLabView;
using tonvel_ui::views::WaveLabSpace;

namespace {

}  // namespace

// One test walks a single window through both tools in turn: the spatial lab before and after a
// compile, then the loudness history stopped, playing and reset.
class SpatialLoudnessWindowTest : public QObject {
  Q_OBJECT

 private slots:
  void theWaveLabShowsTheSpatialLabAndTheLoudnessHistory() {
    Shell shell;
    DocumentWindow* w = shell.window();
    w->resize(1400, 900);
    auto& model = w->root().model();
    WaveLabSpace* space = open_wave_lab(w);
    QVERIFY(space != nullptr);

    // Picking a tool stores its name in the shell's shared settings under "waveLabTool", so the
    // next line can read back "spatial".
    auto* spatial = qobject_cast<SpatialLabView*>(pick_wave_lab_tool(space, WaveLabTool::spatial));
    QVERIFY(spatial != nullptr);
    QCOMPARE(shell.settings.value("waveLabTool")->toString(), QStringLiteral("spatial"));
    // Before any compile there are no tracks, so the lab shows its empty state in place of the
    // canvas.
    QVERIFY(!spatial->showing_tracks());
    QCOMPARE(spatial->empty_state()->title(), QStringLiteral("No tracks"));
    // The default compiled piece has two tracks, so two readouts follow, and the canvas speaks one
    // "name note" entry per track.
    QVERIFY(shell.compilers.front()->answer_compile(tonvel_ui::models::testing::compiled()));
    QVERIFY(spatial->showing_tracks());
    QCOMPARE(spatial->readouts().size(), std::size_t{2});
    QCOMPARE(QAccessible::queryAccessibleInterface(spatial->canvas())->text(QAccessible::Value),
             QStringLiteral("piano C, lead C"));

    auto* loudness = qobject_cast<LoudnessHistoryView*>(pick_wave_lab_tool(space, WaveLabTool::loudness));
    QVERIFY(loudness != nullptr);
    QCOMPARE(shell.settings.value("waveLabTool")->toString(), QStringLiteral("loudness"));
    // While the transport is stopped the chart is hidden behind the "Not playing" empty state.
    QVERIFY(!loudness->showing_chart());
    QCOMPARE(loudness->empty_state()->title(), QStringLiteral("Not playing"));

    // Playing, the tool records the engine's figures at every poll.
    model.transport().play();
    // Play waits on the compiler's load answer; QTRY_VERIFY spins the event loop until the
    // transport reports playing.
    QVERIFY(shell.compilers.front()->answer_load());
    QTRY_VERIFY(model.transport().is_playing());
    // The engine's figures are set before the clock moves, so each of the three poll periods
    // records -18 momentary, giving three samples and a "-18.0 LUFS" figure.
    shell.audio.engine_record.statistics_record.lufs_momentary = -18;
    shell.audio.engine_record.statistics_record.lufs_integrated = -20;
    for (int i = 0; i < 3; ++i) shell.clock.advance(tonvel_ui::core::kLoudnessPollSeconds);
    QVERIFY(loudness->showing_chart());
    QCOMPARE(loudness->model().history().momentary.size(), std::size_t{3});
    QCOMPARE(loudness->figures()[0]->value(), QStringLiteral("-18.0 LUFS"));

    // Reset both asks the engine to reset its statistics and empties the recorded history at once.
    QTest::mouseClick(loudness->reset_button(), Qt::LeftButton);
    QVERIFY(shell.audio.engine_record.called("reset statistics"));
    QVERIFY(loudness->model().history().momentary.empty());
    model.transport().stop();
  }
};

TONVEL_QT_TEST(SpatialLoudnessWindowTest)
#include "spatial_loudness_window_test.moc"
