/*
 * Tests StudioEdits, the model behind the studio's mixer strips, loop, metronome, track heights
 * and colours, note edits and note auditions. Most tests start from a Studio fixture: a window
 * whose two-track timeline is already compiled and loaded into the fake engine, with the engine's
 * call record cleared. Checks look at the calls sent to the engine, the project revision, the undo
 * stack, whether a compile is pending, and the stored StudioState. Some edits reach the engine
 * directly without a compile, while undo of strip overrides schedules one. The last test saves a
 * package, reopens it and compiles it with the library's compiler.
 */
#include <QSignalSpy>
#include <QTest>
#include <cmath>
#include <limits>

#include "tonvel_ui/testing/model_test_support.hpp"
#include "tonvel_design/testing/qt_test_registry.hpp"
#include "tonvel_project/testing/package_layout.hpp"
#include "tonvel_ui/models/studio/studio_edits.hpp"
#include "tonvel_ui/models/transport.hpp"

using namespace tonvel_ui::models;
using namespace tonvel_ui::models::testing;
using tonvel_project::testing::TempDir;
using tonvel_ir::overrides::StripOverride;

namespace {

// Along with the two infinities, these are the non-finite values every setter must refuse.
constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();
constexpr double kInf = std::numeric_limits<double>::infinity();

// Track strips are chosen by index. The tests expect track 0 to be named "piano" and track 1
// "lead" in the compiled timeline.
const StripID kPiano{StripKind::track, 0};
const StripID kLead{StripKind::track, 1};

// A window whose two-track timeline is compiled and loaded: it owns the
// engine.
struct Studio : TestWindow {
  StudioEdits& edits = model.studio_edits();
  explicit Studio(TonvelDocument doc = TonvelDocument()) : TestWindow(std::move(doc)) {
    compile_with(*this, compiled(), true);
    // Cleared so that each test's engine checks see only the calls made after the fixture's own
    // load.
    audio.engine_record.calls.clear();
  }
  const tonvel_project::StudioState& studio() const { return model.project().studio(); }
};

}  // namespace

class StudioEditsTest : public QObject {
  Q_OBJECT

 private slots:
  void gainReachesTheEngineTheTimelineAndTheOverridesOnce() {
    Studio s;
    QVERIFY(s.cycle().timeline());
    const std::int64_t rev = s.project().revision();
    // The identical second call still reaches the engine, giving two calls, but it stores nothing
    // new, so the revision rises by only one.
    s.edits.set_gain(kPiano, -6);
    s.edits.set_gain(kPiano, -6);
    QCOMPARE(s.audio.engine_record.calls.size(), std::size_t{2});
    QCOMPARE(s.project().revision(), rev + 1);
    // A gain change is applied to the timeline and engine directly, so no compile is scheduled.
    QVERIFY(!s.cycle().compile_pending());
    QCOMPARE(s.undo.undo_action_name(), QString("Change Gain"));
    const auto& strips = s.studio().overrides.strips;
    QCOMPARE(strips.size(), std::size_t{1});
    // The override is stored under the track's name, not its index.
    QCOMPARE(strips[0], StripOverride("piano", -6.0));
    for (const auto& t : s.cycle().timeline()->tracks) {
      if (t.name == "piano") QCOMPARE(t.gain_db, -6.0);
    }
    // Undo restores the absence and recompiles soon; redo brings it back.
    s.undo.undo();
    QVERIFY(s.studio().overrides.strips.empty());
    // Undo does not patch the timeline; it removes the override and leaves a compile pending.
    QVERIFY(s.cycle().compile_pending());
    s.undo.redo();
    QCOMPARE(s.studio().overrides.strips.size(), std::size_t{1});
  }

  void nonFiniteValuesAreRefusedEverywhere() {
    Studio s;
    const std::int64_t rev = s.project().revision();
    // Each non-finite value is tried on each setter, including both loop ends and a note's pitch.
    for (double v : {kNaN, kInf, -kInf}) {
      s.edits.set_gain(kPiano, v);
      s.edits.set_pan(kPiano, v);
      s.edits.set_loop(true, v, 2.0);
      s.edits.set_loop(true, 0.0, v);
      s.edits.set_track_height("piano", v);
      tonvel_ir::overrides::NoteOverride edit;
      edit.track = "piano";
      edit.pitch = v;
      s.edits.set_note_override(edit);
      tonvel_ir::overrides::AddedNote note;
      note.track = "piano";
      note.pitch = v;
      s.edits.add_note(note);
    }
    QCOMPARE(s.project().revision(), rev);
    QVERIFY(s.audio.engine_record.calls.empty());
    QVERIFY(!s.undo.can_undo());
    // The timeline must be left with finite gain and pan on every track.
    for (const auto& t : s.cycle().timeline()->tracks) QVERIFY(std::isfinite(t.gain_db) && std::isfinite(t.pan));
  }

