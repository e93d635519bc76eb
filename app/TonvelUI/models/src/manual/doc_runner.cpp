/*
 * Runs the manual's code blocks: each run or listen compiles the block's program through one
 * compiler and stores a result per block. For listen it then renders a WAV into a scratch folder,
 * decodes it on the executor and plays it. A lock made of acquire and release, with a queue of
 * waiting steps, serializes the blocks. Each step must call release exactly once, or every later
 * block waits forever. enter and leave count pending work per block for busy(). Results, render
 * lines, audio and the playing state are keyed by block number and emit signals only on real
 * change.
 */
#include "tonvel_ui/models/manual/doc_runner.hpp"

#include <sys/stat.h>

#include <cmath>
#include <expected>
#include <string_view>
#include <system_error>

#include "tonvel_base/atomic_file.hpp"
#include "tonvel_base/read_file.hpp"

namespace tonvel_ui::models {
namespace {

// The module a name like "drums.kit" stands for: "drums/kit.tonvel".
std::string module_path(const std::string& name) {
  std::string path = name;
  for (char& c : path) {
    if (c == '.') c = '/';
  }
  return path + ".tonvel";
}

// lstat does not follow a symbolic link, so a link counts as existing even when its target is
// gone; any lstat failure counts as absent.
bool exists_no_follow(const std::filesystem::path& path) {
  struct stat info {};
  return ::lstat(path.c_str(), &info) == 0;
}

// Examples are small programs; a bigger file at the candidate's name is not
// the same example.
constexpr std::size_t kMaxExampleBytes = 4u << 20;

// What a render's line adds when it is not heard: the output is disabled,
// or the player could not start, and why.
constexpr std::string_view kOutputDisabled = " \xC2\xB7 output disabled";
constexpr std::string_view kNotPlayed = " \xC2\xB7 not played: ";

}  // namespace

// compiler_ and scratch_ read services_ after it has been moved in, so services_ must be declared
// before them in the class: member declaration order decides initialization order.
DocRunner::DocRunner(Services services, QObject* parent)
    : QObject(parent),
      services_(std::move(services)),
      compiler_(services_.window.new_compiler()),
      scratch_(services_.window.temporary_folder(), "tonvel-docs-") {}

DocRunner::~DocRunner() {
  // Closing the inbox first keeps a decode that finishes later from reaching a destroyed runner;
  // cleanUp then stops playback and removes the scratch folder.
  inbox_.close();
  cleanUp();
}

std::set<int> DocRunner::busy() const {
  std::set<int> out;
  // Only keys are reported; leave erases a block at zero, so every key here has pending work.
  for (const auto& [block, count] : busy_) out.insert(block);
  return out;
}

void DocRunner::enter(int block) {
  // Signals only on the 0 to 1 change: running block 3 twice gives a count of 2 and one
  // busyChanged.
  if (busy_[block]++ == 0) emit busyChanged();
}

void DocRunner::leave(int block) {
  const auto it = busy_.find(block);
  // A leave without a matching enter is ignored.
  if (it == busy_.end()) return;
  if (--it->second > 0) return;
  busy_.erase(it);
  emit busyChanged();
}

void DocRunner::acquire(Step step) {
  // While locked, the step is queued in order and run later by release.
  if (locked_) {
    waiting_.push_back(std::move(step));
    return;
  }
  locked_ = true;
  step();
}

void DocRunner::release() {
  if (waiting_.empty()) {
    locked_ = false;
    return;
  }
  // The lock passes straight to the next waiting step without clearing locked_, so no new acquire
  // can slip in between; that step runs inside the previous step's callback.
  Step next = std::move(waiting_.front());
  waiting_.pop_front();
  next();
}

void DocRunner::compile_block(int block, const core::DocCodeTag& tag, const std::string& text,
                              std::function<void()> done) {
  // Each entry in modules_ is set as an overlay before compiling, so the program sees the current
  // module texts.
  for (const auto& [name, source] : modules_) compiler_->set_overlay(module_path(name), source);
  std::string program = tag.program(text);
  compiler_->compile(
      "manual.tonvel", program, {},
      [this, block, tag, program, done = std::move(done)](CompilerPort::CompileAnswer answer) {
        std::optional<tonvel_bridge::CompileResult> compiled;
        // A failed answer leaves compiled empty, and doc_run_result still makes a result for the
        // block.
        if (answer) compiled = std::move(*answer);
        core::DocRunResult result = core::doc_run_result(tag, program, compiled);
        const auto it = results_.find(block);
        // The stored result is replaced, and resultsChanged emitted, only when the new one
        // differs.
        if (it == results_.end() || !(it->second == result)) {
          results_[block] = std::move(result);
          emit resultsChanged();
        }
        // done runs after the result is stored, so listen's continuation can read results_[block].
        done();
      });
}

void DocRunner::run(int block, const core::DocCodeTag& tag, const std::string& text) {
  // enter comes before acquire so the block shows as busy while it waits in the queue.
  enter(block);
  acquire([this, block, tag, text] {
    compile_block(block, tag, text, [this, block] {
      release();
      leave(block);
    });
  });
}

void DocRunner::listen(int block, const core::DocCodeTag& tag, const std::string& text) {
  // Listening to the block that is already playing stops it without compiling.
  if (playing_ == block) {
    stop();
    return;
  }
  stop();
  enter(block);
  acquire([this, block, tag, text] {
    compile_block(block, tag, text, [this, block] {
      const auto it = results_.find(block);
      // With no result, or one that cannot be played, the lock is released here; otherwise it
      // stays held through the render and the decode.
      if (it == results_.end() || !it->second.playable) {
        release();
        leave(block);
        return;
      }
      render_block(block);
    });
  });
}

void DocRunner::render_block(int block) {
  // A folder that cannot be made fails the render into it, which the block
  // then shows as its render failure.
  (void)scratch_.make();
  // Block 7 renders to "block-7.wav" in the scratch folder; overwrite lets a second listen replace
  // the first file.
  tonvel_bridge::RenderOptions options((scratch_.path() / ("block-" + std::to_string(block) + ".wav")).string());
  options.overwrite = true;
  compiler_->render(std::move(options), nullptr, [](double) {},
                    [this, block](CompilerPort::RenderAnswer answer) { decode_render(block, answer); });
}

void DocRunner::decode_render(int block, const CompilerPort::RenderAnswer& answer) {
  // A failed or empty render releases the lock and records a render failure through a null audio.
  if (!answer || !answer->ok || answer->files.empty()) {
    release();
    finish_render(block, {}, nullptr);
    leave(block);
    return;
  }
  // Only the first rendered file is used; it is copied so the reply lambda holds its own.
  const tonvel_bridge::RenderedFile file = answer->files.front();
  auto deliver = inbox_.reply<std::shared_ptr<tonvel_bridge::DecodedAudio>>(
      [this, block, file](std::shared_ptr<tonvel_bridge::DecodedAudio> audio) {
        release();
        finish_render(block, file, audio);
        leave(block);
      });
  // The decode runs on the executor, and its answer comes back through inbox_, which the
  // destructor closes.
  services_.executor.post([path = file.path, deliver = std::move(deliver)] {
    auto decoded = tonvel_bridge::DecodedAudio::open(path);
    // A file that cannot be opened delivers nullptr, which finish_render treats as a render
    // failure.
    deliver(decoded ? std::move(*decoded) : nullptr);
  });
}

void DocRunner::finish_render(int block, const tonvel_bridge::RenderedFile& file,
                              const std::shared_ptr<tonvel_bridge::DecodedAudio>& audio) {
  if (!audio) {
    core::DocRunResult failure = core::doc_render_failure();
    if (!(results_[block] == failure)) {
      results_[block] = std::move(failure);
      emit resultsChanged();
    }
    return;
  }
  rendered_[block] = audio;
  emit renderedChanged();
  // Duration is frames over sample rate: 96000 frames at 48000 Hz give 2.0 s; a zero rate gives 0
  // instead of dividing by zero.
  const double duration = audio->sample_rate() > 0 ? static_cast<double>(audio->frames()) / audio->sample_rate() : 0;
  std::string line = core::doc_render_line(duration, file.peak_db, file.lufs);
  // A player that cannot play says why on the line under the block's Listen.
  if (!services_.audio.device_enabled()) {
    line += kOutputDisabled;
  } else if (auto played = play(block, audio); !played) {
    line += std::string(kNotPlayed) + played.error();
  }
  // The line is stored, and the signal sent, only when it changed.
  if (render_info_[block] != line) {
    render_info_[block] = line;
    emit renderInfoChanged();
  }
}

std::expected<void, std::string> DocRunner::play(int block, const std::shared_ptr<tonvel_bridge::DecodedAudio>& audio) {
  auto player =
      SoundPlayer::start(services_.window.sound_output(), SoundBuffer::of(*audio), services_.audio.monitor_gain_db());
  // On failure the error text goes back to the caller and player_ and the timer stay as they were.
  if (!player) return std::unexpected(std::move(player.error()));
  player_ = std::move(*player);
  set_playing(block);
  set_progress(0);
  // The QPointer turns a tick that fires after the runner is destroyed into a no-op.
  QPointer<DocRunner> self(this);
  timer_ = services_.scheduler.every(kProgressTick, [self] {
    if (self) self->tick();
  });
  return {};
}

void DocRunner::tick() {
  if (!player_) return;
  // When playback ends by itself, tick clears the player, the timer and the playing state.
  if (!player_->is_playing()) {
    stop();
    return;
  }
  const double duration = player_->duration();
  // Progress is a fraction: 1.5 s into a 3 s sound gives 0.5.
  set_progress(duration > 0 ? player_->current_time() / duration : 0);
}

// It can be called with nothing playing; it always leaves no player, no timer, no playing block
// and progress 0.
void DocRunner::stop() {
  if (player_) player_->stop();
  player_.reset();
  timer_.reset();
  set_playing(std::nullopt);
  set_progress(0);
}

void DocRunner::cleanUp() {
  stop();
  scratch_.remove();
}

void DocRunner::open(const core::DocCodeTag& tag, const std::string& text, const std::string& title,
                     const std::filesystem::path& folder) {
  const std::string base = core::example_base_name(title);
  const std::string content = tag.program(text);
  std::error_code error;
  std::filesystem::create_directories(folder, error);
  if (error) {
    services_.alert(error.message());
    return;
  }
  std::filesystem::path candidate = folder / (base + ".tonvel");
  // Tries "Base.tonvel", then "Base 2.tonvel", "Base 3.tonvel" and so on. It stops at the first
  // free name or at a file whose bytes equal the program; an unreadable file, a link or one over
  // kMaxExampleBytes counts as different.
  for (int n = 2; exists_no_follow(candidate); ++n) {
    const auto bytes = tonvel_base::read_whole_file(candidate, kMaxExampleBytes, tonvel_base::Links::Refuse);
    if (bytes && *bytes == content) break;
    candidate = folder / (base + " " + std::to_string(n) + ".tonvel");
  }
  // A new file is written only at a free name; a file that already holds the same program is
  // reused as it is.
  if (!exists_no_follow(candidate)) {
    const auto written = tonvel_base::write_atomic(candidate, content, false);
    if (!written) {
      // An empty reason falls back to a generic message.
      services_.alert(written.error().reason.empty() ? "The example could not be written." : written.error().reason);
      return;
    }
  }
  // last_opened_ holds only the file name, not the folder.
  const std::optional<std::string> name = candidate.filename().string();
  if (last_opened_ != name) {
    last_opened_ = name;
    emit lastOpenedChanged();
  }
  // A failure to open is shown as an alert, after last_opened_ has already been updated.
  if (auto opened = services_.window.document_opener().open_document(candidate); !opened) {
    services_.alert(opened.error());
  }
}

void DocRunner::set_progress(double progress) {
  // Exact equality: the signal is emitted only when the value changes.
  if (playback_progress_ == progress) return;
  playback_progress_ = progress;
  emit playbackProgressChanged();
}

void DocRunner::set_playing(std::optional<int> block) {
  if (playing_ == block) return;
  playing_ = block;
  emit playingChanged();
}

}  // namespace tonvel_ui::models
