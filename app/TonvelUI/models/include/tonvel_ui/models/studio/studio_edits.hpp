#pragma once
// The studio's edits of a compiled composition, kept in the project's
// studio state: mixer settings of strips (also sent to the engine at once),
// note edits and added notes (compiled soon after), the loop, the
// metronome, track heights and colours. Each change is one undo step with
// its own action name. Also the auditions that play single notes on a
// track's instrument, and the track the studio has selected.

#include <QObject>
#include <QString>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "tonvel_bridge/timeline.hpp"
#include "tonvel_project/studio_state.hpp"
#include "tonvel_ui/core/studio/note_transforms.hpp"
#include "tonvel_ui/models/engine_port.hpp"

namespace tonvel_ui::models {

class CompileCycle;
class DocumentModel;
class DocumentProject;
class Transport;
struct StripMix;

class StudioEdits final : public QObject {
  Q_OBJECT

 public:
  // Track heights the studio stores, in points.
  static constexpr double kMinTrackHeight = 36;
  static constexpr double kMaxTrackHeight = 400;

  // The `id` of the selected timeline track; MIDI input plays it.
  const std::optional<std::int64_t>& selected_track() const { return selected_track_; }
  void set_selected_track(std::optional<std::int64_t> track);

  void set_gain(StripID strip, double db);
  void set_pan(StripID strip, double pan);
  void set_mute(StripID strip, bool mute);
  void set_solo(StripID strip, bool solo);
  void reset_strip(StripID strip);
  bool has_override(StripID strip) const;
  void set_note_override(const tonvel_ir::overrides::NoteOverride& edit);
  void add_note(const tonvel_ir::overrides::AddedNote& note);
  // The edit a note is to carry, given the note and the edit it carries now.
  using NoteTransform = core::NoteTransform;
  void edit_notes(const std::vector<tonvel_bridge::TimelineNote>& notes, const tonvel_bridge::TimelineTrack& track,
                  const QString& action_name, const NoteTransform& transform);
  std::int64_t note_override_count(const std::string& track) const;
  void remove_note_overrides(const std::optional<std::string>& track);
  void set_loop(bool enabled, std::optional<double> start, std::optional<double> end);
  void set_metronome(bool on);
  void set_track_height(const std::string& track, double height);
  void set_track_color(const std::string& track, std::int64_t index);
  std::int64_t color_index(const tonvel_bridge::TimelineTrack& track) const;
  // Starts a note on a track's instrument; `done` gets its id, or none.
  void audition(std::int64_t track, double pitch, double velocity,
                std::function<void(std::optional<std::uint64_t>)> done);
  void end_audition(std::int64_t track, std::uint64_t id);

 signals:
  void selectedTrackChanged();

 private:
  friend class DocumentModel;
  StudioEdits(DocumentProject& project, CompileCycle& cycle, Transport& transport);

  // The one way the studio state changes: one undo step, and a new
  // revision, when the state moved.
  void mutate_studio(const QString& action_name, const std::function<void(tonvel_project::StudioState&)>& mutation);
  void restore_studio(const tonvel_project::StudioState& saved, const QString& action_name);
  std::optional<std::string> strip_name(StripID strip) const;
  void upsert_strip(const std::string& name, const std::function<void(tonvel_ir::overrides::StripOverride&)>& mutation,
                    const QString& action_name);
  // A mixer setting: the engine hears it at once (when this window holds
  // it), the timeline shows it, and the strip's override keeps it.
  void mixer_edit(StripID strip, const QString& action_name, const std::function<void(EngineHandle&)>& engine,
                  const StripMix& mix, const std::function<void(tonvel_ir::overrides::StripOverride&)>& keep);

  DocumentProject& project_;
  CompileCycle& cycle_;
  Transport& transport_;
  std::optional<std::int64_t> selected_track_;
};

}  // namespace tonvel_ui::models
