// Renders the spectrogram of a compiled example, for a person to look at:
// the wave lab showing the whole preview render with the pointer over the
// plot, in both appearances (pictures/spectrogram-light.png and -dark.png),
// and the PNG its export writes (pictures/spectrogram-export.png). The
// example is compiled and rendered by the library's own session. Geometry is
// checked through the display lists in the core's tests.

#include <QListWidget>
#include <QMouseEvent>
#include <QTest>
#include <memory>

#include "tonvel_design/testing/qt_test_registry.hpp"
#include "tonvel_testing/temp_dir.hpp"
#include "tonvel_ui/core/wavelab/spectrogram_picture.hpp"
#include "tonvel_ui/models/preview_export.hpp"
#include "tonvel_ui/models/settings_store.hpp"
#include "tonvel_ui/models/source_edits.hpp"
#include "tonvel_ui/models/undo_manager.hpp"
#include "tonvel_ui/models/wavelab/lab_signal.hpp"
#include "tonvel_ui/models/wavelab/wave_lab_workspace.hpp"
#include "tonvel_ui/testing/model_test_support.hpp"
#include "tonvel_ui/testing/picture_window.hpp"
#include "tonvel_ui/testing/pictures.hpp"
#include "tonvel_ui/testing/view_test_support.hpp"
#include "tonvel_ui/views/plot_canvas.hpp"
#include "tonvel_ui/views/wavelab/spectrogram_export.hpp"
#include "tonvel_ui/views/wavelab/spectrogram_view.hpp"
#include "tonvel_ui/views/wavelab/wave_lab_space.hpp"
#include "wave_lab_rig.hpp"

using namespace tonvel_ui;
using namespace tonvel_ui::views;
using models::testing::BridgeWindow;
using models::testing::compile_and_wait;
using models::testing::wait_until;
using tonvel_ui::views::testing::LentWindowParts;
namespace td = tonvel_design::core;

namespace {

// The pointer moved over `widget` to `at`, as the window system reports it.
void move_pointer(QWidget* widget, QPoint at) {
  // No buttons are held, so this is a plain hover; the global position comes from mapToGlobal so
  // both coordinates agree.
  QMouseEvent move(QEvent::MouseMove, QPointF(at), QPointF(widget->mapToGlobal(at)), Qt::NoButton, Qt::NoButton,
                   Qt::NoModifier);
  // sendEvent delivers the event synchronously, so the canvas has handled the move before
  // hover_text is checked.
  QCoreApplication::sendEvent(widget, &move);
}

}  // namespace

class SpectrogramPicturesTest : public QObject {
  Q_OBJECT

 private slots:
  void rendersTheSpectrogramOfACompiledExample() {
    BridgeWindow w;
    const std::string source = tonvel_testing::read_file(std::string(TONVEL_EXAMPLES) + "/hello_waltz.tonvel");
    // An empty string fails here, before anything is compiled.
    QVERIFY(!source.empty());
    w.model.sources().set_text(source, "src/main.tonvel");
    QVERIFY(compile_and_wait(w.model));
    // Advancing the clock 0.01 past kPreviewDelay lets the delayed preview render start; the wait
    // then treats a revision of zero or more as a finished preview.
    w.clock.advance(models::PreviewExport::kPreviewDelay + 0.01);
    QVERIFY(wait_until([&] { return w.model.preview_export().preview_revision() >= 0; }));

    models::UndoManager undo;
    LentWindowParts lent(w.model, undo);
    // Both settings are stored before WaveLabSpace is built, so the space opens on the spectrogram
    // tool over the preview render.
    lent.settings.set_value("waveLabTool", "spectrogram");
    lent.settings.set_value("waveLabSource", "preview");
    for (const auto& [ap, name] : {std::pair{td::Appearance::light, "spectrogram-light.png"},
                                   std::pair{td::Appearance::dark, "spectrogram-dark.png"}}) {
      // A fresh space is built for each appearance, and the unique_ptr destroys it at the end of
      // each pass.
      auto space = std::make_unique<WaveLabSpace>(lent.parts, false);
      tonvel_ui::testing::dress_for_picture(*space, ap);
      space->resize(1300, 720);
      space->show();
      QVERIFY(QTest::qWaitForWindowExposed(space.get()));
      // qobject_cast yields null when the tool view is not a SpectrogramView, which the next check
      // catches.
      auto* view = qobject_cast<SpectrogramView*>(space->tool_view());
      QVERIFY(view != nullptr);
      QVERIFY(space->workspace().signal().source() == core::LabSource::preview());
      QVERIFY(view->whole_file());
      PlotCanvas* canvas = view->canvas();
      // Integer division places the pointer two thirds across and down; a 900 × 500 canvas, for
      // example, puts it at (600, 333).
      move_pointer(canvas, QPoint(canvas->width() * 2 / 3, canvas->height() * 2 / 3));
      QVERIFY(view->hover_text().has_value());
      QVERIFY(tonvel_ui::testing::save_picture(*space, QString::fromLatin1(name)));

      // The export does not depend on appearance, so it is rendered and saved only once, during
      // the light pass.
      if (ap == td::Appearance::light) {
        const std::optional<td::DisplayList> list =
            core::spectrogram_export_display(view->engine(), view->settings(), space->workspace().signal().title());
        QVERIFY(list.has_value());
        const QImage exported = render_spectrogram_canvas(*list);
        // A device pixel ratio of 2 over 2800 × 1520 pixels is 1400 × 760 logical points.
        QCOMPARE(exported.size(), QSize(2800, 1520));
        QCOMPARE(exported.devicePixelRatio(), 2.0);
        QVERIFY(!encode_png(exported).isEmpty());
        QVERIFY(tonvel_ui::testing::save_picture(exported, QStringLiteral("spectrogram-export.png")));
      }
    }
    // The model is closed only after both passes, since every space reads from it.
    w.model.close();
  }
};

TONVEL_QT_TEST(SpectrogramPicturesTest)
#include "spectrogram_pictures_test.moc"
