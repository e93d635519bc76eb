#pragma once
// The model of one document window. It owns the window's project (the only
// writer while the window is open: every change counts in `revision` and is
// copied into the document's content box), its compiler session and what
// follows from compiling: diagnostics, statistics, the timeline, playback in
// the shared engine, studio edits and renders. Main thread only; every
// observed property signals only when its value changes.
//
// Asynchronous operations answer through a callback run on the main thread.

#include <QObject>
#include <QPointer>
#include <QString>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <unordered_map>
#include <vector>

#include "tonvel_bridge/compile_result.hpp"
#include "tonvel_bridge/compiler_session.hpp"
#include "tonvel_bridge/decoded_audio.hpp"
#include "tonvel_bridge/serial_worker.hpp"
#include "tonvel_bridge/timeline.hpp"
#include "tonvel_design/core/meter_level.hpp"
#include "tonvel_project/uuid.hpp"
#include "tonvel_ui/models/engine_port.hpp"
#include "tonvel_ui/models/run_state.hpp"
#include "tonvel_ui/models/scheduler.hpp"
#include "tonvel_ui/models/shared_bundle.hpp"
#include "tonvel_ui/models/undo_manager.hpp"

namespace tonvel_ui::models {

class TonvelDocument;

struct RevealRequest {
  std::string path;
  std::int64_t utf8_start = 0;
  std::int64_t utf8_end = 0;
  // New for every request, so that the same range asked twice still counts.
  tonvel_project::Uuid token;

  bool operator==(const RevealRequest&) const = default;
};

class DocumentModel final : public QObject {
  Q_OBJECT

 public:
  // The debounces of the compile cycle and the preview, in seconds.
  static constexpr double kTypingDelay = 0.28;
  static constexpr double kStudioDelay = 0.01;
  static constexpr double kPreviewDelay = 0.45;
  // Compositions this long or longer (seconds) get no background preview.
  static constexpr double kPreviewLimit = 1200;
  // The playback ticker's period, and how many ticks apart statistics are read.
  static constexpr double kTickInterval = 1.0 / 30.0;
  static constexpr int kStatsPeriod = 10;
  // Play restarts from the top when this far past the end (loop off).
  static constexpr double kEndMargin = 0.01;
  // The metronome's gain and count-in sent with every load.
  static constexpr float kMetronomeGainDb = -12.0f;
  // Track heights the studio stores, in points.
  static constexpr double kMinTrackHeight = 36;
  static constexpr double kMaxTrackHeight = 400;

  // A model over a window's document (not owned; it outlives the model).
  DocumentModel(TonvelDocument& document, AudioPort& audio, Scheduler& scheduler, QObject* parent = nullptr);
  // A scratch model over one source text, with no document.
  DocumentModel(std::string source, AudioPort& audio, Scheduler& scheduler, QObject* parent = nullptr);
  ~DocumentModel() override;

  // Decoded stems of a preview by track or bus name.
  using Stems = std::map<std::string, std::shared_ptr<tonvel_bridge::DecodedAudio>>;

  // ---- State -------------------------------------------------------------
  const SharedBundle& bundle() const { return bundle_; }
  bool is_project() const { return is_project_; }
  const std::optional<std::filesystem::path>& file_url() const { return file_url_; }
  const std::string& selected_source() const { return selected_source_; }
  std::int64_t revision() const { return revision_; }
  const std::vector<tonvel_bridge::TonvelDiagnostic>& diagnostics() const { return diagnostics_; }
  const tonvel_bridge::CompileStats& stats() const { return stats_; }
  const std::optional<tonvel_bridge::Timeline>& timeline() const { return timeline_; }
  const std::vector<tonvel_bridge::OverrideConflict>& conflicts() const { return conflicts_; }
  std::int64_t compiled_revision() const { return compiled_revision_; }
  bool last_compile_succeeded() const { return last_compile_succeeded_; }
  const RunState& run_state() const { return run_state_; }
  const std::optional<std::string>& last_error() const { return last_error_; }
  bool live_reload() const { return live_reload_; }
  double position() const { return position_; }
  bool is_playing() const { return is_playing_; }
  const std::unordered_map<StripID, tonvel_design::core::MeterLevel>& meters() const { return meters_; }
  const EngineStatistics& engine_stats() const { return engine_stats_; }
  std::int64_t loaded_revision() const { return loaded_revision_; }
  const std::optional<RevealRequest>& reveal_request() const { return reveal_request_; }
  const std::optional<std::int64_t>& selected_track() const { return selected_track_; }
  const tonvel_project::Uuid& external_edit_token() const { return external_edit_token_; }
  const tonvel_project::Uuid& scratch_id() const { return scratch_id_; }
  std::int64_t cursor_offset() const { return cursor_offset_; }
  // The last complete preview (none before the first), its stems, and the
  // compiled revision both belong to (-1 before the first).
  const std::shared_ptr<tonvel_bridge::DecodedAudio>& preview() const { return preview_; }
  const Stems& stems() const { return stems_; }
  std::int64_t preview_revision() const { return preview_revision_; }
  // Whether there are changes since the last save (or since opening).
  bool is_modified() const { return revision_ != saved_revision_; }
  tonvel_bridge::CompilerSession& compiler() { return *compiler_; }

