// Studio edits: mixer settings, note edits, added notes, loop, metronome,
// track heights and colours. Each change of the studio state is one undo
// step; mixer edits also reach the engine at once, note edits recompile.

#include "tonvel_ui/models/studio_edits.hpp"

#include <QPointer>
#include <algorithm>
#include <cmath>

#include "tonvel_base/saturate.hpp"
#include "tonvel_ui/models/compile_cycle.hpp"
#include "tonvel_ui/models/document_model.hpp"
#include "tonvel_ui/models/document_project.hpp"
#include "tonvel_ui/models/transport.hpp"

namespace tonvel_ui::models {

using tonvel_ir::overrides::AddedNote;
using tonvel_ir::overrides::NoteOverride;
using tonvel_ir::overrides::RationalValue;
using tonvel_ir::overrides::StripOverride;
using tonvel_project::StudioState;

namespace {

// Orders overrides by track name, then by note index. The sort is stable, so entries with equal
// keys keep their relative order.
void sort_notes(std::vector<NoteOverride>& notes) {
  std::stable_sort(notes.begin(), notes.end(), [](const auto& a, const auto& b) {
    if (a.track != b.track) return a.track < b.track;
    return a.index < b.index;
  });
}

// a/b = c/d without overflow.
bool same_rational(RationalValue a, tonvel_bridge::Ratio b) {
  // Compares by cross-multiplication in 128-bit integers, so 1/2 and 2/4 count as equal without
  // reducing either fraction.
  __extension__ using Wide = __int128;
  return static_cast<Wide>(a.num) * b.den == static_cast<Wide>(b.num) * a.den;
}

// Copies the numerator and denominator as they are, with no reduction.
RationalValue rational(tonvel_bridge::Ratio r) { return {r.num, r.den}; }

}  // namespace

StudioEdits::StudioEdits(DocumentModel& model) : model_(model) {}

void StudioEdits::set_selected_track(std::optional<std::int64_t> track) {
  // Emits only on a real change, so selecting the same track (or nullopt twice) is silent.
  if (track == selected_track_) return;
  selected_track_ = track;
  emit selectedTrackChanged();
}

// Every studio change goes through here. The state is copied, the mutation runs on the live state,
// and if nothing differs the call returns with no signal and no undo step. Otherwise the bundle
// and content signals fire, and an undo step that restores the copy is registered under
// action_name.
void StudioEdits::mutate_studio(const QString& action_name, const std::function<void(StudioState&)>& mutation) {
  DocumentProject& project = model_.project();
  StudioState& studio = project.studio_for_edit();
  const StudioState old = studio;
  mutation(studio);
  if (studio == old) return;
  emit project.bundleChanged();
  project.content_changed();
  // The QPointer lets the undo closure outlive this object; once the object is destroyed, the step
  // does nothing.
  QPointer<StudioEdits> self(this);
  project.register_undo(
      [self, old, action_name] {
        if (self) self->restore_studio(old, action_name);
      },
      action_name);
}

void StudioEdits::restore_studio(const StudioState& saved, const QString& action_name) {
  // Taken before the restore, because afterwards both sides are equal and the difference can no
  // longer be seen.
  const bool overrides_differ = saved.overrides != model_.project().studio().overrides;
  // Restoring goes through mutate_studio, so it registers its own undo step holding the state it
  // replaced. A restore to an identical state registers nothing.
  mutate_studio(action_name, [&saved](StudioState& s) { s = saved; });
  // Only the owner's engine hears it: another window may be playing.
  Transport& transport = model_.transport();
  if (transport.owns_engine()) {
    transport.apply_loop();
    transport.send_metronome(saved.metronome);
  }
  // Only override changes need a recompile; the loop and metronome reach the engine directly
  // above.
  if (overrides_differ) model_.compile_cycle().schedule_compile(CompileCycle::kStudioDelay);
}

// Overrides are keyed by strip name, not id. The master is named without needing a timeline. Buses
// and tracks need a compiled timeline and a matching id, otherwise the result is nullopt, which
// callers treat as an unknown strip and do nothing.
std::optional<std::string> StudioEdits::strip_name(StripID strip) const {
  if (strip.kind == StripKind::master) return std::string("master");
  const auto& timeline = model_.compile_cycle().timeline();
  if (!timeline) return std::nullopt;
  if (strip.kind == StripKind::bus) {
    for (const auto& bus : timeline->buses) {
      if (bus.id == strip.id) return bus.name;
    }
    return std::nullopt;
  }
  for (const auto& track : timeline->tracks) {
    if (track.id == strip.id) return track.name;
  }
  return std::nullopt;
}

void StudioEdits::upsert_strip(const std::string& name,
                                 const std::function<void(StripOverride&)>& mutation,
                                 const QString& action_name) {
  mutate_studio(action_name, [&](StudioState& s) {
    auto& strips = s.overrides.strips;
    auto it = std::find_if(strips.begin(), strips.end(), [&](const auto& o) { return o.strip == name; });
    // Starts from the stored override, or an empty one for this name, so the mutation only has to
    // set its own field.
    StripOverride edited = it != strips.end() ? *it : StripOverride(name);
    mutation(edited);
    // Removes every entry with this name, so any duplicates collapse into the one edited entry.
    std::erase_if(strips, [&](const auto& o) { return o.strip == name; });
    // An override that the mutation left empty is dropped instead of stored.
    if (!edited.is_empty()) strips.push_back(std::move(edited));
    // The list stays sorted by strip name.
    std::stable_sort(strips.begin(), strips.end(), [](const auto& a, const auto& b) { return a.strip < b.strip; });
  });
}

// The shape of the four mixer setters: the name, the engine (owner only),
// the timeline in place, then the override. `apply` gets the engine (or
// none), the timeline (or none) and the override to edit, in that order of
// calls.
template <typename Apply>
void StudioEdits::mixer_edit(StripID strip, const QString& action_name, Apply apply) {
  // An unknown strip stops here, before the engine or the timeline is touched.
  const std::optional<std::string> name = strip_name(strip);
  if (!name) return;
  // Only the engine owner applies the value live, so another window's playback is left alone.
  if (model_.transport().owns_engine()) apply.engine(model_.audio().engine());
  CompileCycle& cycle = model_.compile_cycle();
  // Editing the compiled timeline in place shows the new value without waiting for a recompile; no
  // compile is scheduled for mixer edits.
  if (auto& timeline = cycle.timeline_for_edit()) {
    bool changed = false;
    if (strip.kind == StripKind::master) {
      changed = apply.master(timeline->master);
    } else if (strip.kind == StripKind::bus) {
      for (auto& bus : timeline->buses) {
        if (bus.id == strip.id) {
          changed = apply.bus(bus);
          break;
        }
      }
    } else {
      for (auto& track : timeline->tracks) {
        if (track.id == strip.id) {
          changed = apply.track(track);
          break;
        }
      }
    }
    // Fires only when a field really moved; for example, setting gain 0 on a track already at 0
    // emits nothing.
    if (changed) emit cycle.timelineChanged();
  }
  // The override is stored last, as one undo step, even when the timeline had no entry for the
  // strip or no timeline exists.
  upsert_strip(*name, [&](StripOverride& o) { apply.override_field(o); }, action_name);
}

namespace {

// Sets one field and tells whether it moved.
template <typename T, typename V>
bool set_field(T& field, V value) {
  // For example, with field 0.5 and value 0.5 it returns false and writes nothing; with value 0.6
  // it writes and returns true.
  if (field == value) return false;
  field = value;
  return true;
}

}  // namespace

void StudioEdits::set_gain(StripID strip, double db) {
  // A NaN or infinite gain is refused before anything is sent.
  if (!std::isfinite(db)) return;
  struct {
    StripID strip;
    double db;
    // The engine takes gain as a float, while the timeline and the override keep the double.
    void engine(EngineHandle& e) const { e.set_gain(strip, static_cast<float>(db)); }
    bool master(tonvel_bridge::TimelineMaster& m) const { return set_field(m.gain_db, db); }
    bool bus(tonvel_bridge::TimelineBus& b) const { return set_field(b.gain_db, db); }
    bool track(tonvel_bridge::TimelineTrack& t) const { return set_field(t.gain_db, db); }
    void override_field(StripOverride& o) const { o.gain_db = db; }
  } apply{strip, db};
  mixer_edit(strip, tr("Change Gain"), apply);
}

void StudioEdits::set_pan(StripID strip, double pan) {
  // The master has no pan, so its master() hook exists only to fit mixer_edit and reports no
  // change.
  if (!std::isfinite(pan) || strip.kind == StripKind::master) return;
  struct {
    StripID strip;
    double pan;
    void engine(EngineHandle& e) const { e.set_pan(strip, static_cast<float>(pan)); }
    bool master(tonvel_bridge::TimelineMaster&) const { return false; }
    bool bus(tonvel_bridge::TimelineBus& b) const { return set_field(b.pan, pan); }
    bool track(tonvel_bridge::TimelineTrack& t) const { return set_field(t.pan, pan); }
    void override_field(StripOverride& o) const { o.pan = pan; }
  } apply{strip, pan};
  mixer_edit(strip, tr("Change Pan"), apply);
}

void StudioEdits::set_mute(StripID strip, bool mute) {
  // Mute applies to buses and tracks only.
  if (strip.kind == StripKind::master) return;
  struct {
    StripID strip;
    bool mute;
    void engine(EngineHandle& e) const { e.set_mute(strip, mute); }
    bool master(tonvel_bridge::TimelineMaster&) const { return false; }
    bool bus(tonvel_bridge::TimelineBus& b) const { return set_field(b.mute, mute); }
    bool track(tonvel_bridge::TimelineTrack& t) const { return set_field(t.mute, mute); }
    void override_field(StripOverride& o) const { o.mute = mute; }
  } apply{strip, mute};
  mixer_edit(strip, tr("Mute"), apply);
}

void StudioEdits::set_solo(StripID strip, bool solo) {
  // Solo is for tracks only; bus() and master() report no change.
  if (strip.kind != StripKind::track) return;
  struct {
    StripID strip;
    bool solo;
    void engine(EngineHandle& e) const { e.set_solo(strip, solo); }
    bool master(tonvel_bridge::TimelineMaster&) const { return false; }
    bool bus(tonvel_bridge::TimelineBus&) const { return false; }
    bool track(tonvel_bridge::TimelineTrack& t) const { return set_field(t.solo, solo); }
    void override_field(StripOverride& o) const { o.solo = solo; }
  } apply{strip, solo};
  mixer_edit(strip, tr("Solo"), apply);
}

// Removes the strip's override and recompiles. Mixer edits changed the timeline in place, so only
// a compile brings back the values the code sets.
void StudioEdits::reset_strip(StripID strip) {
  const std::optional<std::string> name = strip_name(strip);
  if (!name) return;
  mutate_studio(tr("Reset to Code"),
                [&](StudioState& s) { std::erase_if(s.overrides.strips, [&](const auto& o) { return o.strip == *name; }); });
  model_.compile_cycle().schedule_compile(CompileCycle::kStudioDelay);
}

// True when any stored override carries the strip's name; an unknown strip gives false.
bool StudioEdits::has_override(StripID strip) const {
  const std::optional<std::string> name = strip_name(strip);
  if (!name) return false;
  const auto& strips = model_.project().studio().overrides.strips;
  return std::any_of(strips.begin(), strips.end(), [&](const auto& o) { return o.strip == *name; });
}

void StudioEdits::set_note_override(const NoteOverride& edit) {
  // Refuses the edit if the original pitch, or any pitch or velocity it sets, is NaN or infinite.
  const bool finite = std::isfinite(edit.original_pitch) && (!edit.pitch || std::isfinite(*edit.pitch)) &&
                      (!edit.velocity || std::isfinite(*edit.velocity));
  if (!finite) return;
  mutate_studio(tr("Edit Note"), [&](StudioState& s) {
    auto& notes = s.overrides.notes;
    // Keeps at most one override per track and index: the new one replaces any earlier one.
    std::erase_if(notes, [&](const auto& n) { return n.track == edit.track && n.index == edit.index; });
    notes.push_back(edit);
    sort_notes(notes);
  });
  model_.compile_cycle().schedule_compile(CompileCycle::kStudioDelay);
}

void StudioEdits::add_note(const AddedNote& note) {
  if (!std::isfinite(note.pitch) || !std::isfinite(note.velocity)) return;
  // Appended as is, with no check for an identical added note.
  mutate_studio(tr("Add Note"), [&](StudioState& s) { s.overrides.added.push_back(note); });
  model_.compile_cycle().schedule_compile(CompileCycle::kStudioDelay);
}

namespace {

// The same finiteness rule as set_note_override, applied to the answers from transform.
bool is_finite_edit(const NoteOverride& e) {
  return std::isfinite(e.original_pitch) && (!e.pitch || std::isfinite(*e.pitch)) &&
         (!e.velocity || std::isfinite(*e.velocity));
}

}  // namespace

// Applies transform to each listed note in one undo step. An added note is edited in place in the
// added list, while a note from code is edited through its override.
void StudioEdits::edit_notes(const std::vector<tonvel_bridge::TimelineNote>& notes,
                               const tonvel_bridge::TimelineTrack& track, const QString& action_name,
                               const NoteTransform& transform) {
  const std::string& name = track.name;
  mutate_studio(action_name, [&](StudioState& s) {
    auto& edits = s.overrides.notes;
    auto& added = s.overrides.added;
    for (const auto& note : notes) {
      if (note.added) {
        auto it = std::find_if(added.begin(), added.end(), [&](const AddedNote& a) {
          // An added note has no stored index, so it is found by track name, an exactly equal
          // start and a pitch within 1e-9. A note with no match is skipped.
          return a.track == name && same_rational(a.start, note.start) && std::fabs(a.pitch - note.pitch) < 1e-9;
        });
        if (it == added.end()) continue;
        // The added note is shown to transform as an override whose original start and pitch are
        // its current ones.
        NoteOverride current;
        current.track = name;
        current.index = static_cast<std::uint32_t>(note.index);
        current.original_start = it->start;
        current.original_pitch = it->pitch;
        const std::optional<NoteOverride> answer = transform(note, current);
        // A non-finite answer keeps the added note as it is.
        if (!answer || !is_finite_edit(*answer)) continue;
        // Deleting an added note removes it from the list instead of storing a deleted override.
        if (answer->deleted) {
          added.erase(it);
          continue;
        }
        // Only the fields the answer sets are copied. For example, an answer with only pitch 64
        // moves the note to 64 and keeps its start, duration and velocity.
        if (answer->start) it->start = *answer->start;
        if (answer->duration) it->duration = *answer->duration;
        if (answer->pitch) it->pitch = *answer->pitch;
        if (answer->velocity) it->velocity = *answer->velocity;
        continue;
      }
      const auto index = static_cast<std::uint32_t>(note.index);
      auto match = [&](const NoteOverride& o) { return o.track == name && o.index == index; };
      auto found = std::find_if(edits.begin(), edits.end(), match);
      // Uses the existing override if there is one, else a fresh override that records the note's
      // current start and pitch as its originals.
      std::optional<NoteOverride> current;
      if (found != edits.end()) {
        current = *found;
      } else {
        NoteOverride fresh;
        fresh.track = name;
        fresh.index = index;
        fresh.original_start = rational(note.start);
        fresh.original_pitch = note.pitch;
        current = fresh;
      }
      const std::optional<NoteOverride> answer = transform(note, current);
      // A non-finite answer keeps the note's current edit.
      if (answer && !is_finite_edit(*answer)) continue;
      // For a code note, a nullopt answer erases the override and returns the note to what the
      // code writes; for an added note above, nullopt kept the note.
      std::erase_if(edits, match);
      if (answer) edits.push_back(*answer);
    }
    // Sorted once after all notes, since each push appends at the end.
    sort_notes(edits);
  });
  model_.compile_cycle().schedule_compile(CompileCycle::kStudioDelay);
}

// Counts the overrides and the added notes for one track name together.
std::int64_t StudioEdits::note_override_count(const std::string& track) const {
  const auto& o = model_.project().studio().overrides;
  return std::count_if(o.notes.begin(), o.notes.end(), [&](const auto& n) { return n.track == track; }) +
         std::count_if(o.added.begin(), o.added.end(), [&](const auto& a) { return a.track == track; });
}

void StudioEdits::remove_note_overrides(const std::optional<std::string>& track) {
  mutate_studio(tr("Discard Note Edits"), [&](StudioState& s) {
    // nullopt means every track.
    if (!track) {
      s.overrides.notes.clear();
      s.overrides.added.clear();
      return;
    }
    std::erase_if(s.overrides.notes, [&](const auto& n) { return n.track == *track; });
    std::erase_if(s.overrides.added, [&](const auto& a) { return a.track == *track; });
  });
  model_.compile_cycle().schedule_compile(CompileCycle::kStudioDelay);
}

void StudioEdits::set_loop(bool enabled, std::optional<double> start, std::optional<double> end) {
  // One non-finite bound refuses the whole call, including the enabled flag.
  if ((start && !std::isfinite(*start)) || (end && !std::isfinite(*end))) return;
  mutate_studio(tr("Cycle"), [&](StudioState& s) {
    s.loop_enabled = enabled;
    // Negative bounds are clamped to 0, and a bound not given keeps its stored value.
    if (start) s.loop_start = std::max(*start, 0.0);
    if (end) s.loop_end = std::max(*end, 0.0);
    if (enabled) {
      const double stored_end = s.loop_end.value_or(0.0);
      // For example, start 5 with end 3 is empty, and so is no start with end 0.
      const bool empty = s.loop_start ? stored_end <= *s.loop_start : stored_end <= 0;
      if (empty) {
        s.loop_start = 0.0;
        const auto& timeline = model_.compile_cycle().timeline();
        // An empty loop becomes 0 to the timeline length (at least 1 second), or 0 to 4 seconds
        // when there is no timeline; a 0.4 s timeline gives 0 to 1.
        s.loop_end = timeline ? std::max(1.0, timeline->duration_sec) : 4.0;
      }
    }
  });
  if (model_.transport().owns_engine()) model_.transport().apply_loop();
}

void StudioEdits::set_metronome(bool on) {
  mutate_studio(tr("Metronome"), [&](StudioState& s) { s.metronome = on; });
  // The setting is stored either way, but the engine is told only in the owner's window.
  if (model_.transport().owns_engine()) model_.transport().send_metronome(on);
}

void StudioEdits::set_track_height(const std::string& track, double height) {
  if (!std::isfinite(height)) return;
  // Out-of-range heights are clamped to the limits rather than refused.
  const double limited = std::min(std::max(height, kMinTrackHeight), kMaxTrackHeight);
  mutate_studio(tr("Track Height"), [&](StudioState& s) { s.track_heights[track] = limited; });
}

void StudioEdits::set_track_color(const std::string& track, std::int64_t index) {
  mutate_studio(tr("Track Colour"), [&](StudioState& s) { s.track_colors[track] = index; });
}

std::int64_t StudioEdits::color_index(const tonvel_bridge::TimelineTrack& track) const {
  const auto& colors = model_.project().studio().track_colors;
  auto it = colors.find(track.name);
  // A track with no chosen colour uses its id as the colour index.
  return it != colors.end() ? it->second : track.id;
}

// Plays one preview note and reports the engine's note id through done, or nullopt when there is
// no timeline or the load fails. The note plays at once when this window owns the engine and the
// engine holds the compiled revision. Otherwise the compiled revision is loaded first, and the
// note follows if the load succeeds.
void StudioEdits::audition(std::int64_t track, double pitch, double velocity,
                           std::function<void(std::optional<std::uint64_t>)> done) {
  CompileCycle& cycle = model_.compile_cycle();
  if (!cycle.timeline()) return done(std::nullopt);
  Transport& transport = model_.transport();
  auto sound = [this, track, pitch, velocity, done] {
    Transport& t = model_.transport();
    t.start_output();
    t.start_ticker();
    const std::uint64_t id = model_.audio().engine().note_on(
        tonvel_base::saturating_cast<std::uint32_t>(static_cast<double>(track)), static_cast<float>(pitch),
        static_cast<float>(velocity));
    done(id);
  };
  if (transport.owns_engine() && transport.loaded_revision() == cycle.compiled_revision()) return sound();
  transport.load_into_engine(cycle.compiled_revision(), [done, sound](std::optional<std::string> error) {
    if (error) return done(std::nullopt);
    sound();
  });
}

void StudioEdits::end_audition(std::int64_t track, std::uint64_t id) {
  // Without engine ownership the call does nothing.
  if (!model_.transport().owns_engine()) return;
  model_.audio().engine().note_off(tonvel_base::saturating_cast<std::uint32_t>(static_cast<double>(track)), id);
}

}  // namespace tonvel_ui::models

// Compiled here, not in the target's shared moc unit, so that a change to
// this header rebuilds only what includes it.
#include "tonvel_ui/models/moc_studio_edits.cpp"
