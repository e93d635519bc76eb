// Studio edits: mixer settings, note edits, added notes, loop, metronome,
// track heights and colours. Each change of the studio state is one undo
// step; mixer edits also reach the engine at once, note edits recompile.

#include "tonvel_ui/models/studio/studio_edits.hpp"

#include <QPointer>
#include <algorithm>
#include <cmath>

#include "tonvel_ui/models/compile_cycle.hpp"
#include "tonvel_ui/models/document_project.hpp"
#include "tonvel_ui/models/transport.hpp"

namespace tonvel_ui::models {

using tonvel_ir::overrides::AddedNote;
using tonvel_ir::overrides::NoteOverride;
using tonvel_ir::overrides::RationalValue;
using tonvel_ir::overrides::StripOverride;
using tonvel_project::StudioState;

namespace {

// Orders note edits by track, then by index; the sort is stable, so entries with equal keys keep
// their order.
void sort_notes(std::vector<NoteOverride>& notes) {
  std::stable_sort(notes.begin(), notes.end(), [](const auto& a, const auto& b) {
    if (a.track != b.track) return a.track < b.track;
    return a.index < b.index;
  });
}

// a/b = c/d without overflow.
bool same_rational(RationalValue a, tonvel_bridge::Ratio b) {
  // The products are formed in 128 bits, so comparing 1/2 with 2/4 checks 1*4 against 2*2.
  __extension__ using Wide = __int128;
  return static_cast<Wide>(a.num) * b.den == static_cast<Wide>(b.num) * a.den;
}

RationalValue rational(tonvel_bridge::Ratio r) { return {r.num, r.den}; }

}  // namespace

// Holds references to the project, the compile cycle and the transport; all of them must outlive
// this object.
StudioEdits::StudioEdits(DocumentProject& project, CompileCycle& cycle, Transport& transport)
    : project_(project), cycle_(cycle), transport_(transport) {}

void StudioEdits::set_selected_track(std::optional<std::int64_t> track) {
  // selectedTrackChanged is emitted only when the track really changes.
  if (track == selected_track_) return;
  selected_track_ = track;
  emit selectedTrackChanged();
}

// Applies a change to the studio state as one undo step named action_name.
void StudioEdits::mutate_studio(const QString& action_name, const std::function<void(StudioState&)>& mutation) {
  std::optional<StudioState> before = project_.edit_studio(mutation);
  // An empty result from edit_studio means there is nothing to undo, so no step is registered.
  if (!before) return;
  QPointer<StudioEdits> self(this);
  project_.register_undo(
      [self, old = std::move(*before), action_name] {
        // The undo goes through restore_studio and so through mutate_studio again, which registers
        // its own reverse as the redo.
        if (self) self->restore_studio(old, action_name);
      },
      action_name);
}

void StudioEdits::restore_studio(const StudioState& saved, const QString& action_name) {
  // Compared before the state is replaced, so a compile is scheduled only when the note or strip
  // overrides actually change.
  const bool overrides_differ = saved.overrides != project_.studio().overrides;
  mutate_studio(action_name, [&saved](StudioState& s) { s = saved; });
  // Only the holder's engine hears it: another window may be playing.
  transport_.sync_loop();
  transport_.sync_metronome();
  if (overrides_differ) cycle_.schedule_compile(CompileCycle::kStudioDelay);
}

// Master is always named "master"; buses and tracks are looked up by id in the compiled timeline,
// giving nullopt when there is no timeline or no match.
std::optional<std::string> StudioEdits::strip_name(StripID strip) const {
  if (strip.kind == StripKind::master) return std::string("master");
  const auto& timeline = cycle_.timeline();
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
  // Finds the strip's override or starts an empty one, applies the mutation, and stores the result
  // again in place of any old entries.
  mutate_studio(action_name, [&](StudioState& s) {
    auto& strips = s.overrides.strips;
    auto it = std::find_if(strips.begin(), strips.end(), [&](const auto& o) { return o.strip == name; });
    StripOverride edited = it != strips.end() ? *it : StripOverride(name);
    mutation(edited);
    std::erase_if(strips, [&](const auto& o) { return o.strip == name; });
    // An override left with nothing set is dropped rather than kept empty.
    if (!edited.is_empty()) strips.push_back(std::move(edited));
    // Kept sorted by strip name so the stored list has one order whatever the order of edits.
    std::stable_sort(strips.begin(), strips.end(), [](const auto& a, const auto& b) { return a.strip < b.strip; });
  });
}

namespace {

// A mixer setting of one field.
template <typename T>
StripMix mix_of(std::optional<T> StripMix::*field, T value) {
  // Only the one field is set; every other field stays empty.
  StripMix mix;
  mix.*field = value;
  return mix;
}

}  // namespace

// A mixer change goes three ways at once: to the engine, if this window owns it, to the compile
// cycle's current mix, and into the stored overrides as an undo step, with no recompile needed.
void StudioEdits::mixer_edit(StripID strip, const QString& action_name,
                             const std::function<void(EngineHandle&)>& engine, const StripMix& mix,
                             const std::function<void(StripOverride&)>& keep) {
  const std::optional<std::string> name = strip_name(strip);
  // A strip with no name in the timeline cannot be stored, so nothing at all is changed.
  if (!name) return;
  if (EngineHandle* held = transport_.owned_engine()) engine(*held);
  cycle_.mix_strip(strip, mix);
  upsert_strip(*name, keep, action_name);
}

void StudioEdits::set_gain(StripID strip, double db) {
  // Non-finite gains are refused before anything is touched.
  if (!std::isfinite(db)) return;
  mixer_edit(
      strip, tr("Change Gain"), [&](EngineHandle& e) { e.set_gain(strip, static_cast<float>(db)); }, mix_of(&StripMix::gain_db, db),
      [&](StripOverride& o) { o.gain_db = db; });
}

void StudioEdits::set_pan(StripID strip, double pan) {
  // Pan applies only to tracks and buses, not to master.
  if (!std::isfinite(pan) || strip.kind == StripKind::master) return;
  mixer_edit(
      strip, tr("Change Pan"), [&](EngineHandle& e) { e.set_pan(strip, static_cast<float>(pan)); }, mix_of(&StripMix::pan, pan),
      [&](StripOverride& o) { o.pan = pan; });
}

void StudioEdits::set_mute(StripID strip, bool mute) {
  // Master cannot be muted.
  if (strip.kind == StripKind::master) return;
  mixer_edit(
      strip, tr("Mute"), [&](EngineHandle& e) { e.set_mute(strip, mute); }, mix_of(&StripMix::mute, mute),
      [&](StripOverride& o) { o.mute = mute; });
}

void StudioEdits::set_solo(StripID strip, bool solo) {
  // Only tracks can be soloed.
  if (strip.kind != StripKind::track) return;
  mixer_edit(
      strip, tr("Solo"), [&](EngineHandle& e) { e.set_solo(strip, solo); }, mix_of(&StripMix::solo, solo),
      [&](StripOverride& o) { o.solo = solo; });
}

// Drops every override for the strip and recompiles, so its mix comes from the code again.
void StudioEdits::reset_strip(StripID strip) {
  const std::optional<std::string> name = strip_name(strip);
  if (!name) return;
  mutate_studio(tr("Reset to Code"),
                [&](StudioState& s) { std::erase_if(s.overrides.strips, [&](const auto& o) { return o.strip == *name; }); });
  cycle_.schedule_compile(CompileCycle::kStudioDelay);
}

// False when the strip has no name in the timeline.
bool StudioEdits::has_override(StripID strip) const {
  const std::optional<std::string> name = strip_name(strip);
  if (!name) return false;
  const auto& strips = project_.studio().overrides.strips;
  return std::any_of(strips.begin(), strips.end(), [&](const auto& o) { return o.strip == *name; });
}

// A new edit replaces any earlier one for the same track and index; non-finite pitches or
// velocities are refused.
void StudioEdits::set_note_override(const NoteOverride& edit) {
  const bool finite = std::isfinite(edit.original_pitch) && (!edit.pitch || std::isfinite(*edit.pitch)) &&
                      (!edit.velocity || std::isfinite(*edit.velocity));
  if (!finite) return;
  mutate_studio(tr("Edit Note"), [&](StudioState& s) {
    auto& notes = s.overrides.notes;
    std::erase_if(notes, [&](const auto& n) { return n.track == edit.track && n.index == edit.index; });
    notes.push_back(edit);
    sort_notes(notes);
  });
  cycle_.schedule_compile(CompileCycle::kStudioDelay);
}

void StudioEdits::add_note(const AddedNote& note) {
  // Added notes with a non-finite pitch or velocity are refused.
  if (!std::isfinite(note.pitch) || !std::isfinite(note.velocity)) return;
  mutate_studio(tr("Add Note"), [&](StudioState& s) { s.overrides.added.push_back(note); });
  cycle_.schedule_compile(CompileCycle::kStudioDelay);
}

namespace {

bool is_finite_edit(const NoteOverride& e) {
  return std::isfinite(e.original_pitch) && (!e.pitch || std::isfinite(*e.pitch)) &&
         (!e.velocity || std::isfinite(*e.velocity));
}

}  // namespace

// Applies transform to many notes as one undo step and one recompile. Added notes are changed in
// place, while notes from the code get an override; a nullopt answer removes an existing override.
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
          // An added note is found by track name, by a start equal as a ratio, and by a pitch
          // within 1e-9 of the timeline note.
          return a.track == name && same_rational(a.start, note.start) && std::fabs(a.pitch - note.pitch) < 1e-9;
        });
        if (it == added.end()) continue;
        NoteOverride current;
        current.track = name;
        current.index = static_cast<std::uint32_t>(note.index);
        current.original_start = it->start;
        current.original_pitch = it->pitch;
        // The transform sees an added note as an override built from its stored start and pitch.
        const std::optional<NoteOverride> answer = transform(note, current);
        // A non-finite answer keeps the added note as it is.
        if (!answer || !is_finite_edit(*answer)) continue;
        // Deleting an added note removes it outright rather than storing an override.
        if (answer->deleted) {
          added.erase(it);
          continue;
        }
        // Only the fields the answer sets are changed; the others keep their values.
        if (answer->start) it->start = *answer->start;
        if (answer->duration) it->duration = *answer->duration;
        if (answer->pitch) it->pitch = *answer->pitch;
        if (answer->velocity) it->velocity = *answer->velocity;
        continue;
      }
      const auto index = static_cast<std::uint32_t>(note.index);
      auto match = [&](const NoteOverride& o) { return o.track == name && o.index == index; };
      auto found = std::find_if(edits.begin(), edits.end(), match);
      std::optional<NoteOverride> current;
      if (found != edits.end()) {
        // An existing override is passed on, so the transform builds on earlier edits.
        current = *found;
      } else {
        NoteOverride fresh;
        fresh.track = name;
        fresh.index = index;
        fresh.original_start = rational(note.start);
        // A fresh override records the note's original start and pitch.
        fresh.original_pitch = note.pitch;
        current = fresh;
      }
      const std::optional<NoteOverride> answer = transform(note, current);
      // A non-finite answer keeps the note's current edit.
      if (answer && !is_finite_edit(*answer)) continue;
      // With a nullopt answer the note's override is removed and the note reads as in the code.
      std::erase_if(edits, match);
      if (answer) edits.push_back(*answer);
    }
    // Sorted once after all notes are handled.
    sort_notes(edits);
  });
  cycle_.schedule_compile(CompileCycle::kStudioDelay);
}

