#pragma once
// Runs the live examples of the manual chapter on screen: compiles a block
// on the runner's own compiler session and judges it against its tag,
// renders a playable block to a scratch file, measures it and plays it at
// the monitor level, or writes it into a folder and opens it as a document.
//
// One lock, first come first served, orders the session's work: every
// compile holds it, and a listen holds it from its compile until its render
// is decoded, so a listen always renders its own block even when a run of
// another block is asked for meanwhile, and no render writes a sound file
// while an earlier one is read. The rendered file is decoded on the
// executor, never on the main thread; the block stays busy meanwhile.

#include <QObject>
#include <QPointer>
#include <deque>
#include <expected>
#include <filesystem>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <set>
#include <string>

#include "tonvel_bridge/decoded_audio.hpp"
#include "tonvel_bridge/render_export.hpp"
#include "tonvel_ui/core/manual/doc_code_tag.hpp"
#include "tonvel_ui/core/manual/doc_run_result.hpp"
#include "tonvel_ui/models/compiler_port.hpp"
#include "tonvel_ui/models/engine_port.hpp"
#include "tonvel_ui/models/executor.hpp"
#include "tonvel_ui/models/inbox.hpp"
#include "tonvel_ui/models/scratch_folder.hpp"
#include "tonvel_ui/models/scheduler.hpp"
#include "tonvel_ui/models/sound_player.hpp"
#include "tonvel_ui/models/window_services.hpp"

namespace tonvel_ui::models {

class DocRunner final : public QObject {
  Q_OBJECT

 public:
  // How often the progress of a playing sound is read.
  static constexpr double kProgressTick = 0.05;

  // Shows a failure in a modal alert.
  using Alert = std::function<void(const std::string&)>;

  struct Services {
    // The runner's own compiler session, the output it plays on, where its
    // scratch folder is made ("tonvel-docs-<UUID>" inside it), and the
    // opener of written examples.
    WindowServices& window;
    AudioPort& audio;
    Scheduler& scheduler;
    // Decodes the rendered sound files.
    Executor& executor;
    Alert alert;
  };

  explicit DocRunner(Services services, QObject* parent = nullptr);
  ~DocRunner() override;

  const std::map<int, core::DocRunResult>& results() const { return results_; }
  const std::map<int, std::shared_ptr<tonvel_bridge::DecodedAudio>>& rendered() const { return rendered_; }
  const std::map<int, std::string>& render_info() const { return render_info_; }
  // Blocks with a run or a listen in progress.
  std::set<int> busy() const;
  std::optional<int> playing() const { return playing_; }
  double playback_progress() const { return playback_progress_; }
  const std::optional<std::string>& last_opened() const { return last_opened_; }
  const std::filesystem::path& directory() const { return scratch_.path(); }
  bool has_player() const { return player_ != nullptr; }

  // Module name to source for the chapter on screen; each becomes an
  // unsaved module file of the session before every compile.
  void set_modules(std::map<std::string, std::string> modules) { modules_ = std::move(modules); }

  void run(int block, const core::DocCodeTag& tag, const std::string& text);
  // Runs the block, then renders, measures and plays it when it is
  // playable; listening to the block that plays stops it.
  void listen(int block, const core::DocCodeTag& tag, const std::string& text);
  // Writes the block's program into `folder` (reusing a file that holds
  // the same program) and opens it.
  void open(const core::DocCodeTag& tag, const std::string& text, const std::string& title,
            const std::filesystem::path& folder);
  void stop();
  // Stops playback and removes the scratch folder.
  void cleanUp();

 signals:
  void resultsChanged();
  void renderedChanged();
  void renderInfoChanged();
  void busyChanged();
  void playingChanged();
  void playbackProgressChanged();
  void lastOpenedChanged();

 private:
  using Step = std::function<void()>;
  void acquire(Step step);
  void release();
  void enter(int block);
  void leave(int block);
  // Compiles with the lock held; `done` gets the result stored for the block.
  void compile_block(int block, const core::DocCodeTag& tag, const std::string& text, std::function<void()> done);
  void render_block(int block);
  // Decodes the rendered file on the executor, then finishes on the main
  // thread; the lock is given back once the file is read.
  void decode_render(int block, const CompilerPort::RenderAnswer& answer);
  // `audio` is none when the render or its decoding failed.
  void finish_render(int block, const tonvel_bridge::RenderedFile& file,
                     const std::shared_ptr<tonvel_bridge::DecodedAudio>& audio);
  // Why it does not play, when it does not.
  [[nodiscard]] std::expected<void, std::string> play(int block,
                                                      const std::shared_ptr<tonvel_bridge::DecodedAudio>& audio);
  void tick();
  void set_progress(double progress);
  void set_playing(std::optional<int> block);

  Services services_;
  std::unique_ptr<CompilerPort> compiler_;
  std::map<int, core::DocRunResult> results_;
  std::map<int, std::shared_ptr<tonvel_bridge::DecodedAudio>> rendered_;
  std::map<int, std::string> render_info_;
  std::map<int, int> busy_;  // runs and listens in progress per block
  std::optional<int> playing_;
  double playback_progress_ = 0;
  std::optional<std::string> last_opened_;
  std::map<std::string, std::string> modules_;
  std::unique_ptr<SoundPlayer> player_;
  TimerHandle timer_;
  ScratchFolder scratch_;
  bool locked_ = false;
  std::deque<Step> waiting_;
  // Decoded sound comes back through it; closed when the runner goes.
  Inbox inbox_;
};

}  // namespace tonvel_ui::models
