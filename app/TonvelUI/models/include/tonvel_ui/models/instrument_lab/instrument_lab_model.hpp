#pragma once
// The model behind a window's instrument lab: two drafts of one instrument
// (slots A and B), the test note's pitch and velocity, and what the lab
// learnt of the active draft: its compile's diagnostics, the patch graph
// read back from the program, the analysis of a rendered test note, and a
// status sentence. Every change of the active draft is compiled after a
// short pause in a probe composition on the lab's own compiler session,
// rendered into a private scratch folder and analysed on the executor.
//
// The lab also plays the draft live on the application's one engine, which
// its live session borrows from the window's transport through the engine's
// lender and gives back when the lab goes, and moves definitions between
// the lab, instrument files and the document.
// Main thread only.

#include <QObject>
#include <QPointer>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "tonvel_bridge/compile_result.hpp"
#include "tonvel_ui/core/envelope_plot.hpp"
#include "tonvel_ui/core/instrument_lab/instrument_draft.hpp"
#include "tonvel_ui/core/instrument_lab/patch_graph.hpp"
#include "tonvel_ui/core/instrument_lab/test_note_analysis.hpp"
#include "tonvel_ui/core/lab_registry.hpp"
#include "tonvel_ui/models/audio_decoder.hpp"
#include "tonvel_ui/models/compiler_port.hpp"
#include "tonvel_ui/models/inbox.hpp"
#include "tonvel_ui/models/scheduler.hpp"

namespace tonvel_ui::models {

class DocumentModel;
class Executor;
class SettingsStore;
class LiveSession;
class ScratchFolder;
class WindowServices;

class InstrumentLabModel final : public QObject {
  Q_OBJECT

 public:
  struct Services {
    // The window's document: its engine, its sources, its instruments.
    DocumentModel& document;
    const core::LabRegistry& registry;
    SettingsStore& settings;
    Scheduler& scheduler;
    // Where the test note is analysed.
    Executor& executor;
    // The lab's compiler sessions, and where its scratch folder goes.
    WindowServices& window;
    // Decodes the rendered test note (on the executor); none uses the
    // library's decoder.
    AudioDecoder decode = nullptr;
  };

  explicit InstrumentLabModel(Services services, QObject* parent = nullptr);
  // Removes the scratch folder. A live load still under way outlives the
  // lab and tells the document when it lands.
  ~InstrumentLabModel() override;

  const std::vector<core::InstrumentDraft>& drafts() const { return drafts_; }
  int active() const { return active_; }
  // The active draft. Assigning an equal draft does nothing; a different
  // one is stored and compiled after the pause.
  const core::InstrumentDraft& draft() const { return drafts_[static_cast<std::size_t>(active_)]; }
  void set_draft(core::InstrumentDraft draft);

  // The test note's MIDI pitch (also where the scale starts). Setting it
  // starts no refresh by itself: the caller calls changed().
  std::int64_t analysis_pitch() const { return analysis_pitch_; }
  void set_analysis_pitch(std::int64_t pitch);
  // The velocity of the test note and of every live note.
  double velocity() const { return velocity_; }
  void set_velocity(double velocity);

  const std::vector<tonvel_bridge::TonvelDiagnostic>& diagnostics() const { return diagnostics_; }
  bool compiles() const { return compiles_; }
  // The graph read back from the last compiled patch draft.
  const std::optional<core::PatchGraph>& patch() const { return patch_; }
  // The graph text that `patch` was read from (the default graph for a
  // draft without text of its own): the patch editor edits the diagram only
  // while the draft still stands for this text.
  const std::optional<std::string>& patch_graph_text() const { return patch_graph_text_; }
  const std::optional<core::LabAnalysis>& analysis() const { return analysis_; }
  // Whether a refresh is in flight.
  bool busy() const { return refreshes_ > 0; }
  const std::optional<std::string>& message() const { return message_; }

  const core::LabRegistry& registry() const { return registry_; }
  // The registry's engine of the active draft's model; none when unknown.
  const core::LabEngine* engine() const;
  // The active draft's definition; empty without an engine.
  std::string definition() const;
  std::optional<core::ADSRSpec> theoretical_adsr() const;
  // The private folder the test note is rendered into (made by the first
  // render, removed by restore_document()).
  std::optional<std::filesystem::path> scratch() const;

  // A fresh draft of another engine in the active slot; an engine the
  // registry does not know changes nothing.
  void select_model(const std::string& model);
  void switch_slot(int slot);
  // The other slot becomes a copy of the active draft under its own name.
  void copy_active_to_other();
  // Ends every note of the keyboard.
  void release_all();
  // Compiles the active draft after the pause, replacing a pending one.
  void changed();
  // Compiles, renders and analyses the active draft now; `done` runs when
  // this refresh ends, whatever its outcome.
  void refresh(std::function<void()> done = {});