  void stripRulesAndOrder() {
    Studio s;
    // The master has no pan, a bus no solo, an unknown track nothing.
    s.edits.set_pan(StripID::master(), 0.5);
    s.edits.set_solo(StripID{StripKind::bus, 0}, true);
    s.edits.set_gain(StripID{StripKind::track, 999}, 1);
    QVERIFY(s.audio.engine_record.calls.empty());
    QVERIFY(!s.undo.can_undo());
    s.edits.set_gain(StripID::master(), -1);
    s.edits.set_mute(kPiano, true);
    s.edits.set_solo(kLead, true);
    const auto& strips = s.studio().overrides.strips;
    // The overrides are sorted by strip name, not by call order.
    QCOMPARE(strips.size(), std::size_t{3});
    QCOMPARE(strips[0].strip, std::string("lead"));
    QCOMPARE(strips[1].strip, std::string("master"));
    QCOMPARE(strips[2].strip, std::string("piano"));
    QVERIFY(s.edits.has_override(kPiano));
    s.edits.reset_strip(kPiano);
    QVERIFY(!s.edits.has_override(kPiano));
    QCOMPARE(s.undo.undo_action_name(), QString("Reset to Code"));
    // A reset with nothing to remove still recompiles, without a step.
    s.clock.advance(1);
    s.undo.clear();
    // The undo stack was cleared, so the check below proves this reset made no step while still
    // asking for a compile.
    s.edits.reset_strip(kPiano);
    QVERIFY(s.cycle().compile_pending());
    QVERIFY(!s.undo.can_undo());
  }

  void loopHeightsAndColours() {
    Studio s;
    // The negative start is raised to 0, and the missing end becomes the timeline's duration, or 1
    // second if that is shorter.
    s.edits.set_loop(true, -2.0, std::nullopt);
    QCOMPARE(s.studio().loop_start, std::optional<double>(0.0));
    QCOMPARE(s.studio().loop_end, std::optional<double>(std::max(1.0, s.cycle().timeline()->duration_sec)));
    QVERIFY(s.audio.engine_record.called("loop 1"));
    QVERIFY(!s.cycle().compile_pending());
    // Heights are kept within 36 to 400: 10 is stored as 36 and 1000 as 400.
    s.edits.set_track_height("piano", 10);
    QCOMPARE(s.studio().track_heights.at("piano"), 36.0);
    s.edits.set_track_height("piano", 1000);
    QCOMPARE(s.studio().track_heights.at("piano"), 400.0);
    s.edits.set_track_color("lead", 7);
    QCOMPARE(s.undo.undo_action_name(), QString("Track Colour"));
    for (const auto& t : s.cycle().timeline()->tracks) {
      // A track with no colour set uses its id; lead gives the 7 that was set.
      QCOMPARE(s.edits.color_index(t), t.name == "lead" ? std::int64_t{7} : t.id);
    }
  }

  void loopRangesWhenEnabledWithoutOne() {
    struct Case {
      std::optional<double> duration;  // none: no timeline
      double end;
    };
    // With no timeline the loop ends at 4. A 90-second timeline ends it at 90. A 0.5-second
    // timeline is raised to the 1-second minimum.
    for (const Case c : {Case{std::nullopt, 4.0}, Case{90.0, 90.0}, Case{0.5, 1.0}}) {
      TestWindow w;
      if (c.duration) compile_with(w, compiled(two_tracks(*c.duration)));
      w.model.studio_edits().set_loop(true, std::nullopt, std::nullopt);
      QCOMPARE(w.project().studio().loop_start, std::optional<double>(0.0));
      QCOMPARE(w.project().studio().loop_end, std::optional<double>(c.end));
    }
  }

  void undoReSendsLoopAndMetronomeOnlyToItsOwnEngine() {
    Studio a;
    a.edits.set_metronome(true);
    a.edits.set_loop(true, 1.0, 2.0);
    // Undo of a loop change re-sends the loop, and compiles nothing.
    a.audio.engine_record.calls.clear();
    a.undo.undo();
    // Undoing the loop re-sends the loop off, and also re-sends the metronome, which is still on.
    QCOMPARE(a.audio.engine_record.calls,
             (std::vector<std::string>{"loop 0 0.000000 0.000000", "metronome 1 -12.000000 0"}));
    QVERIFY(!a.cycle().compile_pending());
    a.undo.redo();
    // Another window takes the engine: this one's undo leaves it alone.
    TestWindow other(a);
    compile_with(other, compiled(), true);
    QCOMPARE(a.audio.lender().window(), &other.model);
    a.audio.engine_record.calls.clear();
    a.undo.undo();
    // These undo the loop and then the metronome; the stored state changes but the engine, now
    // lent elsewhere, gets no calls.
    a.undo.undo();
    QVERIFY(!a.studio().metronome);
    QVERIFY(a.audio.engine_record.calls.empty());
  }

