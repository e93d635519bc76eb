/*
 * Drives the instrument lab: a list of draft slots with one active, where each edit of the active
 * draft schedules a delayed refresh. A refresh compiles a one-note composition, reads back the
 * patch graph for patch drafts, renders the note into a scratch folder, then decodes and measures
 * it on the executor before publishing the analysis. A generation counter, raised by every edit
 * and every refresh, lets each asynchronous step drop its result once newer work has started,
 * while the busy count still ends for every refresh. Live audition compiles the draft on a
 * LiveSession owned by the document, loads it into the shared engine, and plays notes and scales
 * on kLiveTrack; restore_document undoes this when the lab is left.
 */
#include "tonvel_ui/models/instrument_lab/instrument_lab_model.hpp"

#include <QMetaObject>
#include <array>
#include <system_error>
#include <utility>

#include "assign.hpp"
#include "instrument_lab/live_session.hpp"
#include "tonvel_project/uuid.hpp"
#include "tonvel_ui/core/instrument_lab/composition_insertion.hpp"
#include "tonvel_ui/core/instrument_lab/engine_browser.hpp"
#include "tonvel_ui/core/instrument_lab/instrument_file.hpp"
#include "tonvel_ui/core/instrument_lab/instrument_lab_texts.hpp"
#include "tonvel_ui/core/instrument_lab/instrument_source.hpp"
#include "tonvel_ui/core/instrument_lab/lab_audition.hpp"
#include "tonvel_ui/core/instrument_lab/lab_scratch.hpp"
#include "tonvel_ui/core/instrument_lab/opened_draft.hpp"
#include "tonvel_ui/core/instrument_lab/theoretical_adsr.hpp"
#include "tonvel_ui/core/settings_table.hpp"
#include "tonvel_ui/models/compile_cycle.hpp"
#include "tonvel_ui/models/document_model.hpp"
#include "tonvel_ui/models/document_project.hpp"
#include "tonvel_ui/models/engine_port.hpp"
#include "tonvel_ui/models/executor.hpp"
#include "tonvel_ui/models/scratch_folder.hpp"
#include "tonvel_ui/models/settings_store.hpp"
#include "tonvel_ui/models/source_edits.hpp"
#include "tonvel_ui/models/transport.hpp"
#include "tonvel_ui/models/window_services.hpp"

