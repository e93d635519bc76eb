#pragma once
// The state of a window's wave lab while it is shown: the one signal source
// of all its tools, the redraw clock of its live displays, and the user's
// settings it keeps: the chosen tool, the chosen source as a short text, and
// the refresh rate. The settings are shared by every window: a tool or rate
// chosen in one is followed in all.
//
// The stored source is applied when the workspace is shown and after every
// new preview render (a track, bus or stem that vanished falls back to the
// master or the preview); the signal's source is stored after every change,
// whoever made it. An imported file is never restored: a fresh workspace
// starts on the master, and the stored text "file" leaves it there.

#include <QObject>
#include <QPointer>
#include <QString>
#include <cstdint>
#include <optional>

#include "tonvel_ui/core/wavelab/wave_lab_tool.hpp"

namespace tonvel_ui::models {

class DocumentModel;
class LabRefresh;
class LabSignal;
class SettingsStore;

class WaveLabWorkspace final : public QObject {
  Q_OBJECT

 public:
  // `reduce_motion`: the desktop asks for reduced motion; the live displays
  // then redraw at most 15 times a second.
  WaveLabWorkspace(DocumentModel& model, SettingsStore& settings, bool reduce_motion, QObject* parent = nullptr);
  ~WaveLabWorkspace() override;

  SettingsStore& settings() const { return settings_; }
  LabSignal& signal() const { return *signal_; }
  LabRefresh& refresh() const { return *refresh_; }

  // The tool the stored name selects: the spectrum for a name of no tool
  // (which stays stored until the user picks one).
  core::WaveLabTool tool() const;
  // The user picked a tool; none (a cleared selection) stores the spectrum.
  void choose_tool(std::optional<core::WaveLabTool> tool);

  // The stored refresh rate, frames per second.
  std::int64_t rate() const;
  void set_rate(std::int64_t fps);
  bool reduce_motion() const { return reduce_motion_; }
  // Seconds between redraws of the live displays.
  double refresh_period() const;

  // The workspace appeared: the stored source is applied.
  void shown();
  // Turns the stored source text into a source, falling back to what
  // exists, and sets it on the signal when it differs (never while the
  // stored text is "file").
  void apply_source_raw();

 signals:
  // The selected tool changed (here or in another window).
  void toolChanged();
  void rateChanged();

 private:
  void stored_changed(const QString& key);

  DocumentModel& model_;
  SettingsStore& settings_;
  bool reduce_motion_;
  LabSignal* signal_;
  LabRefresh* refresh_;
  core::WaveLabTool tool_;
  std::int64_t rate_;
};

// The wave lab's state in a document window: the workspace of the visit
// under way. The window owns it and lends it to the wave lab's view, which
// resets it as it is made and as it goes, so every visit starts fresh (on
// the master, nothing imported) and decides its own reduced motion. A
// workspace that ends hears no more of the settings, the preview or its
// signal (an import still decoding is dropped) and is deleted once control
// returns to the event loop, after the views over it. Main thread only.
class WaveLabVisit final : public QObject {
  Q_OBJECT

 public:
  WaveLabVisit(DocumentModel& model, SettingsStore& settings, QObject* parent = nullptr);
  ~WaveLabVisit() override;

  // The workspace of the visit under way; none between visits.
  WaveLabWorkspace* workspace() const;
  // The workspace of this visit, made now when there is none.
  WaveLabWorkspace& start(bool reduce_motion);
  // The visit ends with its workspace.
  void reset();

 private:
  DocumentModel& model_;
  SettingsStore& settings_;
  QPointer<WaveLabWorkspace> workspace_;
};

}  // namespace tonvel_ui::models
