#include <QSignalSpy>
#include <QTest>
#include <cmath>
#include <limits>

#include "model_test_support.hpp"
#include "qt_test_registry.hpp"
#include "temp_dir.hpp"
#include "tonvel_ui/models/manual_scheduler.hpp"
#include "tonvel_ui/models/tonvel_document.hpp"

using namespace tonvel_ui::models;
using namespace tonvel_ui::models::testing;
using tonvel_project::testing::TempDir;
using tonvel_project::testing::read_file;
using tonvel_project::testing::write_file;
using tonvel_project::StripOverride;

namespace {

constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();
constexpr double kInf = std::numeric_limits<double>::infinity();

}  // namespace

class StudioEditsTest : public QObject {
  Q_OBJECT

  // A compiled starter: tracks "piano" and "lead".
  struct Studio {
    TonvelDocument document;
    FakeAudio audio;
    ManualScheduler clock;
    UndoManager undo;
    DocumentModel model{document, audio, clock};
    StripID piano;
    StripID lead;
    Studio() {
      model.set_undo_manager(&undo);
      if (!compile_and_wait(model, true)) return;
      for (const auto& t : model.timeline()->tracks) {
        if (t.name == "piano") piano = StripID{StripKind::track, static_cast<std::uint32_t>(t.id)};
        if (t.name == "lead") lead = StripID{StripKind::track, static_cast<std::uint32_t>(t.id)};
      }
      audio.engine_record.calls.clear();
    }
  };

 private slots:
  void gainReachesTheEngineTheTimelineAndTheOverridesOnce() {
    Studio s;
    QVERIFY(s.model.timeline());
    const std::int64_t rev = s.model.revision();
    s.model.set_gain(s.piano, -6);
    s.model.set_gain(s.piano, -6);
    QCOMPARE(s.audio.engine_record.calls.size(), std::size_t{2});
    QCOMPARE(s.model.revision(), rev + 1);
    QVERIFY(!s.model.compile_pending());
    QCOMPARE(s.undo.undo_action_name(), QString("Change Gain"));
    const auto& strips = s.model.studio().overrides.strips;
    QCOMPARE(strips.size(), std::size_t{1});
    QCOMPARE(strips[0], StripOverride("piano", -6.0));
    for (const auto& t : s.model.timeline()->tracks) {
      if (t.name == "piano") QCOMPARE(t.gain_db, -6.0);
    }
    // Undo restores the absence and recompiles soon; redo brings it back.
    s.undo.undo();
    QVERIFY(s.model.studio().overrides.strips.empty());
    QVERIFY(s.model.compile_pending());
    s.undo.redo();
    QCOMPARE(s.model.studio().overrides.strips.size(), std::size_t{1});
  }

  void nonFiniteValuesAreRefusedEverywhere() {
    Studio s;
    const std::int64_t rev = s.model.revision();
    for (double v : {kNaN, kInf, -kInf}) {
      s.model.set_gain(s.piano, v);
      s.model.set_pan(s.piano, v);
      s.model.set_loop(true, v, 2.0);
      s.model.set_loop(true, 0.0, v);
      s.model.set_track_height("piano", v);
      tonvel_project::NoteOverride edit;
      edit.track = "piano";
      edit.pitch = v;
      s.model.set_note_override(edit);
      tonvel_project::AddedNote note;
      note.track = "piano";
      note.pitch = v;
      s.model.add_note(note);
    }
    QCOMPARE(s.model.revision(), rev);
    QVERIFY(s.audio.engine_record.calls.empty());
    QVERIFY(!s.undo.can_undo());
    for (const auto& t : s.model.timeline()->tracks) QVERIFY(std::isfinite(t.gain_db) && std::isfinite(t.pan));
  }

  void stripRulesAndOrder() {
    Studio s;
    // The master has no pan, a bus no solo, an unknown track nothing.
    s.model.set_pan(StripID::master(), 0.5);
    s.model.set_solo(StripID{StripKind::bus, 0}, true);
    s.model.set_gain(StripID{StripKind::track, 999}, 1);
    QVERIFY(s.audio.engine_record.calls.empty());
    QVERIFY(!s.undo.can_undo());
    s.model.set_gain(StripID::master(), -1);
    s.model.set_mute(s.piano, true);
    s.model.set_solo(s.lead, true);
    const auto& strips = s.model.studio().overrides.strips;
    QCOMPARE(strips.size(), std::size_t{3});
    QCOMPARE(strips[0].strip, std::string("lead"));
    QCOMPARE(strips[1].strip, std::string("master"));
    QCOMPARE(strips[2].strip, std::string("piano"));
    QVERIFY(s.model.has_override(s.piano));
    s.model.reset_strip(s.piano);
    QVERIFY(!s.model.has_override(s.piano));
    QCOMPARE(s.undo.undo_action_name(), QString("Reset to Code"));
    // A reset with nothing to remove still recompiles, without a step.
    s.clock.advance(1);
    s.undo.clear();
    s.model.reset_strip(s.piano);
    QVERIFY(s.model.compile_pending());
    QVERIFY(!s.undo.can_undo());
  }