namespace tonvel_ui::models {

namespace {

// The decoder used when the services bring none: it opens the rendered file through the bridge.
DecodeAnswer decode_lab_note(const std::string& path) { return tonvel_bridge::DecodedAudio::open(path); }

// What the executor hands back of a rendered test note.
struct MeasuredNote {
  // Measures are filled only when the audio decoded; otherwise they stay default-constructed.
  DecodeAnswer audio;
  core::TestNoteMeasures measures;
};

// A stored name unknown to the registry falls back to the default lab model, so the drafts always
// start on an engine the registry has.
std::string model_setting_of(const SettingsStore& settings, const core::LabRegistry& registry) {
  std::string name = settings.read(core::settings::kInstrumentLabModel).toStdString();
  return registry.engine(name) ? name : std::string(core::kDefaultLabModel);
}

}  // namespace

// Two compilers come from the window: one for refresh probes and one for the live session. The
// live session is parented to the document, not to this object, so it can outlive the lab until
// its loads answer.
InstrumentLabModel::InstrumentLabModel(Services services, QObject* parent)
    : QObject(parent),
      document_(services.document),
      registry_(services.registry),
      settings_(services.settings),
      scheduler_(services.scheduler),
      executor_(services.executor),
      window_(services.window),
      decode_(services.decode ? std::move(services.decode) : AudioDecoder(decode_lab_note)),
      analysis_pitch_(core::kDefaultAnalysisPitch),
      velocity_(core::kDefaultLabVelocity),
      compiler_(window_.new_compiler()),
      live_(new LiveSession(window_.new_compiler(), document_.audio().lender(), document_)),
      scratch_(std::make_unique<ScratchFolder>(window_.temporary_folder(), core::kScratchFolderPrefix)) {
  // Every visit starts from fresh drafts of the remembered engine, as
  // picking that engine would give them.
  const std::string model = model_setting_of(settings_, registry_);
  for (int slot = 0; slot < core::kDraftSlots; ++slot) drafts_.push_back(core::fresh_draft(slot, model));
}

// Order matters here. The refresh timer and the inbox are stopped first, so no pending refresh or
// decoded reply reaches a lab being destroyed. Each scale timer is reset before its note ends, so
// no further step fires. The live session is retired, not deleted, because the document owns it.
InstrumentLabModel::~InstrumentLabModel() {
  refresh_timer_.reset();
  inbox_.close();
  // A scale cut short still ends the note it holds.
  for (auto& [key, run] : scales_) {
    run.timer.reset();
    if (run.note != 0) document_.audio().engine().note_off(core::kLiveTrack, run.note);
  }
  if (live_) live_->retire();
  remove_scratch();
}

// Null when the active draft names a model the registry lacks; callers that need an engine check
// this first.
const core::LabEngine* InstrumentLabModel::engine() const { return registry_.engine(draft().model); }

// Empty when the draft's model has no engine.
std::string InstrumentLabModel::definition() const {
  const core::LabEngine* e = engine();
  return e ? core::InstrumentSource::definition(draft(), *e) : std::string();
}

std::optional<core::ADSRSpec> InstrumentLabModel::theoretical_adsr() const {
  return core::theoretical_adsr(draft(), engine(), patch_, registry_);
}

// Writes one slot without scheduling a refresh, and emits draftsChanged only on a real change.
// Callers keep slot inside the drafts list.
void InstrumentLabModel::set_drafts_entry(int slot, core::InstrumentDraft d) {
  auto& entry = drafts_[static_cast<std::size_t>(slot)];
  if (entry == d) return;
  entry = std::move(d);
  emit draftsChanged();
}

// Unlike set_drafts_entry, an edit of the active draft also starts the refresh cycle through
// changed().
void InstrumentLabModel::set_draft(core::InstrumentDraft d) {
  if (d == draft()) return;
  set_drafts_entry(active_, std::move(d));
  changed();
}

void InstrumentLabModel::set_analysis_pitch(std::int64_t pitch) {
  detail::assign(this, analysis_pitch_, pitch, &InstrumentLabModel::analysisPitchChanged);
}

void InstrumentLabModel::set_velocity(double velocity) {
  detail::assign(this, velocity_, velocity, &InstrumentLabModel::velocityChanged);
}

// refreshes_ counts refreshes in flight, and busyChanged fires only on the 0 to 1 step. For three
// overlapping refreshes it fires once when the first starts.
void InstrumentLabModel::refresh_started() {
  if (refreshes_++ == 0) emit busyChanged();
}

// ...and once when the count falls back to 0, that is, when the last of the overlapping refreshes
// ends.
void InstrumentLabModel::refresh_ended() {
  if (--refreshes_ == 0) emit busyChanged();
}

void InstrumentLabModel::set_message(std::optional<std::string> message) {
  detail::assign(this, message_, std::move(message), &InstrumentLabModel::messageChanged);
}

// Emits analysisChanged on every call, with no equality check.
void InstrumentLabModel::set_analysis(std::optional<core::LabAnalysis> analysis) {
  analysis_ = std::move(analysis);
  emit analysisChanged();
}

void InstrumentLabModel::set_compiles(bool ok) {
  detail::assign(this, compiles_, ok, &InstrumentLabModel::compilesChanged);
}

void InstrumentLabModel::set_patch(std::optional<core::PatchGraph> patch, std::optional<std::string> graph_text) {
  // A new text that reads back as the same graph (an edit the compiler
  // normalises away) still changes whether the diagram may be edited.
  if (patch_ == patch && patch_graph_text_ == graph_text) return;
  patch_ = std::move(patch);
  patch_graph_text_ = std::move(graph_text);
  emit patchChanged();
}

// Unknown models are ignored. The analysis pitch is first clamped into the new engine's range; for
// example, a pitch above its top note becomes that top note. The choice is stored in settings for
// the next visit, then a fresh draft for the model replaces the active one.
void InstrumentLabModel::select_model(const std::string& model) {
  const core::LabEngine* e = registry_.engine(model);
  if (!e) return;
  set_analysis_pitch(core::engine_range(*e).clamp(analysis_pitch_));
  settings_.write(core::settings::kInstrumentLabModel, QString::fromStdString(model));
  set_draft(core::fresh_draft(active_, model));
}

// The current slot and out-of-range slots are ignored. Notes held on the old draft are released
// first, because they were started with its program.
void InstrumentLabModel::switch_slot(int slot) {
  if (slot == active_ || slot < 0 || slot >= core::kDraftSlots) return;
  release_all();
  active_ = slot;
  emit activeChanged();
  changed();
}

// Relies on two slots: 1 - active_ maps 0 to 1 and 1 to 0. The copy keeps the other slot's name,
// and no refresh runs because the other slot is not the active one.
void InstrumentLabModel::copy_active_to_other() {
  const int other = 1 - active_;
  core::InstrumentDraft copy = draft();
  copy.name = drafts_[static_cast<std::size_t>(other)].name;
  set_drafts_entry(other, std::move(copy));
}

// An entry whose id is 0 is still waiting for ensure_live and has no engine note yet; clearing it
// makes note_on's pending answer find nothing. all_notes_off runs only while the live session
// holds the engine, so the window's own program is not silenced.
void InstrumentLabModel::release_all() {
  EngineHandle& engine = document_.audio().engine();
  for (const auto& [pitch, id] : sounding_) {
    if (id != 0) engine.note_off(core::kLiveTrack, id);
  }
  sounding_.clear();
  emit soundingChanged();
  if (took_engine()) engine.all_notes_off();
}

// Dropping the cached live source forces the next audition to compile and load again. Raising the
// generation makes any refresh in flight stale. The refresh then runs kLabRefreshDelaySec later
// through the new timer.
void InstrumentLabModel::changed() {
  live_source_.reset();
  ++generation_;
  refresh_timer_ = scheduler_.after(core::kLabRefreshDelaySec, [this] { refresh(); });
}

// ---- The refresh: compile, read back, render, analyse ----

void InstrumentLabModel::refresh(std::function<void()> done) {
  // A null done is replaced so that every path can call it.
  if (!done) done = [] {};
  const core::LabEngine* e = engine();
  if (!e) {
    done();
    return;
  }
  // Taken after the increment, so any later changed() or refresh() makes this refresh stale; each
  // later step checks stale(generation) before it touches state.
  const std::uint64_t generation = ++generation_;
  const core::InstrumentDraft snapshot = draft();
  core::TestNoteRender note;
  // The test note is clamped into the engine's range. The composition holds this single note,
  // starting at 0 and gated for kTestNoteGateSec.
  note.midi = core::engine_range(*e).clamp(analysis_pitch_);
  note.velocity = velocity_;
  const std::array<core::InstrumentSource::TestNote, 1> notes{
      core::InstrumentSource::TestNote{note.midi, 0.0, core::kTestNoteGateSec, note.velocity}};
  std::string source = core::InstrumentSource::composition(snapshot, *e, notes);
  // Every way a refresh ends runs `done` once: the lab is busy until the
  // last refresh in flight has ended, a stale one included.
  refresh_started();
  done = [this, done = std::move(done)] {
    refresh_ended();
    done();
  };
  // The snapshot and the note travel with the callback, so edits made meanwhile do not change what
  // this refresh compiles or analyses.
  compiler_->compile(std::string(core::kRefreshModuleName), std::move(source), {},
                     [this, generation, snapshot, note, done](CompilerPort::CompileAnswer answer) mutable {
                       refresh_compiled(generation, snapshot, note, std::move(answer), std::move(done));
                     });
}

// State changes only while the refresh is current, but done always runs so that the busy count
// drops.
void InstrumentLabModel::refresh_failed(std::uint64_t generation, const std::string& description,
                                        const std::function<void()>& done) {
  if (!stale(generation)) {
    set_compiles(false);
    set_analysis(std::nullopt);
    set_message(description);
  }
  done();
}

void InstrumentLabModel::refresh_compiled(std::uint64_t generation, const core::InstrumentDraft& snapshot,
                                          const core::TestNoteRender& note, CompilerPort::CompileAnswer answer,
                                          std::function<void()> done) {
  // An error answer goes to refresh_failed before the staleness check here, since refresh_failed
  // makes that check itself.
  if (!answer) return refresh_failed(generation, answer.error().description(), done);
  if (stale(generation)) return done();
  // Diagnostics are published even when the compile did not succeed, so the errors can be shown.
  detail::assign(this, diagnostics_, std::move(answer->diagnostics), &InstrumentLabModel::diagnosticsChanged);
  set_compiles(answer->ok);
  if (!answer->ok) {
    set_analysis(std::nullopt);
    return done();
  }
  // A draft that is not a patch clears any patch graph and goes straight to rendering. A patch
  // draft first exports the compiled program as JSON.
  if (snapshot.model != core::kPatchModel) {
    set_patch(std::nullopt, std::nullopt);
    return refresh_render(generation, note, std::move(done));
  }
  // The text the graph is read from is the one the probe compiled: the
  // default graph for a draft without text of its own.
  std::string graph(core::InstrumentSource::graph_text(snapshot));
  compiler_->export_json("program", [this, generation, graph = std::move(graph), note,
                                     done = std::move(done)](std::string json) mutable {
    if (stale(generation)) return done();
    // JSON that does not parse leaves no patch, but the graph text is still recorded.
    set_patch(core::PatchGraph::parse(json), std::move(graph));
    refresh_render(generation, note, std::move(done));
  });
}

void InstrumentLabModel::refresh_render(std::uint64_t generation, const core::TestNoteRender& note,
                                        std::function<void()> done) {
  if (!scratch_->make()) {
    // No private folder to render into: nothing is written elsewhere, and
    // the note counts as not rendered.
    set_analysis(std::nullopt);
    set_message(std::string(core::lab_text::kNotRendered));
    return done();
  }
  // The output path is copied out before the options are moved into the call, because decoding
  // needs it after the render answers.
  tonvel_bridge::RenderOptions options = core::test_note_render_options(scratch_->path());
  std::string path = options.path;
  // Render progress is ignored.
  compiler_->render(std::move(options), nullptr, [](double) {},
                    [this, generation, note, path = std::move(path),
                     done = std::move(done)](CompilerPort::RenderAnswer answer) mutable {
                      refresh_rendered(generation, note, path, std::move(answer), std::move(done));
                    });
}

void InstrumentLabModel::refresh_rendered(std::uint64_t generation, core::TestNoteRender note,
                                          const std::string& path, CompilerPort::RenderAnswer answer,
                                          std::function<void()> done) {
  if (!answer) return refresh_failed(generation, answer.error().description(), done);
  if (stale(generation)) return done();
  // A render that ran but reported failure leaves compiles_ as it was and only clears the
  // analysis.
  if (!answer->ok) {
    set_analysis(std::nullopt);
    set_message(std::string(core::lab_text::kNotRendered));
    return done();
  }
  // The render timing goes into this copy of the note, which reaches lab_analysis together with
  // the measures.
  note.render_seconds = answer->seconds;
  note.realtime_factor = answer->realtime_factor;
  // The delivery goes through the inbox, so a decode that finishes after the destructor has closed
  // the inbox is dropped and never uses this object.
  auto deliver = inbox_.reply<std::shared_ptr<MeasuredNote>>(
      [this, generation, note, done = std::move(done)](std::shared_ptr<MeasuredNote> measured) {
        if (stale(generation)) return done();
        // Audio that fails to decode marks the draft as not compiling and shows the decoder's
        // error.
        if (!measured->audio) {
          set_compiles(false);
          set_analysis(std::nullopt);
          set_message(measured->audio.error().description());
        } else {
          set_analysis(core::lab_analysis(std::move(*measured->audio), std::move(measured->measures), note));
          set_message(std::nullopt);
        }
        done();
      });
  // Decoding and measuring run as an executor task. decode_ and path are copied into the task,
  // which reads no member of the lab.
  executor_.post([decode = decode_, path, deliver = std::move(deliver)] {
    auto measured = std::make_shared<MeasuredNote>();
    measured->audio = decode(path);
    // Measures use the same gate length the test note was rendered with.
    if (measured->audio) measured->measures = core::measure_test_note(**measured->audio, core::kTestNoteGateSec);
    deliver(std::move(measured));
  });
}

// ---- Instrument files and the document's sources ----

void InstrumentLabModel::save_to(const std::filesystem::path& path) {
  // The message is either the saved file's name or the writer's error text.
  auto written = core::write_instrument_file(path, definition());
  set_message(written ? core::lab_text::saved(path.filename().string()) : written.error());
}

// Returns false, leaving the message as it is, when the sources give back no path; the file name
// is the sanitized draft name.
bool InstrumentLabModel::save_into_project() {
  const std::string name = core::InstrumentSource::sanitized_name(draft().name);
  auto path = document_.sources().save_instrument(name, core::instrument_file_text(definition()));
  if (!path) return false;
  set_message(core::lab_text::saved_in_project(*path));
  return true;
}

// Does nothing without an engine. A main source with no text counts as empty. An error from
// insert_definition is shown and the source is left untouched; otherwise the whole main text is
// replaced as one edit named Insert Instrument.
void InstrumentLabModel::insert_into_composition() {
  if (!engine()) return;
  const std::string name = core::InstrumentSource::sanitized_name(draft().name);
  const DocumentProject& project = document_.project();
  const std::string main = project.main_path();
  auto inserted = core::insert_definition(project.text(main).value_or(std::string()), name, definition());
  if (!inserted) return set_message(inserted.error());
  document_.sources().replace_text(*inserted, main, tr("Insert Instrument"));
  // A lone file is named as the user opened it; the stored key stays.
  set_message(core::lab_text::inserted(name, project.shown_source_names().shown_name(main)));
}

// Reads the file, finds the defined name, compiles a probe on a new session, exports its program
// and builds a draft from it, which replaces the active draft and so schedules a refresh. Each
// path runs done exactly once.
void InstrumentLabModel::open(const std::filesystem::path& path, std::function<void()> done) {
  if (!done) done = [] {};
  auto text = core::read_instrument_file(path);
  if (!text) {
    set_message(text.error());
    return done();
  }
  auto name = core::defined_instrument_name(*text);
  if (!name) {
    set_message(std::string(core::lab_text::kNoDefinition));
    return done();
  }
  // Each open gets its own session, kept in file_sessions_, so that several opens can run at once
  // without sharing a compiler.
  file_sessions_.push_back(window_.new_compiler());
  CompilerPort* session = file_sessions_.back().get();
  // The session goes once it has answered, outside its own answer.
  auto finish = [this, session, done = std::move(done)](std::optional<std::string> message) {
    if (message) set_message(std::move(message));
    QMetaObject::invokeMethod(
        this,
        [this, session] {
          // Matches by pointer, so erasing a session that is already gone does nothing.
          std::erase_if(file_sessions_, [session](const auto& owned) { return owned.get() == session; });
        },
        Qt::QueuedConnection);
    done();
  };
  CompilerPort::Options options;
  options.composition = std::string(core::kOpenProbeComposition);
  session->compile(
      std::string(core::kFileModuleName), core::open_probe_source(*text, *name), std::move(options),
      [this, session, name = *name, file = path.filename().string(),
       finish = std::move(finish)](CompilerPort::CompileAnswer answer) mutable {
        if (!answer) return finish(answer.error().description());
        if (!answer->ok) {
          const auto& diagnostics = answer->diagnostics;
          // Only the first diagnostic is shown; with none, a generic text is shown.
          return finish(diagnostics.empty()
                            ? std::string(core::lab_text::kDefinitionDoesNotCompile)
                            : core::lab_text::diagnostic_line(diagnostics.front().code, diagnostics.front().message));
        }
        session->export_json("program", [this, name = std::move(name), file = std::move(file),
                                         finish = std::move(finish)](std::string json) mutable {
          auto opened = core::draft_from_program(json, std::move(name), registry_);
          // An error from building the draft becomes the message, and the active draft stays
          // unchanged.
          if (!opened) return finish(opened.error());
          set_draft(std::move(*opened));
          finish(core::lab_text::opened(file));
        });
      });
}

// ---- Live audition on the shared engine ----

std::string InstrumentLabModel::live_source() const {
  // Dereferences engine() without a check, so callers first make sure an engine exists, as
  // ensure_live does.
  return core::InstrumentSource::composition(draft(), *engine(), {});
}

// Refuses with done(false) when there is no engine or the last refresh did not compile. Calls
// done(true) at once when the same source is already loaded and the session holds the engine.
// Otherwise playback stops and the source is compiled and loaded again.
void InstrumentLabModel::ensure_live(std::function<void(bool)> done) {
  if (!engine() || !compiles_) {
    set_message(std::string(core::lab_text::kDoesNotCompile));
    return done(false);
  }
  std::string source = live_source();
  Transport& transport = document_.transport();
  if (live_source_ == source && took_engine()) return done(true);
  if (transport.is_playing()) transport.stop();
  // The lab borrows the engine from its own window: when another window
  // holds it, this window's program is loaded first.
  if (document_.audio().lender().lent_outside(document_)) {
    // The window's compile cycle reloads its own program first. Only when that succeeds and the
    // transport owns the engine again does the lab compile its live source. If the lab is gone by
    // the time the answer arrives, done is dropped.
    document_.compile_cycle().compile(
        true, [lab = QPointer<InstrumentLabModel>(this), source = std::move(source), done](bool ok) mutable {
          if (!lab) return;
          if (!ok || !lab->document_.transport().owns_engine()) {
            lab->set_message(std::string(core::lab_text::kEngineTaken));
            return done(false);
          }
          lab->live_compile(std::move(source), std::move(done));
        });
    return;
  }
  live_compile(std::move(source), std::move(done));
}

void InstrumentLabModel::live_compile(std::string source, std::function<void(bool)> done) {
  // Without a live session, done(false) is called at once.
  if (!live_) return done(false);
  live_->compile(source, [lab = QPointer<InstrumentLabModel>(this), source,
                          done](CompilerPort::CompileAnswer answer) mutable {
    if (!lab) return;
    if (!answer) {
      lab->set_message(answer.error().description());
      return done(false);
    }
    // A compile that is not ok gives done(false) without setting a message.
    if (!answer->ok || !lab->live_) return done(false);
    // The live session borrows the engine when the load lands, even when
    // the lab has gone by then.
    auto loaded_live = [lab, source = std::move(source), done = std::move(done)](CompilerPort::LoadAnswer loaded) mutable {
      if (!lab) return;
      if (!loaded || !loaded->ok) {
        // A failed load that carries no error text sets an empty message.
        lab->set_message(loaded ? loaded->error.value_or(std::string()) : loaded.error().description());
        return done(false);
      }
      AudioPort& audio = lab->document_.audio();
      // Output is started only when the device is enabled and not already running.
      if (audio.device_enabled() && !audio.output_running()) audio.ensure_running();
      // Caching the source lets the next ensure_live for the same draft skip compiling and
      // loading.
      lab->live_source_ = std::move(source);
      done(true);
    };
    lab->live_->load(lab->document_.audio().engine_handle(), std::move(loaded_live));
  });
}

// The pitch is marked with id 0 at once, so a repeated press is ignored while ensure_live is
// pending. When it answers, the note plays only if the pitch is still held and not yet played; a
// release in the meantime will have erased it.
void InstrumentLabModel::note_on(std::int64_t pitch) {
  if (sounding_.contains(pitch)) return;
  sounding_[pitch] = 0;
  emit soundingChanged();
  ensure_live([lab = QPointer<InstrumentLabModel>(this), pitch](bool ok) {
    if (!lab) return;
    auto it = lab->sounding_.find(pitch);
    if (it == lab->sounding_.end() || it->second != 0) return;
    if (!ok) {
      lab->sounding_.erase(it);
      emit lab->soundingChanged();
      return;
    }
    // The returned id is stored so that note_off ends exactly this note.
    it->second = lab->document_.audio().engine().note_on(core::kLiveTrack, static_cast<float>(pitch),
                                                          static_cast<float>(lab->velocity_));
  });
}

// Also erases a pitch that is still pending (id 0), so its pending note_on finds it gone and plays
// nothing.
void InstrumentLabModel::note_off(std::int64_t pitch) {
  auto it = sounding_.find(pitch);
  if (it == sounding_.end()) return;
  const std::uint64_t id = it->second;
  sounding_.erase(it);
  emit soundingChanged();
  if (id != 0) document_.audio().engine().note_off(core::kLiveTrack, id);
}

// Each scale gets a key of its own in scales_, so scales can overlap; next_scale_ only grows, so
// keys are not reused while the lab lives.
void InstrumentLabModel::play_scale() {
  ensure_live([lab = QPointer<InstrumentLabModel>(this)](bool ok) {
    if (!lab || !ok) return;
    const core::LabEngine* e = lab->engine();
    if (!e) return;
    const std::uint64_t key = lab->next_scale_++;
    // operator[] creates the empty run that play_scale_step then looks up with at().
    lab->scales_[key];
    lab->play_scale_step(key, core::scale_base(core::engine_range(*e), lab->analysis_pitch_), 0);
  });
}

// Plays step `step` of kScaleSteps above base and holds it for kScaleNoteSec. It then ends the
// note and waits kScaleGapSec before the next step. When step + 1 equals the table size, the run
// is erased instead. The timers capture only the key, so the run is looked up again each time one
// fires.
void InstrumentLabModel::play_scale_step(std::uint64_t key, std::int64_t base, std::size_t step) {
  ScaleRun& run = scales_.at(key);
  EngineHandle& engine = document_.audio().engine();
  run.note = engine.note_on(core::kLiveTrack, static_cast<float>(base + core::kScaleSteps[step]),
                            static_cast<float>(velocity_));
  // Assigning to run.timer keeps the timer alive; the destructor resets these timers before it
  // ends the notes they hold.
  run.timer = scheduler_.after(core::kScaleNoteSec, [this, key, base, step] {
    ScaleRun& held = scales_.at(key);
    // The engine is read anew: the host may have replaced it meanwhile.
    if (held.note != 0) document_.audio().engine().note_off(core::kLiveTrack, held.note);
    held.note = 0;
    if (step + 1 == core::kScaleSteps.size()) {
      scales_.erase(key);
      return;
    }
    // The gap timer replaces the note timer in the same run, which still holds note 0 until the
    // next step starts.
    held.timer = scheduler_.after(core::kScaleGapSec, [this, key, base, step] { play_scale_step(key, base, step + 1); });
  });
}

// Releasing before give_back matters: took_engine is still true then, so all_notes_off reaches the
// borrowed engine. Dropping the cached source makes a later audition compile and load again.
void InstrumentLabModel::restore_document() {
  refresh_timer_.reset();
  release_all();
  // The window's transport gets the engine back and loads its program.
  if (live_) live_->give_back();
  live_source_.reset();
  remove_scratch();
}

// True only while the live session exists and the lender reports it as the holder.
bool InstrumentLabModel::took_engine() const { return live_ && live_->holds_engine(); }

void InstrumentLabModel::remove_scratch() { scratch_->remove(); }

// Nullopt while the scratch folder is not made.
std::optional<std::filesystem::path> InstrumentLabModel::scratch() const {
  if (!scratch_->made()) return std::nullopt;
  return scratch_->path();
}

}  // namespace tonvel_ui::models
