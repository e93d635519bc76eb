#pragma once
// The model of one document window, as the thin owner of its parts. A view
// takes the part it uses (and includes only that part's header):
//   project()        the project, its revision and the document's content box
//   sources()        the sources: editing with undo, new and removed sources,
//                    instruments, revealing a range, jumping to a definition
//   compile_cycle()  compiles after each pause and what they bring: the
//                    diagnostics, the statistics, the timeline, the run state
//   transport()      playback in the shared engine, the meters, the ticker
//   studio_edits()   mixer settings, note edits, loop, metronome, tracks,
//                    auditions
//   preview_export() the quiet preview after each compile, renders, exports
//   assistant_workspace() the document as the assistant's agent sees it
// Each part alone changes and announces its state; a part is built with
// the parts and services it calls (never this owner), and the others ask it
// through its narrow calls or follow its signals. The owner itself holds
// what belongs to the window: the workspace it shows, the audio service and
// the compiler session; it lends the window's undo manager to the project,
// and closes everything when the window goes. Main thread only.

#include <QObject>
#include <memory>
#include <string>

#include "tonvel_ui/core/space.hpp"
#include "tonvel_ui/models/audio_decoder.hpp"
#include "tonvel_ui/models/compiler_port.hpp"
#include "tonvel_ui/models/undo_manager.hpp"

namespace tonvel_ui::models {

class AudioPort;
class CompileCycle;
class DocumentProject;
class DocumentWorkspace;
class Executor;
class PreviewExport;
class Scheduler;
class SourceEdits;
class StudioEdits;
class TonvelDocument;
class Transport;
struct DocumentContent;

class DocumentModel final : public QObject {
  Q_OBJECT

 public:
  // What a window's model works with.
  struct Services {
    // The application's one audio service (it outlives every model).
    AudioPort& audio;
    // The clock of every debounce and of the ticker.
    Scheduler& scheduler;
    // Where detached work runs (the preview's decoding): the application's
    // pool, a queue run by hand in tests.
    Executor& executor;
    // The window's own compiler session (never none).
    std::unique_ptr<CompilerPort> compiler;
    // Decodes the preview's files on the executor; none uses the library's
    // decoder.
    AudioDecoder decode = nullptr;
  };

  // A model over a window's document (not owned; it outlives the model).
  DocumentModel(TonvelDocument& document, Services services, QObject* parent = nullptr);
  // A scratch model over one source text, with no document.
  DocumentModel(std::string source, Services services, QObject* parent = nullptr);
  // Never waits: answers still to come are dropped, work under way on the
  // session ends elsewhere.
  ~DocumentModel() override;

  DocumentProject& project() { return *project_; }
  const DocumentProject& project() const { return *project_; }
  SourceEdits& sources() { return *sources_; }
  const SourceEdits& sources() const { return *sources_; }
  CompileCycle& compile_cycle() { return *compile_cycle_; }
  const CompileCycle& compile_cycle() const { return *compile_cycle_; }
  Transport& transport() { return *transport_; }
  const Transport& transport() const { return *transport_; }
  StudioEdits& studio_edits() { return *studio_edits_; }
  const StudioEdits& studio_edits() const { return *studio_edits_; }
  PreviewExport& preview_export() { return *preview_export_; }
  const PreviewExport& preview_export() const { return *preview_export_; }
  DocumentWorkspace& assistant_workspace() { return *assistant_workspace_; }

  // The application's audio service, for the status bar and the settings.
  AudioPort& audio() const { return audio_; }
  Scheduler& scheduler() const { return scheduler_; }
  Executor& executor() const { return executor_; }
  CompilerPort& compiler() const { return *compiler_; }

  // The window's undo manager, lent to the project; while none, edits make
  // no undo steps.
  UndoManager* undo_manager() const;
  void set_undo_manager(UndoManager* manager);

  // The workspace the window shows.
  core::Space space() const { return space_; }
  void set_space(core::Space space);

  // The window goes: no compile or preview follows, a running preview or
  // render stops at its cancellation, the ticker stops, and the shared
  // engine is stopped and let go when this model holds it.
  void close();

 signals:
  void spaceChanged();

 private:
  DocumentModel(TonvelDocument* document, DocumentContent content, Services services, QObject* parent);

  AudioPort& audio_;
  Scheduler& scheduler_;
  Executor& executor_;
  core::Space space_ = core::Space::code;
  // Declared before the parts: it goes last, when nothing can answer them.
  std::unique_ptr<CompilerPort> compiler_;
  std::unique_ptr<DocumentProject> project_;
  std::unique_ptr<CompileCycle> compile_cycle_;
  std::unique_ptr<Transport> transport_;
  std::unique_ptr<StudioEdits> studio_edits_;
  std::unique_ptr<SourceEdits> sources_;
  std::unique_ptr<PreviewExport> preview_export_;
  // Over the project, the sources and the preview; goes before them.
  std::unique_ptr<DocumentWorkspace> assistant_workspace_;
};

}  // namespace tonvel_ui::models
