/*
 * Test helpers that run tonvel in two ways. run_tonvel starts the built TONVEL_PROGRAM as a child
 * process inside a given folder, with stdin from /dev/null, and collects stdout and stderr through
 * pipes with poll; options can send stdout to a file, replace PATH, cap how much stdout is read,
 * or send SIGINT once its handler is in place. call_main calls tonvel_cli::main in this process,
 * with descriptors 1 and 2 pointed at in-memory files. Both return a Ran with the exit code and
 * the two captured streams.
 */
#include "program_run.hpp"

#include "tonvel_cli/main.hpp"

#include <fcntl.h>
#include <sys/mman.h>
#include <poll.h>
#include <spawn.h>
#include <stdlib.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <chrono>
#include <csignal>
#include <cerrno>
#include <fstream>
#include <string>

extern char** environ;

namespace tonvel_cli::testing {
namespace {

namespace fs = std::filesystem;

// O_CLOEXEC keeps these pipe ends from leaking into a spawned program; the descriptors it must
// keep are dup2'd onto 1 and 2, and dup2 clears the flag on the copy. If pipe2 fails, both ends
// stay -1 and the test is marked failed.
struct Pipe {
  int fds[2] = {-1, -1};
  Pipe() {
    if (::pipe2(fds, O_CLOEXEC) != 0) ADD_FAILURE() << "pipe2 failed";
  }
  ~Pipe() {
    close_read();
    close_write();
  }
  void close_read() {
    if (fds[0] >= 0) ::close(fds[0]);
    fds[0] = -1;
  }
  void close_write() {
    if (fds[1] >= 0) ::close(fds[1]);
    fds[1] = -1;
  }
};

// Whether the process has a handler of its own for SIGINT (the SigCgt mask
// of /proc/<pid>/status). A process that has gone reads as catching it, so
// the caller stops waiting.
bool catches_sigint(pid_t pid) {
  std::ifstream status("/proc/" + std::to_string(pid) + "/status");
  std::string line;
  while (std::getline(status, line)) {
    if (!line.starts_with("SigCgt:")) continue;
    // SigCgt is a hex mask where bit n-1 stands for signal n, so SIGINT (2) is bit 1.
    const unsigned long long mask = std::stoull(line.substr(7), nullptr, 16);
    return (mask >> (SIGINT - 1)) & 1u;
  }
  return true;
}

}  // namespace

Ran run_tonvel(const std::vector<std::string>& args, const fs::path& folder, const RunOptions& options) {
  Pipe out;
  Pipe err;
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  // Reading stdin from /dev/null gives the program an immediate end of file instead of waiting on
  // the terminal.
  posix_spawn_file_actions_addopen(&actions, STDIN_FILENO, "/dev/null", O_RDONLY, 0);
  if (options.stdout_file) {
    // The file is opened without O_CREAT, so it must already exist, as /dev/full does.
    posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, options.stdout_file->c_str(), O_WRONLY, 0);
  } else {
    posix_spawn_file_actions_adddup2(&actions, out.fds[1], STDOUT_FILENO);
  }
  posix_spawn_file_actions_adddup2(&actions, err.fds[1], STDERR_FILENO);
  // The child starts in `folder`, so relative arguments and outputs resolve inside the test's
  // folder.
  posix_spawn_file_actions_addchdir_np(&actions, folder.c_str());

  std::vector<std::string> words{TONVEL_PROGRAM};
  words.insert(words.end(), args.begin(), args.end());
  std::vector<char*> argv;
  // argv points into `words`, which must stay alive until posix_spawn returns.
  for (std::string& w : words) argv.push_back(w.data());
  argv.push_back(nullptr);

  std::vector<std::string> env_words;
  for (char** e = environ; *e; ++e) {
    // When a PATH is given, the inherited PATH is dropped so that the environment holds exactly
    // one.
    if (!options.path || !std::string_view(*e).starts_with("PATH=")) env_words.emplace_back(*e);
  }
  if (options.path) env_words.push_back("PATH=" + *options.path);
  std::vector<char*> envp;
  for (std::string& w : env_words) envp.push_back(w.data());
  envp.push_back(nullptr);

  pid_t pid = 0;
  int spawned = posix_spawn(&pid, TONVEL_PROGRAM, &actions, nullptr, argv.data(), envp.data());
  // The interrupt delay is measured from this point, just after the spawn.
  const auto started = std::chrono::steady_clock::now();
  posix_spawn_file_actions_destroy(&actions);
  Ran ran;
  if (spawned != 0) {
    ADD_FAILURE() << "cannot start " << TONVEL_PROGRAM;
    return ran;
  }
  // The parent closes its write ends so that read returns 0 once the child, and anything it
  // started, has closed its copies; otherwise the loop would never see end of file.
  out.close_write();
  err.close_write();
  // With stdout sent to a file, the unused pipe is closed here, which leaves its poll entry at -1;
  // poll ignores negative descriptors.
  if (options.stdout_file) out.close_read();

