// The wave editor's state: loading the signal source's audio (a compiled
// preview through the real library, and stand-ins at the length limit and
// beyond the memory there is), stacking and pruning edits, and the
// waveform's drag and wheel.

#include <QSignalSpy>
#include <QTest>
#include <cmath>
#include <limits>
#include <new>

#include "engine_window.hpp"
#include "tonvel_design/testing/qt_test_registry.hpp"
#include "tonvel_ui/core/wavelab/wave_editor_texts.hpp"
#include "tonvel_ui/models/source_edits.hpp"
#include "tonvel_ui/models/wavelab/lab_signal.hpp"
#include "tonvel_ui/models/wavelab/wave_editor_model.hpp"
#include "tonvel_ui/testing/model_test_support.hpp"

using namespace tonvel_ui;
using namespace tonvel_ui::models;
using namespace tonvel_ui::models::testing;
using core::FrameRange;
using core::WaveEdit;

namespace {

// Audio of any stated size whose samples are made only when read: frame j
// of channel c is (j % 100) / 100, negated on odd channels.
class StandInAudio final : public WaveEditorAudio {
 public:
  StandInAudio(std::int64_t frames, std::int64_t channels, double rate = 48000)
      : frames_(frames), channels_(channels), rate_(rate) {}
  std::int64_t frames() const override { return frames_; }
  std::int64_t channels() const override { return channels_; }
  double sample_rate() const override { return rate_; }
  std::vector<float> channel(std::int64_t index) const override {
    ++reads;
    std::vector<float> out(static_cast<std::size_t>(frames_));
    for (std::size_t j = 0; j < out.size(); ++j)
      out[j] = static_cast<float>(j % 100) / 100.0f * (index % 2 == 0 ? 1.0f : -1.0f);
    return out;
  }
  mutable int reads = 0;

 private:
  std::int64_t frames_;
  std::int64_t channels_;
  double rate_;
};

const std::string kShortPiece =
    "composition \"Editor\" {\n    instrument lead: SynthLead {\n        play C4 duration 1/16\n    }\n}\n";

}  // namespace

class WaveEditorModelTest : public QObject {
  Q_OBJECT

 private slots:
  // The rendered master of a compiled piece loads whole, both channels, as
  // the library decoded it; edits then show on the copy only.
  void loadsTheCompiledPreview() {
    EngineWindow w;
    LabSignal signal(w.model);
    signal.set_source(core::LabSource::preview());
    WaveEditorModel editor(signal);
    QVERIFY(!editor.can_load());
    editor.load();
    QVERIFY(!editor.loaded());

    w.model.sources().set_text(kShortPiece, "src/main.tonvel");
    QVERIFY(compile_and_wait(w.model));
    w.clock.advance(PreviewExport::kPreviewDelay);
    QVERIFY(wait_until([&] { return w.preview.preview() != nullptr; }));
    QVERIFY(editor.can_load());
    editor.load();
    const auto& mix = *w.preview.preview();
    QCOMPARE(editor.source().size(), std::size_t{2});
    QCOMPARE(editor.frames(), mix.frames());
    QCOMPARE(editor.source()[1], mix.samples(1, 0, mix.frames()));
    QCOMPARE(editor.processed(), editor.source());
    QCOMPARE(editor.rate(), mix.sample_rate());
    QCOMPARE(editor.name(), std::string("Rendered master"));
    QCOMPARE(editor.peaks().size(), std::size_t{2});

    editor.add_reverse();
    QCOMPARE(editor.source()[0], mix.samples(0, 0, mix.frames()));
    QVERIFY(editor.processed() != editor.source());
  }