  // ---- Derived -----------------------------------------------------------
  const std::string& main_path() const { return bundle_.manifest.main; }
  // The main source first, then the others in Unicode string order.
  std::vector<std::string> source_paths() const;
  std::optional<std::string> text(const std::string& path) const;
  std::map<std::string, std::string> project_instruments() const;
  const tonvel_project::StudioState& studio() const { return bundle_.studio; }
  std::string title() const;
  bool is_stale() const { return compiled_revision_ != revision_; }
  // The module name the main source is compiled under.
  std::string compile_name() const;

  // ---- Written by callers ------------------------------------------------
  void set_file_url(std::optional<std::filesystem::path> url);
  void set_undo_manager(UndoManager* manager) { undo_manager_ = manager; }
  void set_selected_source(std::string path);
  void set_live_reload(bool on);
  void set_cursor_offset(std::int64_t offset) { cursor_offset_ = offset; }
  void set_selected_track(std::optional<std::int64_t> track);
  // The window saved: the current revision is the saved one.
  void mark_saved();

  // ---- Sources (editing with undo) ----------------------------------------
  void set_text(const std::string& text, const std::string& path);
  void replace_text(const std::string& text, const std::string& path, const QString& action_name);
  void apply(const tonvel_bridge::DiagnosticFix& fix, const std::string& path);
  // The selected source in the formatter's canonical form, as one undo step
  // named "Format"; text that does not parse, or a formatter failure, leaves
  // it as it is.
  void format_selected_source();
  std::optional<std::string> add_source(std::string_view name);
  void remove_source(const std::string& path);
  std::optional<std::string> save_instrument(std::string_view name, const std::string& source);
  void reveal(const std::string& file, std::int64_t utf8_start, std::int64_t utf8_end);
  void reveal(const tonvel_bridge::TonvelDiagnostic& diagnostic);
  void jump_to_definition(std::function<void()> done = {});

  // ---- Compile cycle -----------------------------------------------------
  // Compiles now; `done` gets whether a result was stored and succeeded
  // (and the load asked for did not fail).
  void compile(bool load, std::function<void(bool)> done = {});

  // ---- Playback ----------------------------------------------------------
  void play(std::function<void()> done = {});
  void pause();
  void stop();
  void toggle_play(std::function<void()> done = {});
  void seek(double seconds);
  void return_to_start() { seek(0); }
  void engine_was_borrowed();
  void lost_engine();
  void engine_was_replaced(std::function<void()> done = {});

  // ---- Studio edits ------------------------------------------------------
  void set_gain(StripID strip, double db);
  void set_pan(StripID strip, double pan);
  void set_mute(StripID strip, bool mute);
  void set_solo(StripID strip, bool solo);
  void reset_strip(StripID strip);
  bool has_override(StripID strip) const;
  void set_note_override(const tonvel_project::NoteOverride& edit);
  void add_note(const tonvel_project::AddedNote& note);
  using NoteTransform = std::function<std::optional<tonvel_project::NoteOverride>(
      const tonvel_bridge::TimelineNote&, const std::optional<tonvel_project::NoteOverride>&)>;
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

  // ---- Render, export, close ----------------------------------------------
  using RenderAnswer = std::expected<tonvel_bridge::RenderResult, tonvel_bridge::TonvelError>;
  using ExportAnswer = std::expected<tonvel_bridge::ExportResult, tonvel_bridge::TonvelError>;
  void render(tonvel_bridge::RenderOptions options, std::shared_ptr<tonvel_bridge::RenderCancellation> cancellation,
              std::function<void(RenderAnswer)> done);
  void export_file(std::string format, std::filesystem::path destination, std::function<void(ExportAnswer)> done);
  void close();

  // Whether a compile is scheduled and not yet started.
  bool compile_pending() const { return compile_timer_ != nullptr; }
  bool ticker_running() const { return ticker_ != nullptr; }
  // Whether a preview waits for its delay to pass.
  bool preview_pending() const { return preview_timer_ != nullptr; }

