// The envelope lab as a document window shows it: the wave lab opened by
// the window's own workspace picker, the envelope lab picked in its tool
// list, the window's composition compiled and previewed, then a note and a
// track picked through the lab's own pickers.

#include <QComboBox>
#include <QTest>

#include "tonvel_design/testing/qt_test_registry.hpp"
#include "shell_fixture.hpp"
#include "wave_lab_fixture.hpp"
#include "tonvel_bridge/timeline.hpp"
#include "tonvel_design/widgets/indicators.hpp"
#include "tonvel_ui/models/wavelab/envelope_lab_model.hpp"
#include "tonvel_ui/testing/envelope_lab_fixture.hpp"
#include "tonvel_ui/views/root_view.hpp"
#include "tonvel_ui/views/wavelab/envelope_lab_view.hpp"
#include "tonvel_ui/views/wavelab/wave_lab_space.hpp"
#include "zuph/document_window.hpp"

using namespace zuph;
using namespace zuph::testing;
using tonvel_ui::views::EnvelopeLabView;

namespace {

// The wave lab of the window with the envelope lab picked in its tool list.
EnvelopeLabView* open_envelope_lab(DocumentWindow* w) {
  return open_wave_lab_view<EnvelopeLabView>(w, tonvel_ui::core::WaveLabTool::envelope);
}

// A new window's envelope lab, its composition compiled to `timeline` on
// the window's own session (the first it opens; the wave lab opens others).
EnvelopeLabView* compiled_envelope_lab(Shell& shell, const tonvel_bridge::Timeline& timeline) {
  const std::size_t window_session = shell.compilers.size();
  EnvelopeLabView* lab = open_envelope_lab(shell.window());
  if (lab == nullptr || shell.compilers.size() <= window_session ||
      !shell.compilers.at(window_session)->answer_compile(tonvel_ui::models::testing::compiled(timeline)))
    return nullptr;
  return lab;
}

// Steps a picker to entry `index` with the arrow keys, as a user does;
// each step picks its entry.
void envelope_choose(QComboBox* picker, int index) {
  picker->setFocus();
  while (picker->currentIndex() < index) QTest::keyClick(picker, Qt::Key_Down);
  while (picker->currentIndex() > index) QTest::keyClick(picker, Qt::Key_Up);
}

}  // namespace

class EnvelopeLabWindowTest : public QObject {
  Q_OBJECT

 private slots:
  void theWindowOpensTheEnvelopeLabAndItsPickersMeasure() {
    Shell shell;
    DocumentWindow* w = shell.window();
    w->resize(1400, 900);
    EnvelopeLabView* lab = open_envelope_lab(w);
    QVERIFY(lab != nullptr);
    QCOMPARE(shell.settings.value("waveLabTool")->toString(), QStringLiteral("envelope"));
    QVERIFY(!lab->showing_envelope());
    QCOMPARE(lab->empty_state()->title(), QStringLiteral("No envelope"));
    QVERIFY(!lab->track_picker()->isVisible());

    auto& model = w->root().model();
    tonvel_ui::models::testing::FakeCompiler& compiler = *shell.compilers.front();
    QVERIFY(tonvel_ui::models::testing::install_envelope_preview(model, compiler, shell.clock, shell.executor));
    QVERIFY(lab->track_picker()->isVisible());
    QVERIFY(tonvel_ui::models::testing::answer_envelope_run(compiler, shell.executor));
    QTRY_VERIFY(lab->showing_envelope() && lab->model().theory());

    // The second note is measured on its own key; the fourth lies past the
    // stem's end.
    envelope_choose(lab->note_picker(), 3);
    QCOMPARE(lab->model().note_index(), std::int64_t{3});
    QVERIFY(!lab->showing_envelope());
    QCOMPARE(lab->empty_state()->message(), QStringLiteral("The note is outside the rendered audio."));
    envelope_choose(lab->note_picker(), 1);
    QCOMPARE(lab->model().note_index(), std::int64_t{1});
    QVERIFY(tonvel_ui::models::testing::answer_envelope_run(compiler, shell.executor));
    QTRY_VERIFY(lab->showing_envelope());
    QCOMPARE(lab->model().gate(), 1.0);

    // Another track starts at its first note.
    envelope_choose(lab->track_picker(), 1);
    QCOMPARE(lab->model().track()->name, std::string("lead"));
    QCOMPARE(lab->note_picker()->currentIndex(), 0);
    QVERIFY(tonvel_ui::models::testing::answer_envelope_run(compiler, shell.executor));
    QTRY_VERIFY(lab->showing_envelope());
  }

  // A compiled composition whose tracks play no note: nothing to pick, and
  // the lab says so.
  void aCompositionWithoutNotesHasNothingToMeasure() {
    Shell shell;
    tonvel_bridge::Timeline silent = tonvel_ui::models::testing::two_tracks();
    for (auto& track : silent.tracks) track.notes.clear();
    EnvelopeLabView* lab = compiled_envelope_lab(shell, silent);
    QVERIFY(lab != nullptr);
    QTRY_COMPARE(lab->empty_state()->message(), QStringLiteral("This composition has no note to measure."));
    QCOMPARE(lab->empty_state()->title(), QStringLiteral("No envelope"));
    QVERIFY(!lab->showing_envelope());
    QVERIFY(!lab->note_picker()->isVisible());
    QCOMPARE(lab->track_picker()->count(), 0);
  }

  // A track of 250 notes offers its first 200 in the note picker, each
  // by number, name and time; the last of them can be picked.
  void theNotePickerListsAtMostTwoHundredNotes() {
    Shell shell;
    tonvel_bridge::Timeline busy = tonvel_ui::models::testing::two_tracks(130);
    auto& notes = busy.tracks.front().notes;
    notes.clear();
    for (std::int64_t i = 0; i < 250; ++i) {
      tonvel_bridge::TimelineNote note;
      note.index = i;
      note.start = {i, 2};
      note.duration = {1, 4};
      note.start_sec = 0.5 * static_cast<double>(i);
      note.end_sec = note.start_sec + 0.25;
      note.pitch = 60;
      note.velocity = 0.8;
      notes.push_back(note);
    }
    EnvelopeLabView* lab = compiled_envelope_lab(shell, busy);
    QVERIFY(lab != nullptr);
    QTRY_VERIFY(lab->note_picker()->isVisible());
    QCOMPARE(lab->note_picker()->count(), 200);
    QCOMPARE(lab->note_picker()->itemText(199), QStringLiteral("200: C4 at 1:39.500"));
    envelope_choose(lab->note_picker(), 199);
    QCOMPARE(lab->model().note_index(), std::int64_t{199});
    // The picker stops at its last entry.
    QTest::keyClick(lab->note_picker(), Qt::Key_Down);
    QCOMPARE(lab->model().note_index(), std::int64_t{199});
  }
};

TONVEL_QT_TEST(EnvelopeLabWindowTest)
#include "envelope_lab_window_test.moc"
