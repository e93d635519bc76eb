#pragma once
// The wave lab's envelope lab: one note of a compiled track, cut with four
// seconds of tail out of the track's stem in the last preview render, its
// amplitude envelope measured by the engine on the executor, and the ideal
// ADSR of the track's instrument read from the compiled program.
//
// A measurement belongs to the key previewRevision-trackId-noteIndex. The
// lab measures when it is made and again whenever the key changes (a new
// preview, another track or note, a timeline that no longer holds the
// picked track), and with every timeline while there is no note to measure
// (its message says why). A run clears the measurement at once; its results (the
// measurement, the message, the theory) are written only while its key is
// still the current one, so an overtaken run, whose analysis cannot be
// stopped, leaves the screen to the newer one. A success never clears the
// message: it matters only while there is no measurement.
//
// Nothing is stored: the picks live as long as the lab. Main thread only.

#include <QObject>
#include <cstdint>
#include <optional>
#include <string>

#include "tonvel_bridge/lab.hpp"
#include "tonvel_bridge/timeline.hpp"
#include "tonvel_ui/core/envelope_plot.hpp"
#include "tonvel_ui/core/lab_registry.hpp"
#include "tonvel_ui/models/inbox.hpp"

namespace tonvel_ui::models {

class CompileCycle;
class CompilerPort;
class Executor;
class PreviewExport;

class EnvelopeLabModel final : public QObject {
  Q_OBJECT

 public:
  // The parts of the window's document the lab uses.
  struct Parts {
    // The compiled timeline, whose tracks and notes are picked.
    const CompileCycle& cycle;
    // The stems of the last preview render, which the notes are cut from.
    const PreviewExport& preview;
    // The document's session, which exports the compiled program.
    CompilerPort& compiler;
    // Where the envelope is measured.
    Executor& executor;
  };

  // Measures the first note of the first track with notes at once.
  explicit EnvelopeLabModel(Parts parts, const core::LabRegistry& registry = core::LabRegistry::shared(),
                            QObject* parent = nullptr);
  ~EnvelopeLabModel() override;

  // The compiled timeline (none before the first successful compile).
  const std::optional<tonvel_bridge::Timeline>& timeline() const;
  // The measured track: the picked one while its id exists, else the first
  // track with notes; none without one.
  const tonvel_bridge::TimelineTrack* track() const;
  std::int64_t note_index() const { return note_index_; }
  // Picks a track by id and goes back to its first note.
  void pick_track(std::int64_t id);
  void pick_note(std::int64_t index);

  // The key of the current run.
  const std::string& key() const { return key_; }
  const std::optional<tonvel_bridge::EnvelopeMeasurement>& measurement() const { return measurement_; }
  const std::optional<core::ADSRSpec>& theory() const { return theory_; }
  // Seconds from the start of the measured buffer to note-off.
  double gate() const { return gate_; }
  // Why there is no measurement; none before the first compile.
  const std::optional<std::string>& message() const { return message_; }

 signals:
  // The picks, the measurement, the theory or the message changed.
  void changed();

 private:
  // Starts a run when the key differs from the current run's, or when
  // there is no note to measure.
  void follow();
  // Whether the picked track holds the picked note.
  bool has_picked_note() const;
  void measure();
  void measured(const std::string& key, std::optional<tonvel_bridge::EnvelopeMeasurement> result,
                std::string track_name, std::string track_model);

  Parts parts_;
  const core::LabRegistry& registry_;
  std::optional<std::int64_t> track_id_;
  std::int64_t note_index_ = 0;
  std::string key_;
  std::optional<tonvel_bridge::EnvelopeMeasurement> measurement_;
  std::optional<core::ADSRSpec> theory_;
  double gate_ = 0;
  std::optional<std::string> message_;
  // Answers of the executor and of the compiler session; closed when the
  // lab goes, so late answers never reach it.
  Inbox inbox_;
};

}  // namespace tonvel_ui::models