  void loopHeightsAndColours() {
    Studio s;
    s.model.set_loop(true, -2.0, std::nullopt);
    QCOMPARE(s.model.studio().loop_start, std::optional<double>(0.0));
    QCOMPARE(s.model.studio().loop_end, std::optional<double>(std::max(1.0, s.model.timeline()->duration_sec)));
    QVERIFY(s.audio.engine_record.called("loop 1"));
    QVERIFY(!s.model.compile_pending());
    s.model.set_track_height("piano", 10);
    QCOMPARE(s.model.studio().track_heights.at("piano"), 36.0);
    s.model.set_track_height("piano", 1000);
    QCOMPARE(s.model.studio().track_heights.at("piano"), 400.0);
    s.model.set_track_color("lead", 7);
    QCOMPARE(s.undo.undo_action_name(), QString("Track Colour"));
    for (const auto& t : s.model.timeline()->tracks) {
      QCOMPARE(s.model.color_index(t), t.name == "lead" ? std::int64_t{7} : t.id);
    }
  }

  void loopWithoutATimelineSpansFourSeconds() {
    TestWindow window;
    auto& [doc, audio, clock, model] = window;
    model.set_loop(true, std::nullopt, std::nullopt);
    QCOMPARE(model.studio().loop_end, std::optional<double>(4.0));
  }

  void undoInAWindowThatLostTheEngineLeavesItAlone() {
    Studio a;
    TonvelDocument other_doc;
    DocumentModel other(other_doc, a.audio, a.clock);
    a.model.set_metronome(true);
    a.model.set_loop(true, 1.0, 2.0);
    QVERIFY(compile_and_wait(other, true));
    QCOMPARE(a.audio.owner(), &other);
    a.audio.engine_record.calls.clear();
    a.undo.undo();
    a.undo.undo();
    QVERIFY(!a.model.studio().metronome);
    QVERIFY(a.audio.engine_record.calls.empty());
  }

  void editNotesIsOneStepAndKeepsEditsOnANonFiniteAnswer() {
    Studio s;
    const auto& track = s.model.timeline()->tracks.front();
    const std::vector<tonvel_bridge::TimelineNote> notes(track.notes.begin(), track.notes.begin() + 2);
    s.model.edit_notes(notes, track, "Transpose", [](const auto&, const auto& current) {
      auto edit = current;
      edit->pitch = current->original_pitch + 1;
      return edit;
    });
    QCOMPARE(s.model.note_override_count(track.name), std::int64_t{2});
    QCOMPARE(s.undo.undo_action_name(), QString("Transpose"));
    QVERIFY(s.model.compile_pending());
    const auto before = s.model.studio();
    s.model.edit_notes(notes, track, "Broken", [](const auto&, const auto& current) {
      auto edit = current;
      edit->pitch = kNaN;
      return edit;
    });
    QVERIFY(s.model.studio() == before);
    s.model.edit_notes(notes, track, "Back to code", [](const auto&, const auto&) { return std::nullopt; });
    QCOMPARE(s.model.note_override_count(track.name), std::int64_t{0});
  }

  void studioEditsSurviveSaveAndReopen() {
    TempDir dir;
    const auto pkg = dir / "Song.tonvelproject";
    tonvel_project::StudioState expected;
    {
      Studio s;
      s.model.set_gain(s.piano, -4.5);
      s.model.set_metronome(true);
      s.model.set_loop(true, 1.0, 3.0);
      s.model.set_track_height("lead", 80);
      tonvel_project::AddedNote note{"lead", {1, 4}, {1, 8}, 64.0, 0.5f};
      s.model.add_note(note);
      expected = s.model.studio();
      QVERIFY(s.document.save(pkg, false).has_value());
      s.model.mark_saved();
    }
    auto reopened = TonvelDocument::open(pkg);
    QVERIFY(reopened.has_value());
    FakeAudio audio;
    ManualScheduler clock;
    DocumentModel model(**reopened, audio, clock);
    QVERIFY(model.studio() == expected);
    // The reopened overrides reach the compiler, which applies them.
    QVERIFY(compile_and_wait(model));
    for (const auto& t : model.timeline()->tracks) {
      if (t.name == "piano") QCOMPARE(t.gain_db, -4.5);
    }
  }
};

TONVEL_QT_TEST(StudioEditsTest)
#include "studio_edits_test.moc"
