// A keyboard key's audition over a model whose engine load the test
// answers: a release before the answer still ends the note, presses while
// one is held sound nothing more, and a fast double press ends both notes.

#include <QTest>
#include <algorithm>

#include "tonvel_design/testing/qt_test_registry.hpp"
#include "tonvel_ui/models/studio/audition_record.hpp"
#include "tonvel_ui/models/studio/studio_edits.hpp"
#include "tonvel_ui/testing/model_test_support.hpp"

using namespace tonvel_ui::models;
using namespace tonvel_ui::models::testing;

namespace {

std::size_t count_of(const FakeEngine& engine, const std::string& prefix) {
  return static_cast<std::size_t>(std::count_if(engine.calls.begin(), engine.calls.end(),
                                                [&](const std::string& c) { return c.rfind(prefix, 0) == 0; }));
}

}  // namespace

class AuditionRecordTest : public QObject {
  Q_OBJECT

 private slots:
  void aReleaseBeforeTheAnswerEndsTheNoteWhenItArrives() {
    TestWindow w;
    compile_with(w);
    AuditionRecord key(w.model.studio_edits());
    key.press(0, 60);
    // Moves over other keys while the answer is pending sound nothing more.
    key.press(0, 62);
    key.release();
    QVERIFY(!key.held());
    QCOMPARE(count_of(w.audio.engine_record, "on "), 0u);
    QVERIFY(w.compiler->answer_load());
    QCOMPARE(count_of(w.audio.engine_record, "on "), 1u);
    QVERIFY(w.audio.engine_record.called("on 0 60.000000 0.800000"));
    QCOMPARE(count_of(w.audio.engine_record, "off 0 "), 1u);
  }

  void aHeldKeyEndsOnReleaseAndAFastDoublePressEndsBoth() {
    TestWindow w;
    compile_with(w, compiled(), true);
    AuditionRecord key(w.model.studio_edits());
    key.press(0, 64);
    QVERIFY(key.sounding());
    const std::uint64_t id = *key.sounding();
    QCOMPARE(count_of(w.audio.engine_record, "off "), 0u);
    key.release();
    QVERIFY(w.audio.engine_record.called("off 0 " + std::to_string(id)));
    // Two quick presses, both released at once.
    w.audio.engine_record.calls.clear();
    key.press(0, 60);
    key.release();
    key.press(0, 60);
    key.release();
    QCOMPARE(count_of(w.audio.engine_record, "on "), 2u);
    QCOMPARE(count_of(w.audio.engine_record, "off "), 2u);
  }

  void anAuditionThatCannotStartLeavesNothingHeld() {
    TestWindow w;
    AuditionRecord key(w.model.studio_edits());
    // Nothing compiled: no note, and the release has nothing to end.
    key.press(0, 60);
    QVERIFY(!key.sounding());
    key.release();
    QVERIFY(w.audio.engine_record.calls.empty());
    compile_with(w);
    key.press(0, 60);
    QVERIFY(w.compiler->load_failure("The program could not be prepared."));
    key.release();
    QCOMPARE(count_of(w.audio.engine_record, "off "), 0u);
  }
};

TONVEL_QT_TEST(AuditionRecordTest)
#include "audition_record_test.moc"
