/*
 * Plays a composition: it compiles the input, renders it to a WAV file in a private temporary
 * folder, and hands that file to the first audio player found on PATH. The render range is read
 * before compiling and checked against the compiled program afterwards. The player is found before
 * rendering, so nothing is rendered when no player exists. run_player starts the player and polls
 * it while watching the shared INTERRUPTED flag. The folder object lives until cmd_play returns,
 * so the WAV exists for the whole play and is removed afterwards.
 */
#include "tonvel_cli/commands/play.hpp"

#include <fmt/format.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <optional>
#include <string>
#include <system_error>
#include <thread>
#include <vector>

#include "input.hpp"
#include "tonvel_cli/flags.hpp"
#include "tonvel_cli/output.hpp"
#include "tonvel_cli/render/do_render.hpp"

// The current environment, passed unchanged to the spawned player.
extern char** environ;

namespace tonvel_cli {
namespace {

namespace fs = std::filesystem;

// The audio file players tried, in order: PipeWire's, PulseAudio's, ALSA's.
constexpr std::string_view kPlayers[] = {"pw-play", "paplay", "aplay"};
// Time between status polls, which bounds how long an interrupt can go unnoticed.
constexpr auto kPollInterval = std::chrono::milliseconds(40);

std::string system_text(int error) { return std::generic_category().message(error); }

// The first player found in a folder of PATH, as an absolute path: the
// program started is never looked up again (and never through a shell).
std::optional<fs::path> find_player() {
  const char* path = std::getenv("PATH");
  if (!path) return std::nullopt;
  // Players form the outer loop, so the player order beats the PATH order: pw-play in a later
  // folder is chosen over paplay in an earlier one. Empty and relative PATH entries, such as "bin"
  // or "::", are skipped.
  for (std::string_view player : kPlayers) {
    std::string_view rest = path;
    while (true) {
      const std::size_t colon = rest.find(':');
      const std::string_view folder = rest.substr(0, colon);
      if (!folder.empty() && folder.front() == '/') {
        const fs::path candidate = fs::path(folder) / player;
        std::error_code ec;
        if (fs::is_regular_file(candidate, ec) && ::access(candidate.c_str(), X_OK) == 0) return candidate;
      }
      if (colon == std::string_view::npos) break;
      rest.remove_prefix(colon + 1);
    }
  }
  return std::nullopt;
}

// A folder only this user can enter, removed with everything in it (links
// are removed, not followed) when the play ends.
class PrivateFolder {
 public:
  // Falls back to /tmp when no temp folder can be found. mkdtemp rewrites the XXXXXX in the buffer
  // itself, so pattern then holds the real folder name.
  [[nodiscard]] static std::expected<PrivateFolder, Failure> make() {
    std::error_code ec;
    fs::path temp = fs::temp_directory_path(ec);
    if (ec) temp = "/tmp";
    std::string pattern = (temp / "tonvel-play-XXXXXX").string();
    if (::mkdtemp(pattern.data()) == nullptr) return std::unexpected(Io{system_text(errno)});
    return PrivateFolder(pattern);
  }
  // The moved-from object is left with an empty path, so only one object ever removes the folder.
  // Move assignment is deleted to keep that single owner.
  PrivateFolder(PrivateFolder&& other) noexcept : path_(std::exchange(other.path_, {})) {}
  PrivateFolder& operator=(PrivateFolder&&) = delete;
  ~PrivateFolder() {
    if (path_.empty()) return;
    std::error_code ec;
    // Removal errors are ignored, because a destructor has no way to report them.
    fs::remove_all(path_, ec);
  }
  const fs::path& path() const { return path_; }

 private:
  explicit PrivateFolder(fs::path path) : path_(std::move(path)) {}
  fs::path path_;
};

// Starts the player on the file and waits for it, polling so that an
// interrupt can stop it.
[[nodiscard]] Outcome run_player(const fs::path& player, const fs::path& file) {
  std::string program = player.string();
  std::string argument = file.string();
  // The argument list is the program path and the file, ended by a null. posix_spawn (not
  // posix_spawnp) runs exactly the path found, without any further lookup.
  char* argv[] = {program.data(), argument.data(), nullptr};
  pid_t pid = 0;
  const int spawned = ::posix_spawn(&pid, program.c_str(), nullptr, nullptr, argv, environ);
  // posix_spawn returns the error number instead of setting errno.
  if (spawned != 0) {
    return std::unexpected(Io{fmt::format("cannot start {}: {}", player.filename().string(), system_text(spawned))});
  }
  while (true) {
    int status = 0;
    const pid_t done = ::waitpid(pid, &status, WNOHANG);
    // EINTR falls through to another poll; done == 0 means the player is still running.
    if (done < 0 && errno != EINTR) return std::unexpected(Io{system_text(errno)});
    if (done == pid) {
      // Ctrl-C reaches the player too, which then ends on its own.
      if (INTERRUPTED.load(std::memory_order_acquire)) return std::unexpected(Interrupted{});
      // An exit gives its own code, and death by a signal gives 128 plus the signal number, e.g.
      // SIGTERM (15) gives 143.
      const int code = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
      if (code != 0) return std::unexpected(Io{fmt::format("the player ended with status {}", code)});
      return {};
    }
    if (INTERRUPTED.load(std::memory_order_acquire)) {
      ::kill(pid, SIGKILL);
      // A blocking wait, retried on EINTR, collects the killed player so it does not linger as a
      // zombie.
      while (::waitpid(pid, &status, 0) < 0 && errno == EINTR) {
      }
      return std::unexpected(Interrupted{});
    }
    std::this_thread::sleep_for(kPollInterval);
  }
}

}  // namespace

Outcome cmd_play(const Args& args) {
  auto path = one_input(args, "play");
  if (!path) return std::unexpected(std::move(path.error()));
  tonvel_driver::RenderRequest request;
  if (auto range = read_range(args, request); !range) return range;
  auto unit = compile_composition(args, *path, "play");
  if (!unit) return std::unexpected(std::move(unit.error()));
  if (auto range = check_range(request, *unit->compiled.program()); !range) return range;
  const std::optional<fs::path> player = find_player();
  if (!player) {
    return std::unexpected(Io{"no audio player found (install pipewire, pulseaudio-utils or alsa-utils)"});
  }
  auto folder = PrivateFolder::make();
  if (!folder) return std::unexpected(std::move(folder.error()));

  request.path = folder->path() / "play.wav";
  // Plays at the composition's own sample rate.
  request.sample_rate = unit->compiled.program()->master.sample_rate;
  request.overwrite = true;

  auto rendered = do_render(*unit, request, false);
  if (!rendered) return std::unexpected(std::move(rendered.error()));
  // Only the first rendered file is played.
  if (rendered->files.empty()) return std::unexpected(Internal{"nothing was rendered"});
  const auto& file = rendered->files.front();
  write_stderr(fmt::format("playing \"{}\" — {:.1f} s, peak {:.1f} dBFS (Ctrl-C to stop)\n",
                           unit->compiled.program()->title, duration_seconds(file), file.peak_db));
  return run_player(*player, file.path);
}

}  // namespace tonvel_cli