  // Instrument files and the document's sources.
  // Reads an instrument file into the active slot; `done` runs at the end.
  void open(const std::filesystem::path& path, std::function<void()> done = {});
  void save_to(const std::filesystem::path& path);
  // Stores the definition among the project's instruments; false when the
  // document is no project or refuses the name (the caller then asks for a
  // file).
  [[nodiscard]] bool save_into_project();
  void insert_into_composition();

  // Live audition on the shared engine.
  // Loads the lab's program into the engine unless it is there already;
  // `done` gets whether the draft is playable now.
  void ensure_live(std::function<void(bool)> done);
  void note_on(std::int64_t pitch);
  void note_off(std::int64_t pitch);
  // One octave of the major scale from the analysis pitch.
  void play_scale();
  // The lab goes: its notes end, and the document gets the engine back.
  void restore_document();

  // Live notes by pitch; 0 for a note requested and not started yet.
  const std::map<std::int64_t, std::uint64_t>& sounding() const { return sounding_; }
  // Whether the draft's program holds the engine.
  bool took_engine() const;

 signals:
  void draftsChanged();
  void activeChanged();
  void analysisPitchChanged();
  void velocityChanged();
  void diagnosticsChanged();
  void compilesChanged();
  // The graph read back or the text it was read from changed.
  void patchChanged();
  // On every write: an analysis has no equality.
  void analysisChanged();
  void busyChanged();
  void messageChanged();
  // A live note was asked for or ended.
  void soundingChanged();

 private:
  // One "Play Scale" under way: its pending step and the note it holds.
  struct ScaleRun {
    TimerHandle timer;
    std::uint64_t note = 0;
  };

  void set_drafts_entry(int slot, core::InstrumentDraft draft);
  // A refresh began or ended; busyChanged follows the first and the last.
  void refresh_started();
  void refresh_ended();
  void set_message(std::optional<std::string> message);
  void set_analysis(std::optional<core::LabAnalysis> analysis);
  void set_compiles(bool ok);
  void set_patch(std::optional<core::PatchGraph> patch, std::optional<std::string> graph_text);
  // The steps of a refresh, each after the answer before it; `generation`
  // names the refresh and `note` the test note it renders.
  void refresh_compiled(std::uint64_t generation, const core::InstrumentDraft& snapshot,
                        const core::TestNoteRender& note, CompilerPort::CompileAnswer answer,
                        std::function<void()> done);
  void refresh_render(std::uint64_t generation, const core::TestNoteRender& note, std::function<void()> done);
  void refresh_rendered(std::uint64_t generation, core::TestNoteRender note, const std::string& path,
                        CompilerPort::RenderAnswer answer, std::function<void()> done);
  void refresh_failed(std::uint64_t generation, const std::string& description, const std::function<void()>& done);
  bool stale(std::uint64_t generation) const { return generation != generation_; }
  // The active draft in a probe without notes, as the engine plays it live.
  std::string live_source() const;
  void live_compile(std::string source, std::function<void(bool)> done);
  void play_scale_step(std::uint64_t key, std::int64_t base, std::size_t step);
  void remove_scratch();

  DocumentModel& document_;
  const core::LabRegistry& registry_;
  SettingsStore& settings_;
  Scheduler& scheduler_;
  Executor& executor_;
  WindowServices& window_;
  AudioDecoder decode_;

  std::vector<core::InstrumentDraft> drafts_;
  int active_ = 0;
  std::int64_t analysis_pitch_;
  double velocity_;
  std::vector<tonvel_bridge::TonvelDiagnostic> diagnostics_;
  bool compiles_ = false;
  std::optional<core::PatchGraph> patch_;
  std::optional<std::string> patch_graph_text_;
  std::optional<core::LabAnalysis> analysis_;
  // The refreshes begun and not yet ended.
  int refreshes_ = 0;
  std::optional<std::string> message_;

  std::unique_ptr<CompilerPort> compiler_;
  // The live session belongs to the document, so that a load that lands
  // after the lab has gone still reaches it.
  QPointer<LiveSession> live_;
  TimerHandle refresh_timer_;
  // Bumped by every change and every refresh's start: a refresh whose
  // generation moved on drops what it brings.
  std::uint64_t generation_ = 0;
  // The draft last loaded live.
  std::optional<std::string> live_source_;
  std::map<std::int64_t, std::uint64_t> sounding_;
  std::unique_ptr<ScratchFolder> scratch_;
  // The scales under way by a key of their own; each ends with the lab.
  std::map<std::uint64_t, ScaleRun> scales_;
  std::uint64_t next_scale_ = 0;
  // The analyses coming back from the executor.
  Inbox inbox_;
  // Open instrument files, each compiled on a session of its own.
  std::vector<std::unique_ptr<CompilerPort>> file_sessions_;
};

}  // namespace tonvel_ui::models