// Counts both the edits of code notes and the notes added on the track.
std::int64_t StudioEdits::note_override_count(const std::string& track) const {
  const auto& o = project_.studio().overrides;
  return std::count_if(o.notes.begin(), o.notes.end(), [&](const auto& n) { return n.track == track; }) +
         std::count_if(o.added.begin(), o.added.end(), [&](const auto& a) { return a.track == track; });
}

void StudioEdits::remove_note_overrides(const std::optional<std::string>& track) {
  mutate_studio(tr("Discard Note Edits"), [&](StudioState& s) {
    // With no track given, every note edit and added note in the project is discarded.
    if (!track) {
      s.overrides.notes.clear();
      s.overrides.added.clear();
      return;
    }
    std::erase_if(s.overrides.notes, [&](const auto& n) { return n.track == *track; });
    std::erase_if(s.overrides.added, [&](const auto& a) { return a.track == *track; });
  });
  cycle_.schedule_compile(CompileCycle::kStudioDelay);
}

// Non-finite bounds are refused; negative bounds are raised to 0.
void StudioEdits::set_loop(bool enabled, std::optional<double> start, std::optional<double> end) {
  if ((start && !std::isfinite(*start)) || (end && !std::isfinite(*end))) return;
  mutate_studio(tr("Cycle"), [&](StudioState& s) {
    s.loop_enabled = enabled;
    if (start) s.loop_start = std::max(*start, 0.0);
    if (end) s.loop_end = std::max(*end, 0.0);
    if (enabled) {
      const double stored_end = s.loop_end.value_or(0.0);
      // The range is empty when end is not after start, or, with no start, when end is not above
      // 0.
      const bool empty = s.loop_start ? stored_end <= *s.loop_start : stored_end <= 0;
      if (empty) {
        // An empty range being switched on becomes 0 to the timeline's duration, at least 1, or 0
        // to 4 with no timeline: enabling with start 5 and end 3 over a 30-second timeline gives 0
        // to 30.
        s.loop_start = 0.0;
        const auto& timeline = cycle_.timeline();
        s.loop_end = timeline ? std::max(1.0, timeline->duration_sec) : 4.0;
      }
    }
  });
  transport_.sync_loop();
}

