// Renders the wave editor with a fixed stereo signal in both appearances
// into pictures/wave-editor-light.png and -dark.png, for a person to look
// at: three editors, at 0.2 frames per point (a line with a dot on every
// sample), 100 (columns from the samples) and 1000 (columns from the
// peaks), each with a selection, and the last with clipped columns and two
// edits. Geometry is checked through the display lists in the core's tests.

#include <QTest>
#include <QVBoxLayout>
#include <cmath>
#include <memory>
#include <numbers>

#include "tonvel_design/testing/qt_test_registry.hpp"
#include "tonvel_ui/models/wavelab/lab_signal.hpp"
#include "tonvel_ui/models/wavelab/wave_editor_model.hpp"
#include "tonvel_ui/testing/model_test_support.hpp"
#include "tonvel_ui/testing/picture_window.hpp"
#include "tonvel_ui/testing/pictures.hpp"
#include "tonvel_ui/testing/view_test_support.hpp"
#include "tonvel_ui/views/wavelab/wave_editor_view.hpp"

using namespace tonvel_ui;
using namespace tonvel_ui::views;
namespace td = tonvel_design::core;

namespace {

// Four seconds of a decaying chord, louder on the left, whose attack at
// one second overshoots full scale.
class PictureChord final : public models::WaveEditorAudio {
 public:
  std::int64_t frames() const override { return 192000; }
  std::int64_t channels() const override { return 2; }
  double sample_rate() const override { return 48000; }
  std::vector<float> channel(std::int64_t index) const override {
    std::vector<float> out(static_cast<std::size_t>(frames()));
    const double level = index == 0 ? 1.0 : 0.7;
    for (std::size_t i = 0; i < out.size(); ++i) {
      const double t = static_cast<double>(i) / 48000.0;
      const double since = std::fmod(t, 1.0);
      const double env = std::exp(-3 * since) * (t >= 1 && t < 2 ? 1.3 : 0.8);
      const auto tone = [t](double hz) { return std::sin(2 * std::numbers::pi * hz * t); };
      out[i] = static_cast<float>(level * env * (0.5 * tone(220) + 0.3 * tone(330) + 0.2 * tone(2640)));
    }
    return out;
  }
};

}  // namespace

class WaveEditorPicturesTest : public QObject {
  Q_OBJECT

 private slots:
  void rendersTheEditorInBothAppearances() {
    models::testing::TestWindow window;
    models::LabSignal signal(window.model);
    tonvel_ui::views::testing::NoDialogs ui;
    struct Zoom {
      double start;
      double frames_per_point;
      core::FrameRange selection;
    };
    const Zoom zooms[] = {{48000, 0.2, {48030, 48080}},
                          {40000, 100, {60000, 80000}},
                          {0, 1000, {50000, 70000}}};
    for (const auto& [ap, name] : {std::pair{td::Appearance::light, "wave-editor-light.png"},
                                   std::pair{td::Appearance::dark, "wave-editor-dark.png"}}) {
      auto [root, column] = tonvel_ui::testing::picture_window<QVBoxLayout>(ap, 2);
      std::vector<WaveEditorView*> editors;
      for (std::size_t i = 0; i < std::size(zooms); ++i) {
        auto* editor = new WaveEditorView(signal, window.model.preview_export(), ui);
        editor->model().load_audio(PictureChord(), "File: chord.wav");
        column->addWidget(editor);
        editors.push_back(editor);
      }
      editors.back()->model().add(core::WaveEdit::fade_out(120000, 192000));
      editors.back()->model().add(core::WaveEdit::gain(0, 48000, -6));
      root->resize(1400, 1000);
      root->show();
      QVERIFY(QTest::qWaitForWindowExposed(root.get()));
      for (std::size_t i = 0; i < editors.size(); ++i) {
        models::WaveEditorModel& m = editors[i]->model();
        m.set_viewport({zooms[i].start, zooms[i].frames_per_point});
        m.set_selection(zooms[i].selection);
      }
      // The info bars lay out the selection texts just shown.
      QCoreApplication::processEvents();
      QVERIFY(tonvel_ui::testing::save_picture(*root, QString::fromLatin1(name)));
      root.reset();
    }
  }
};

TONVEL_QT_TEST(WaveEditorPicturesTest)
#include "wave_editor_pictures_test.moc"
