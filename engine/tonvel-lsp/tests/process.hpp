#pragma once
// The built server as an editor runs it: a child process whose standard
// input and output are pipes. Every wait is bounded so that a server that
// stops answering fails the test instead of hanging it.

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include <nlohmann/json.hpp>

extern char** environ;

namespace tonvel_lsp::testing {

class ServerProcess {
 public:
  // Under the sanitizers a first compile takes a few seconds.
  static constexpr int kTimeoutMs = 60000;

  explicit ServerProcess(std::vector<std::string> args = {}) {
    signal(SIGPIPE, SIG_IGN);
    int in[2];
    int out[2];
    if (pipe2(in, O_CLOEXEC) != 0 || pipe2(out, O_CLOEXEC) != 0) throw std::runtime_error("pipe");
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, in[0], STDIN_FILENO);
    posix_spawn_file_actions_adddup2(&actions, out[1], STDOUT_FILENO);
    std::vector<std::string> argv_text = {TONVEL_LSP_PROGRAM};
    argv_text.insert(argv_text.end(), args.begin(), args.end());
    std::vector<char*> argv;
    for (std::string& a : argv_text) argv.push_back(a.data());
    argv.push_back(nullptr);
    const int rc = posix_spawn(&pid_, TONVEL_LSP_PROGRAM, &actions, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    close(in[0]);
    close(out[1]);
    to_server_ = in[1];
    from_server_ = out[0];
    if (rc != 0) throw std::runtime_error("cannot start the server");
  }

  ~ServerProcess() {
    if (to_server_ >= 0) close(to_server_);
    if (from_server_ >= 0) close(from_server_);
    if (pid_ > 0 && !status_) {
      kill(pid_, SIGKILL);
      waitpid(pid_, nullptr, 0);
    }
  }

  ServerProcess(const ServerProcess&) = delete;
  ServerProcess& operator=(const ServerProcess&) = delete;

  void send(std::string_view bytes) {
    while (!bytes.empty()) {
      const ssize_t n = write(to_server_, bytes.data(), bytes.size());
      if (n <= 0) throw std::runtime_error("the server stopped reading");
      bytes.remove_prefix(static_cast<std::size_t>(n));
    }
  }

  // Sends `bytes` in pieces of `piece` bytes with a pause between, so the
  // server sees a message split across several reads.
  void send_slowly(std::string_view bytes, std::size_t piece) {
    while (!bytes.empty()) {
      const std::size_t n = std::min(piece, bytes.size());
      send(bytes.substr(0, n));
      bytes.remove_prefix(n);
      usleep(2000);
    }
  }

  // The next message's body; nothing when the server closed its output.
  std::optional<std::string> next_body() {
    for (;;) {
      const std::size_t eoh = buffer_.find("\r\n\r\n");
      if (eoh != std::string::npos) {
        constexpr std::string_view kHeader = "Content-Length: ";
        if (buffer_.compare(0, kHeader.size(), kHeader) != 0) throw std::runtime_error("bad header: " + buffer_);
        const std::size_t length = std::stoul(buffer_.substr(kHeader.size(), eoh - kHeader.size()));
        if (buffer_.size() >= eoh + 4 + length) {
          std::string body = buffer_.substr(eoh + 4, length);
          buffer_.erase(0, eoh + 4 + length);
          return body;
        }
      }
      if (!fill()) {
        if (!buffer_.empty()) throw std::runtime_error("output ends inside a message");
        return std::nullopt;
      }
    }
  }

  nlohmann::json next() {
    std::optional<std::string> body = next_body();
    if (!body) throw std::runtime_error("the server closed its output");
    return nlohmann::json::parse(*body);
  }

  // Everything the server writes until it closes its output, unframed.
  std::string raw_output() {
    while (fill()) {
    }
    return std::exchange(buffer_, std::string());
  }

  // Closes the server's input and waits for it: its exit code, with
  // whatever it still wrote.
  int finish(std::vector<std::string>* rest = nullptr) {
    close(to_server_);
    to_server_ = -1;
    while (std::optional<std::string> body = next_body()) {
      if (rest) rest->push_back(*body);
    }
    return wait();
  }

  // Waits for the server to end by itself.
  int wait() {
    int status = 0;
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(kTimeoutMs);
    for (;;) {
      const pid_t r = waitpid(pid_, &status, WNOHANG);
      if (r == pid_) break;
      if (std::chrono::steady_clock::now() > deadline) throw std::runtime_error("the server did not end");
      usleep(2000);
    }
    status_ = status;
    return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
  }

 private:
  bool fill() {
    pollfd p{from_server_, POLLIN, 0};
    const int ready = poll(&p, 1, kTimeoutMs);
    if (ready <= 0) throw std::runtime_error("the server did not answer in time");
    char chunk[65536];
    const ssize_t n = read(from_server_, chunk, sizeof chunk);
    if (n <= 0) return false;
    buffer_.append(chunk, static_cast<std::size_t>(n));
    return true;
  }

  pid_t pid_ = -1;
  int to_server_ = -1;
  int from_server_ = -1;
  std::string buffer_;
  std::optional<int> status_;
};

}  // namespace tonvel_lsp::testing