void StudioEdits::set_metronome(bool on) {
  mutate_studio(tr("Metronome"), [&](StudioState& s) { s.metronome = on; });
  transport_.sync_metronome();
}

void StudioEdits::set_track_height(const std::string& track, double height) {
  if (!std::isfinite(height)) return;
  // Heights are clamped between kMinTrackHeight and kMaxTrackHeight.
  const double limited = std::min(std::max(height, kMinTrackHeight), kMaxTrackHeight);
  mutate_studio(tr("Track Height"), [&](StudioState& s) { s.track_heights[track] = limited; });
}

void StudioEdits::set_track_color(const std::string& track, std::int64_t index) {
  // The index is stored as given.
  mutate_studio(tr("Track Colour"), [&](StudioState& s) { s.track_colors[track] = index; });
}

std::int64_t StudioEdits::color_index(const tonvel_bridge::TimelineTrack& track) const {
  const auto& colors = project_.studio().track_colors;
  auto it = colors.find(track.name);
  // A track with no chosen colour uses its id as the index.
  return it != colors.end() ? it->second : track.id;
}

void StudioEdits::audition(std::int64_t track, double pitch, double velocity,
                           std::function<void(std::optional<std::uint64_t>)> done) {
  // Forwarded to the transport; done later receives the note id, or nullopt.
  transport_.audition(track, pitch, velocity, std::move(done));
}

void StudioEdits::end_audition(std::int64_t track, std::uint64_t id) { transport_.end_audition(track, id); }

}  // namespace tonvel_ui::models

// Compiled here, not in the target's shared moc unit, so that a change to
// this header rebuilds only what includes it.
#include "tonvel_ui/models/studio/moc_studio_edits.cpp"