  void auditionTakesTheEngineAndPlaysANote() {
    TestWindow owner;
    compile_with(owner, compiled(), true);
    TestWindow w(owner);
    std::optional<std::optional<std::uint64_t>> id;
    auto keep = [&](std::optional<std::uint64_t> answer) { id = answer; };
    // Nothing compiled yet: nothing to play.
    w.model.studio_edits().audition(0, 60, 0.8, keep);
    QCOMPARE(id, std::optional<std::optional<std::uint64_t>>(std::optional<std::uint64_t>()));
    compile_with(w);
    id.reset();
    // The answer waits for the load. The fractional pitch is passed to the engine as it is.
    w.model.studio_edits().audition(0, 60.5, 0.8, keep);
    QVERIFY(!id);
    QVERIFY(w.compiler->answer_load());
    QVERIFY(id && id->has_value());
    QCOMPARE(w.audio.lender().window(), &w.model);
    // Taking the engine resets the previous owner's loaded revision to -1.
    QCOMPARE(owner.model.transport().loaded_revision(), std::int64_t{-1});
    QVERIFY(w.audio.engine_record.called("on 0 60.500000 0.800000"));
    // The ticker runs for the audition even though playback has not started.
    QVERIFY(!w.model.transport().is_playing());
    QVERIFY(w.model.transport().ticker_running());
    w.model.studio_edits().end_audition(0, **id);
    QVERIFY(w.audio.engine_record.called("off 0 " + std::to_string(**id)));
    // A failed load answers none.
    owner.model.studio_edits().audition(0, 60, 0.8, keep);
    QVERIFY(owner.compiler->load_failure("The program could not be prepared."));
    QCOMPARE(id, std::optional<std::optional<std::uint64_t>>(std::optional<std::uint64_t>()));
  }

  void editNotesIsOneStepAndKeepsEditsOnANonFiniteAnswer() {
    Studio s;
    const auto& track = s.cycle().timeline()->tracks.front();
    const std::vector<tonvel_bridge::TimelineNote> notes(track.notes.begin(), track.notes.begin() + 2);
    // The callback is given each selected note's current override and returns the new one. Here
    // each pitch is set to its original plus 1, making two overrides in one named step.
    s.edits.edit_notes(notes, track, "Transpose", [](const auto&, const auto& current) {
      auto edit = current;
      edit->pitch = current->original_pitch + 1;
      return edit;
    });
    QCOMPARE(s.edits.note_override_count(track.name), std::int64_t{2});
    QCOMPARE(s.undo.undo_action_name(), QString("Transpose"));
    QVERIFY(s.cycle().compile_pending());
    const auto before = s.studio();
    // One NaN pitch from the callback drops the whole batch, so the stored state must equal the
    // copy taken before.
    s.edits.edit_notes(notes, track, "Broken", [](const auto&, const auto& current) {
      auto edit = current;
      edit->pitch = kNaN;
      return edit;
    });
    QVERIFY(s.studio() == before);
    // Returning nullopt removes the overrides, putting the notes back as the code wrote them.
    s.edits.edit_notes(notes, track, "Back to code", [](const auto&, const auto&) { return std::nullopt; });
    QCOMPARE(s.edits.note_override_count(track.name), std::int64_t{0});
  }

  void studioEditsSurviveSaveAndReopen() {
    TempDir dir;
    const auto pkg = dir / "Song.tonvelproject";
    tonvel_project::StudioState expected;
    {
      Studio s;
      s.edits.set_gain(kPiano, -4.5);
      s.edits.set_metronome(true);
      s.edits.set_loop(true, 1.0, 3.0);
      s.edits.set_track_height("lead", 80);
      tonvel_ir::overrides::AddedNote note{"lead", {1, 4}, {1, 8}, 64.0, 0.5f};
      s.edits.add_note(note);
      expected = s.studio();
      // Saving must succeed. mark_saved follows so the project counts as saved before the window
      // is destroyed.
      QVERIFY(s.document.save(pkg, false).has_value());
      s.project().mark_saved();
    }
    auto reopened = TonvelDocument::open(pkg);
    QVERIFY(reopened.has_value());
    FakeAudio audio;
    ManualScheduler clock;
    // The library's own session: the overrides as stored must be what its
    // reader applies.
    ManualExecutor executor;
    // The library's own compiler is used here, so the reopened overrides are checked by the real
    // reader, not the fake.
    DocumentModel model(**reopened, {audio, clock, executor, library_compiler()});
    QVERIFY(model.project().studio() == expected);
    QVERIFY(compile_and_wait(model));
    for (const auto& t : model.compile_cycle().timeline()->tracks) {
      // The stored gain override must still reach the compiled piano track.
      if (t.name == "piano") QCOMPARE(t.gain_db, -4.5);
    }
  }
};

TONVEL_QT_TEST(StudioEditsTest)
#include "studio_edits_test.moc"