  std::array<pollfd, 2> polls{pollfd{out.fds[0], POLLIN, 0}, pollfd{err.fds[0], POLLIN, 0}};
  std::array<std::string*, 2> into{&ran.out, &ran.err};
  char buffer[65536];
  std::optional<int> interrupt_after = options.interrupt_after_ms;
  while (polls[0].fd >= 0 || polls[1].fd >= 0) {
    int timeout = -1;
    if (interrupt_after) {
      const auto elapsed = std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - started);
      // Time left before the signal: with interrupt_after_ms 200 and 150 ms already gone, poll
      // waits at most 50 ms.
      timeout = std::max(0, *interrupt_after - static_cast<int>(elapsed.count()));
      if (timeout == 0) {
        // A process still starting up (slow on a loaded machine) would die
        // of the signal's default action rather than handle it as Ctrl-C
        // is handled: wait until its handler is in place.
        if (catches_sigint(pid)) {
          ::kill(pid, SIGINT);
          // Clearing the delay sends SIGINT only once; after that, poll waits without a timeout.
          interrupt_after.reset();
          timeout = -1;
        } else {
          timeout = 5;
        }
      }
    }
    // Any poll error other than EINTR stops collecting output; the child is still reaped below.
    if (::poll(polls.data(), polls.size(), timeout) < 0) {
      if (errno == EINTR) continue;
      break;
    }
    for (std::size_t i = 0; i < polls.size(); ++i) {
      if (polls[i].fd < 0 || polls[i].revents == 0) continue;
      std::size_t want = sizeof buffer;
      // The read is capped at what is left of the limit, so ran.out never grows past it and the
      // subtraction cannot wrap. For example, with a limit of 100 and 60 bytes read, at most 40
      // more are asked for.
      if (i == 0 && options.stdout_limit) want = std::min(want, *options.stdout_limit - ran.out.size());
      ssize_t n = ::read(polls[i].fd, buffer, want);
      if (n > 0) into[i]->append(buffer, static_cast<std::size_t>(n));
      // Reaching the limit closes the read end early, so later writes by the child fail with a
      // broken pipe, as they would when piped into a reader that stops.
      bool done = n <= 0 || (i == 0 && options.stdout_limit && ran.out.size() >= *options.stdout_limit);
      if (done) {
        (i == 0 ? out : err).close_read();
        polls[i].fd = -1;
      }
    }
  }
  int status = 0;
  while (::waitpid(pid, &status, 0) < 0 && errno == EINTR) {
  }
  // A child killed by a signal is reported as 128 plus its number, as shells do; SIGINT gives 130.
  ran.code = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
  return ran;
}

namespace {

// Points `fd` at a fresh in-memory file until the end of the scope, then
// gives back what was written.
class Capture {
 public:
  // dup saves the original descriptor before dup2 points `fd` at the memfd, so the destructor can
  // restore it.
  explicit Capture(int fd) : fd_(fd), saved_(::dup(fd)), file_(::memfd_create("tonvel-capture", MFD_CLOEXEC)) {
    ::dup2(file_, fd_);
  }
  ~Capture() {
    ::dup2(saved_, fd_);
    ::close(saved_);
    ::close(file_);
  }
  // pread starts at offset 0 because the writes have moved the shared file offset to the end. Only
  // bytes that reached the descriptor are seen, not output still held in a stream library buffer.
  std::string text() const {
    std::string out;
    char buffer[65536];
    ssize_t n = 0;
    for (off_t at = 0; (n = ::pread(file_, buffer, sizeof buffer, at)) > 0; at += n) {
      out.append(buffer, static_cast<std::size_t>(n));
    }
    return out;
  }

 private:
  int fd_;
  int saved_;
  int file_;
};

}  // namespace

Ran call_main(const std::vector<std::string>& args) {
  std::vector<std::string> words{"tonvel"};
  words.insert(words.end(), args.begin(), args.end());
  std::vector<char*> argv;
  for (std::string& w : words) argv.push_back(w.data());
  argv.push_back(nullptr);
  Ran ran;
  Capture out(STDOUT_FILENO);
  Capture err(STDERR_FILENO);
  // main runs while both captures are active, and the text is read before the captures go out of
  // scope and restore descriptors 1 and 2 in reverse order.
  ran.code = tonvel_cli::main(static_cast<int>(words.size()), argv.data());
  ran.out = out.text();
  ran.err = err.text();
  return ran;
}


}  // namespace tonvel_cli::testing