  // Loading clears the edits, the selection and the message but keeps the
  // view position; the waveform fits again only for a new length.
  void aLoadStartsAfreshButKeepsTheView() {
    TestWindow w;
    LabSignal signal(w.model);
    WaveEditorModel editor(signal);
    editor.load_audio(StandInAudio(48000, 2), "first");
    editor.fit_if_new_length(480);
    QCOMPARE(editor.viewport().frames_per_point, 100.0);
    editor.scroll(0, 100, true, 240, 480);
    const core::WaveViewport zoomed = editor.viewport();
    QVERIFY(zoomed.frames_per_point < 100);
    editor.drag_changed(10, 50);
    editor.add_gain();
    editor.export_to("/nonexistent-folder/x.flac");
    QVERIFY(editor.message());

    QSignalSpy content(&editor, &WaveEditorModel::contentChanged);
    editor.load_audio(StandInAudio(48000, 1), "second");
    QCOMPARE(content.count(), 1);
    QVERIFY(editor.edits().edits.empty());
    QVERIFY(!editor.selection());
    QVERIFY(!editor.message());
    QCOMPARE(editor.name(), std::string("second"));
    QCOMPARE(editor.source().size(), std::size_t{1});
    editor.fit_if_new_length(480);
    QVERIFY(editor.viewport() == zoomed);

    editor.load_audio(StandInAudio(96000, 1), "third");
    editor.fit_if_new_length(480);
    QCOMPARE(editor.viewport().frames_per_point, 200.0);
    QCOMPARE(editor.viewport().start, 0.0);
  }

  // Exactly the limit passes the length test and reaches the allocation
  // (refused here by the hook, so no 1.4 GB is taken); one frame more is
  // refused before anything is read. Either refusal keeps the earlier load
  // with its edits, and says why.
  void theLimitAndAFailedAllocationKeepTheEarlierLoad() {
    TestWindow w;
    LabSignal signal(w.model);
    WaveEditorModel editor(signal);
    editor.load_audio(StandInAudio(1000, 2), "kept");
    editor.add_silence();
    const core::WaveChannels before = editor.processed();
    std::vector<std::size_t> asked;
    editor.set_allocation_hook([&](std::size_t bytes) {
      asked.push_back(bytes);
      throw std::bad_alloc();
    });

    const StandInAudio too_long(core::kWaveEditorMaxFrames + 1, 2);
    editor.load_audio(too_long, "too long");
    QCOMPARE(too_long.reads, 0);
    QVERIFY(asked.empty());
    QCOMPARE(*editor.message(), std::string(core::wave_editor_text::kTooLong));

    const StandInAudio at_limit(core::kWaveEditorMaxFrames, 2);
    editor.load_audio(at_limit, "at the limit");
    QCOMPARE(asked, (std::vector<std::size_t>{std::size_t{2} * 2 * 86'400'000 * sizeof(float)}));
    QCOMPARE(at_limit.reads, 0);
    QCOMPARE(*editor.message(), std::string(core::wave_editor_text::kOutOfMemory));

    QCOMPARE(editor.name(), std::string("kept"));
    QCOMPARE(editor.edits().edits.size(), std::size_t{1});
    QCOMPARE(editor.processed(), before);
    QCOMPARE(editor.frames(), std::int64_t{1000});

    // A failure inside the copy itself is caught the same way.
    class FailingAudio final : public WaveEditorAudio {
     public:
      std::int64_t frames() const override { return 10; }
      std::int64_t channels() const override { return 1; }
      double sample_rate() const override { return 44100; }
      std::vector<float> channel(std::int64_t) const override { throw std::bad_alloc(); }
    };
    editor.set_allocation_hook(nullptr);
    editor.load_audio(FailingAudio(), "fails");
    QCOMPARE(editor.name(), std::string("kept"));
    QCOMPARE(editor.rate(), 48000.0);
  }

  // A file of four channels gives its first two; NaN samples load and
  // edit without harm; an empty signal loads as zero frames.
  void channelsNaNsAndEmptySignals() {
    TestWindow w;
    LabSignal signal(w.model);
    WaveEditorModel editor(signal);
    editor.load_audio(StandInAudio(500, 4), "quad");
    QCOMPARE(editor.source().size(), std::size_t{2});
    QCOMPARE(editor.source()[1][50], -0.5f);

    class NaNAudio final : public WaveEditorAudio {
     public:
      std::int64_t frames() const override { return 4; }
      std::int64_t channels() const override { return 1; }
      double sample_rate() const override { return 48000; }
      std::vector<float> channel(std::int64_t) const override {
        return {std::numeric_limits<float>::quiet_NaN(), 0.25f, -0.5f, 0};
      }
    };
    editor.load_audio(NaNAudio(), "nan");
    editor.add_normalize();
    const float g = static_cast<float>(std::pow(10.0, -1.0 / 20)) / 0.5f;
    QCOMPARE(editor.processed()[0][2], -0.5f * g);
    QVERIFY(std::isnan(editor.processed()[0][0]));

    editor.load_audio(StandInAudio(0, 2), "empty");
    QVERIFY(editor.loaded());
    QCOMPARE(editor.frames(), std::int64_t{0});
    editor.add_fade_in();
    QCOMPARE(editor.edits().edits.front(), WaveEdit::fade_in(0, 0));
  }