 signals:
  void bundleChanged();
  void fileUrlChanged();
  void selectedSourceChanged();
  void revisionChanged();
  void diagnosticsChanged();
  void statsChanged();
  void timelineChanged();
  void conflictsChanged();
  void compiledRevisionChanged();
  void lastCompileSucceededChanged();
  void runStateChanged();
  void lastErrorChanged();
  void liveReloadChanged();
  void positionChanged();
  void isPlayingChanged();
  void metersChanged();
  void engineStatsChanged();
  void loadedRevisionChanged();
  void revealRequestChanged();
  void selectedTrackChanged();
  void externalEditTokenChanged();
  void modifiedChanged();
  void previewChanged();
  void stemsChanged();
  void previewRevisionChanged();

 private:
  DocumentModel(TonvelDocument* document, DocumentContent content, AudioPort& audio, Scheduler& scheduler,
                QObject* parent);

  // Assigns and signals only on a change.
  template <typename T>
  void assign(T& field, T value, void (DocumentModel::*signal)());

  void content_changed();
  void set_source_text(const std::string& path, std::string text);
  void renew_external_edit_token();
  void register_undo(std::function<void()> handler, const QString& name, bool named);

  // Compile cycle.
  void schedule_compile(double delay);
  void store_result(std::int64_t rev, bool load, const tonvel_bridge::CompileResult& result,
                    std::function<void(bool)> done);
  void thrown_compile(std::int64_t rev, const std::string& message, std::function<void(bool)> done);
  void settle_after_compile(bool ok);
  // After a dropped result: make sure a compile follows, so the run state
  // never stays "compiling".
  void ensure_followup_compile();

  // Playback.
  bool owns_engine() const;
  void load_into_engine(std::int64_t rev, std::function<void(std::optional<std::string>)> done);
  void apply_loop();
  void start_output();
  void start_ticker();
  void stop_ticker() { ticker_.reset(); }
  void tick();
  void leave_playing();

  // Studio.
  void mutate_studio(const QString& action_name, const std::function<void(tonvel_project::StudioState&)>& mutation);
  void restore_studio(const tonvel_project::StudioState& saved, const QString& action_name);
  std::optional<std::string> strip_name(StripID strip) const;
  void upsert_strip(const std::string& name, const std::function<void(tonvel_project::StripOverride&)>& mutation,
                    const QString& action_name);
  template <typename Apply>
  void mixer_edit(StripID strip, const QString& action_name, Apply apply);

  // Preview.
  void schedule_preview();
  void cancel_preview();
  void render_preview(std::int64_t rev, const std::filesystem::path& folder,
                      std::shared_ptr<tonvel_bridge::RenderCancellation> cancel);
  // The project's caches folder (the scratch id stands in for a lone file).
  std::filesystem::path cache_directory() const;

  TonvelDocument* document_;
  SharedBundle bundle_;
  const bool is_project_;
  AudioPort& audio_;
  Scheduler& scheduler_;
  std::unique_ptr<tonvel_bridge::CompilerSession> compiler_;

  std::optional<std::filesystem::path> file_url_;
  std::string selected_source_;
  std::int64_t revision_ = 0;
  std::int64_t saved_revision_ = 0;
  std::vector<tonvel_bridge::TonvelDiagnostic> diagnostics_;
  tonvel_bridge::CompileStats stats_;
  std::optional<tonvel_bridge::Timeline> timeline_;
  std::vector<tonvel_bridge::OverrideConflict> conflicts_;
  std::int64_t compiled_revision_ = -1;
  bool last_compile_succeeded_ = false;
  RunState run_state_;
  std::optional<std::string> last_error_;
  bool live_reload_ = true;
  double position_ = 0;
  bool is_playing_ = false;
  std::unordered_map<StripID, tonvel_design::core::MeterLevel> meters_;
  EngineStatistics engine_stats_;
  std::int64_t loaded_revision_ = -1;
  std::optional<RevealRequest> reveal_request_;
  std::int64_t cursor_offset_ = 0;
  std::optional<std::int64_t> selected_track_;
  tonvel_project::Uuid external_edit_token_;
  tonvel_project::Uuid scratch_id_;
  QPointer<UndoManager> undo_manager_;

  TimerHandle compile_timer_;
  TimerHandle preview_timer_;
  std::shared_ptr<tonvel_bridge::RenderCancellation> preview_cancel_;
  std::shared_ptr<tonvel_bridge::DecodedAudio> preview_;
  Stems stems_;
  std::int64_t preview_revision_ = -1;
  TimerHandle ticker_;
  double last_tick_ = 0;
  int stats_countdown_ = 0;
  bool root_changed_ = true;
  // Bumped by every stop() and pause(): a play() that waited for a compile
  // or a load ends when it moved meanwhile.
  std::uint64_t transport_generation_ = 0;

  // Takes the session's futures in order and posts their answers here.
  // Declared last: joined first, before anything it posts to goes away.
  tonvel_bridge::SerialWorker waiter_;
};

}  // namespace tonvel_ui::models
