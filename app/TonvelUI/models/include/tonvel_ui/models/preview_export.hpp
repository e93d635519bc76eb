#pragma once
// The files a window's compiled composition becomes: the quiet preview after
// each compile (the whole piece rendered once into the project's caches, a
// mix and one stem per track and bus, decoded off the main thread for the
// wave lab, the master waveform and the assistant), renders to a file the
// user chose, and exports as MusicXML or MIDI. A preview follows every
// compile the cycle announces.

#include <QObject>
#include <cstdint>
#include <expected>
#include <filesystem>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "tonvel_bridge/decoded_audio.hpp"
#include "tonvel_bridge/render_export.hpp"
#include "tonvel_ui/models/audio_decoder.hpp"
#include "tonvel_ui/models/inbox.hpp"
#include "tonvel_ui/models/scheduler.hpp"

namespace tonvel_ui::models {

class CompileCycle;
class CompilerPort;
class DocumentModel;
class DocumentProject;
class Executor;

class PreviewExport final : public QObject {
  Q_OBJECT

 public:
  // The wait after a compile before its preview renders, in seconds.
  static constexpr double kPreviewDelay = 0.45;
  // Compositions this long or longer (seconds) get no preview.
  static constexpr double kPreviewLimit = 1200;

  // Decoded stems of a preview by track or bus name.
  using Stems = std::map<std::string, std::shared_ptr<tonvel_bridge::DecodedAudio>>;
  using RenderAnswer = std::expected<tonvel_bridge::RenderResult, tonvel_bridge::TonvelError>;
  using ExportAnswer = std::expected<tonvel_bridge::ExportResult, tonvel_bridge::TonvelError>;

  // The last complete preview (none before the first), its stems, and the
  // compiled revision both belong to (-1 before the first).
  const std::shared_ptr<tonvel_bridge::DecodedAudio>& preview() const { return preview_; }
  const Stems& stems() const { return stems_; }
  std::int64_t preview_revision() const { return preview_revision_; }
  // Whether a preview waits for its delay to pass.
  bool preview_pending() const { return preview_timer_ != nullptr; }

  // Renders to the options' file, compiling first when the timeline lags;
  // the run state shows the progress. A cancelled render is a success that
  // says so.
  void render(tonvel_bridge::RenderOptions options, std::shared_ptr<tonvel_bridge::RenderCancellation> cancellation,
              std::function<void(RenderAnswer)> done);
  // Exports "musicxml" or "midi" to `destination`, replacing a file there.
  void export_file(std::string format, std::filesystem::path destination, std::function<void(ExportAnswer)> done);

 signals:
  void previewChanged();
  void stemsChanged();
  void previewRevisionChanged();

 private:
  friend class DocumentModel;

  // `decode` decodes the preview's files on the executor; none uses the
  // library's decoder.
  PreviewExport(const DocumentProject& project, CompileCycle& cycle, CompilerPort& compiler, Scheduler& scheduler,
                Executor& executor, AudioDecoder decode);

  // Replaces the pending or running preview by one of the current compile.
  void schedule_preview();
  // Drops the preview in every stage: waiting, rendering, decoding.
  void cancel_preview();
  // Tells every render under way to stop (the window goes).
  void cancel_renders();
  void render_preview(std::int64_t rev, const std::filesystem::path& folder,
                      std::shared_ptr<tonvel_bridge::RenderCancellation> cancel);
  struct Decoded;
  void decode_preview(std::int64_t rev, const std::filesystem::path& folder,
                      const std::vector<tonvel_bridge::RenderedFile>& files,
                      std::shared_ptr<tonvel_bridge::RenderCancellation> cancel);
  void install(std::int64_t rev, const std::shared_ptr<Decoded>& decoded);

  const DocumentProject& project_;
  CompileCycle& cycle_;
  CompilerPort& compiler_;
  Scheduler& scheduler_;
  Executor& executor_;
  AudioDecoder decode_;
  TimerHandle preview_timer_;
  std::shared_ptr<tonvel_bridge::RenderCancellation> preview_cancel_;
  std::shared_ptr<tonvel_bridge::DecodedAudio> preview_;
  Stems stems_;
  std::int64_t preview_revision_ = -1;
  std::vector<std::weak_ptr<tonvel_bridge::RenderCancellation>> renders_;
  // The decoded preview comes back through it from the executor.
  Inbox inbox_;
};

}  // namespace tonvel_ui::models