  // The buttons act on the selection, else the whole signal; normalise
  // ignores it. Removing, undoing and clearing re-apply what is left.
  void editsStackAndUnstack() {
    TestWindow w;
    LabSignal signal(w.model);
    WaveEditorModel editor(signal);
    editor.load_audio(StandInAudio(48000, 2), "tone");
    editor.add_fade_in();
    QCOMPARE(editor.edits().edits.back(), WaveEdit::fade_in(0, 48000));
    QCOMPARE(editor.edits().edits.back().title(), std::string("Fade in \u00B7 48000 frames"));

    editor.set_selection(FrameRange{100, 200});
    editor.set_gain_db(3);
    editor.add_gain();
    QCOMPARE(editor.edits().edits.back(), WaveEdit::gain(100, 200, 3));
    editor.set_normalize_db(-3);
    editor.add_normalize();
    QCOMPARE(editor.edits().edits.back(), WaveEdit::normalize(-3));

    core::WaveEditList first_two;
    first_two.edits = {editor.edits().edits[0], editor.edits().edits[1]};
    editor.undo_last();
    QCOMPARE(editor.edits(), first_two);
    QCOMPARE(editor.processed(), first_two.apply(editor.source()));
    QCOMPARE(editor.peaks()[0], core::WavePeaks(editor.processed()[0]));

    editor.remove(0);
    QCOMPARE(editor.edits().edits, std::vector<WaveEdit>{WaveEdit::gain(100, 200, 3)});
    editor.remove(5);
    QCOMPARE(editor.edits().edits.size(), std::size_t{1});
    editor.clear();
    QVERIFY(editor.edits().edits.empty());
    QCOMPARE(editor.processed(), editor.source());
  }

  // A drag selects between its anchor and the pointer, either way, clamped
  // to the signal; a click clears. Alt/Ctrl+wheel zooms around the pointer,
  // taking the horizontal delta when there is no vertical one.
  void dragAndWheel() {
    TestWindow w;
    LabSignal signal(w.model);
    WaveEditorModel editor(signal);
    editor.load_audio(StandInAudio(10000, 1), "x");
    editor.fit_if_new_length(100);
    QCOMPARE(editor.viewport().frames_per_point, 100.0);

    editor.drag_changed(60, 20);
    QCOMPARE(*editor.selection(), (FrameRange{2000, 6000}));
    editor.drag_ended();
    editor.drag_changed(20, 60);
    QCOMPARE(*editor.selection(), (FrameRange{2000, 6000}));
    editor.drag_changed(20, 500);
    QCOMPARE(*editor.selection(), (FrameRange{2000, 10000}));
    editor.drag_changed(20, -40);
    QCOMPARE(*editor.selection(), (FrameRange{0, 2000}));
    editor.drag_ended();
    editor.drag_changed(30, 30);
    QVERIFY(!editor.selection());
    editor.drag_ended();

    const double under = editor.viewport().start + 25 * editor.viewport().frames_per_point;
    editor.scroll(120, 0, true, 25, 100);
    QVERIFY(editor.viewport().frames_per_point < 100);
    QCOMPARE(editor.viewport().start + 25 * editor.viewport().frames_per_point, under);
    // Without the modifier the same delta pans towards earlier frames.
    const double start = editor.viewport().start;
    editor.scroll(0, -10, false, 25, 100);
    QCOMPARE(editor.viewport().start, start + 10 * editor.viewport().frames_per_point);
  }
};

TONVEL_QT_TEST(WaveEditorModelTest)
#include "wave_editor_model_test.moc"
