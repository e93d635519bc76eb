// The envelope lab over the library's real compiler session and engine:
// an example compiled and its quiet preview rendered, the lab's analysis
// run by hand on a manual executor so that runs can be overtaken.

#include <QTest>
#include <fstream>
#include <sstream>

#include "engine_window.hpp"
#include "tonvel_design/testing/qt_test_registry.hpp"
#include "tonvel_ui/core/wavelab/envelope_lab.hpp"
#include "tonvel_ui/models/compile_cycle.hpp"
#include "tonvel_ui/models/preview_export.hpp"
#include "tonvel_ui/models/settings_store.hpp"
#include "tonvel_ui/models/source_edits.hpp"
#include "tonvel_ui/models/wavelab/envelope_lab_model.hpp"
#include "tonvel_ui/testing/manual_executor.hpp"
#include "tonvel_ui/testing/model_test_support.hpp"

using namespace tonvel_ui;
using namespace tonvel_ui::models;
using namespace tonvel_ui::models::testing;

namespace {

namespace envelope_text = core::envelope_lab_text;

// A window over the real session and engine whose detached work waits for
// the test.
struct EnvelopeRig : EngineWindowOver<ManualExecutor> {

  // Compiles `text`, lets its preview render, and installs it.
  bool compile_and_preview(const std::string& text) {
    model.sources().set_text(text, "src/main.tonvel");
    if (!compile_and_wait(model)) return false;
    clock.advance(PreviewExport::kPreviewDelay + 0.01);
    return wait_until([&] {
      executor.run_all();
      return model.preview_export().preview_revision() == model.compile_cycle().compiled_revision();
    });
  }
  // Runs the analyses and lets their answers (and the program export's)
  // reach the lab.
  bool settle(const std::function<bool()>& done) {
    return wait_until([&] {
      executor.run_all();
      return done();
    });
  }
};

std::string envelope_example() {
  std::ifstream in(TONVEL_EXAMPLES "/subtractive_patch.tonvel");
  std::stringstream text;
  text << in.rdbuf();
  return text.str();
}

// The example with one more bass note `rest` after the bass line ends.
std::string envelope_example_with_late_bass(const std::string& rest) {
  std::string text = envelope_example();
  const std::string line = "                play root duration 1/8 velocity mp\n            }\n        }\n";
  const auto at = text.find(line);
  if (at == std::string::npos) return {};
  text.insert(at + line.size(), "        rest " + rest + "\n        play E2 duration 1/8 velocity f\n");
  return text;
}

// The parts of the document the lab takes.
EnvelopeLabModel::Parts envelope_parts(DocumentModel& model) {
  return {model.compile_cycle(), model.preview_export(), model.compiler(), model.executor()};
}

}  // namespace

class EnvelopeLabModelTest : public QObject {
  Q_OBJECT

 private slots:
  void measuresANoteOfTheExamplesPreview() {
    EnvelopeRig r;
    EnvelopeLabModel lab(envelope_parts(r.model));
    // Before the first compile: nothing to measure, no message (the view
    // asks to compile).
    QVERIFY(!lab.timeline());
    QCOMPARE(lab.key(), std::string("-1--1-0"));
    QVERIFY(!lab.message());
    QVERIFY(!lab.measurement());

    QVERIFY(r.compile_and_preview(envelope_example()));
    const tonvel_bridge::TimelineTrack* bass = lab.track();
    QVERIFY(bass != nullptr);
    QCOMPARE(bass->name, std::string("bass"));
    const std::int64_t rev = r.model.preview_export().preview_revision();
    QCOMPARE(lab.key(), std::to_string(rev) + "-" + std::to_string(bass->id) + "-0");
    QVERIFY(r.settle([&] { return lab.measurement().has_value(); }));
    QVERIFY(lab.measurement()->peak.has_value());
    QCOMPARE(lab.measurement()->hop, core::kEnvelopeHop);
    QCOMPARE(lab.gate(), bass->notes[0].end_sec - bass->notes[0].start_sec);
    // The compile before the preview said the stem was not ready; the
    // success does not clear that.
    QCOMPARE(lab.message(), std::optional<std::string>(envelope_text::kStemNotReady));
    // A patch instrument names no "adsr" envelope parameter: no theory.
    QVERIFY(!lab.theory());

    // Another track starts at its first note.
    lab.pick_note(3);
    QCOMPARE(lab.note_index(), std::int64_t{3});
    QVERIFY(!lab.measurement());
    const std::int64_t pad_id = lab.timeline()->tracks[1].id;
    lab.pick_track(pad_id);
    QCOMPARE(lab.note_index(), std::int64_t{0});
    QCOMPARE(lab.key(), std::to_string(rev) + "-" + std::to_string(pad_id) + "-0");
    QVERIFY(r.settle([&] { return lab.measurement().has_value(); }));
    QCOMPARE(lab.track()->name, std::string("pad"));

    // The second pick overtakes the first: the first run's analysis still
    // completes, but writes nothing; the second's result stays.
    lab.pick_note(1);
    lab.pick_note(5);
    QCOMPARE(r.executor.pending(), std::size_t{2});
    int changes = 0;
    connect(&lab, &EnvelopeLabModel::changed, [&] { ++changes; });
    QVERIFY(r.executor.run_next());
    QCoreApplication::processEvents();
    QCOMPARE(changes, 0);
    QVERIFY(!lab.measurement());

    QVERIFY(r.settle([&] { return lab.measurement().has_value(); }));
    const tonvel_bridge::TimelineNote fifth = lab.track()->notes[5];
    QCOMPARE(lab.gate(), fifth.end_sec - fifth.start_sec);
    // Its own measurement: the fifth note's cut, not the first's.
    const auto stem = r.model.preview_export().stems().at("pad");
    const auto cut = core::envelope_note_cut(*stem, fifth);
    QVERIFY(cut);
    const auto own = tonvel_bridge::TonvelLab::envelope(*cut, stem->sample_rate(), lab.gate(), core::kEnvelopeHop);
    QVERIFY(own);
    QVERIFY(*lab.measurement() == *own);
  }

  // A lab opened before the first compile: a composition without notes
  // leaves nothing to pick, and the lab says so as soon as it is compiled;
  // a later one with notes is measured (its stem is not rendered yet).
  void aCompiledCompositionWithoutNotesHasNothingToMeasure() {
    EnvelopeRig r;
    EnvelopeLabModel lab(envelope_parts(r.model));
    QVERIFY(!lab.message());
    r.model.sources().set_text("composition \"Quiet\" {\n}\n", "src/main.tonvel");
    QVERIFY(compile_and_wait(r.model));
    QVERIFY(lab.timeline());
    QVERIFY(lab.track() == nullptr);
    QCOMPARE(lab.message(), std::optional<std::string>(envelope_text::kNoNote));
    QVERIFY(!lab.measurement());

    r.model.sources().set_text(envelope_example(), "src/main.tonvel");
    QVERIFY(compile_and_wait(r.model));
    QVERIFY(lab.track() != nullptr);
    QCOMPARE(lab.message(), std::optional<std::string>(envelope_text::kStemNotReady));
  }

  // A timeline newer than the preview: a note past the stem's end and a
  // note where the stem is silent. A later success keeps the message.
  void notesTheStemCannotMeasureSayWhy() {
    EnvelopeRig r;
    QVERIFY(r.compile_and_preview(envelope_example()));
    EnvelopeLabModel lab(envelope_parts(r.model));
    QVERIFY(r.settle([&] { return lab.measurement().has_value(); }));
    const auto stem = r.model.preview_export().stems().at("bass");

    // Compiled, not yet rendered: the lab measures the new timeline's notes
    // on the old stems.
    r.model.sources().set_text(envelope_example_with_late_bass("8/1"), "src/main.tonvel");
    QVERIFY(compile_and_wait(r.model));
    lab.pick_note(static_cast<std::int64_t>(lab.track()->notes.size()) - 1);
    QVERIFY(lab.track()->notes.back().start_sec * stem->sample_rate() > static_cast<double>(stem->frames()));
    QVERIFY(!lab.measurement());
    QCOMPARE(lab.message(), std::optional<std::string>(envelope_text::kOutsideAudio));

    // Back to the first note, whose run the next pick overtakes.
    lab.pick_note(0);
    // A note a quarter after the bass line's release, inside the stem's
    // tail.
    r.model.sources().set_text(envelope_example_with_late_bass("1/4"), "src/main.tonvel");
    QVERIFY(compile_and_wait(r.model));
    lab.pick_note(static_cast<std::int64_t>(lab.track()->notes.size()) - 1);
    const double late = lab.track()->notes.back().start_sec;
    QVERIFY2(late * stem->sample_rate() + 257 < static_cast<double>(stem->frames()),
             (std::to_string(late) + " " + std::to_string(stem->duration())).c_str());
    QVERIFY(r.settle([&] { return lab.message() == std::optional<std::string>(envelope_text::kSilent); }));

    // The message stays through a success.
    lab.pick_note(0);
    QVERIFY(r.settle([&] { return lab.measurement() && lab.measurement()->peak; }));
    QCOMPARE(lab.message(), std::optional<std::string>(envelope_text::kSilent));
  }
};

TONVEL_QT_TEST(EnvelopeLabModelTest)

#include "envelope_lab_model_test.moc"
