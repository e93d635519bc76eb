#include "tonvel_lsp/main.hpp"

#include <malloc.h>
#include <unistd.h>

#include <cerrno>
#include <csignal>
#include <cstring>
#include <string>

#include <fmt/format.h>

#include "tonvel_lsp/adapter_backend.hpp"
#include "tonvel_lsp/loop.hpp"

namespace tonvel_lsp {
namespace {

constexpr int kKeptHeapBytes = 16 << 20;

class FdInput final : public ByteInput {
 public:
  explicit FdInput(int fd) : fd_(fd) {}
  std::ptrdiff_t read(char* into, std::size_t size) override {
    for (;;) {
      const ssize_t n = ::read(fd_, into, size);
      if (n >= 0 || errno != EINTR) return n;
    }
  }

 private:
  int fd_;
};

// Unbuffered: every message goes out in one write of its whole frame, so
// there is nothing left to flush.
class FdOutput final : public ByteOutput {
 public:
  explicit FdOutput(int fd) : fd_(fd) {}
  bool write(std::string_view bytes) override {
    while (!bytes.empty()) {
      const ssize_t n = ::write(fd_, bytes.data(), bytes.size());
      if (n < 0 && errno == EINTR) continue;
      if (n <= 0) return false;
      bytes.remove_prefix(static_cast<std::size_t>(n));
    }
    return true;
  }
  bool flush() override { return true; }

 private:
  int fd_;
};

}  // namespace

int main(int argc, char** argv) {
  for (int i = 0; i < argc; ++i) {
    if (argv[i] != nullptr && std::strcmp(argv[i], "--version") == 0) {
      FdOutput out(STDOUT_FILENO);
      out.write(fmt::format("{} {} (language {})\n", kServerName, kServerVersion, kLanguageVersion));
      return 0;
    }
  }
  // A closed editor pipe comes back as a failed write (exit 1), not a signal.
  std::signal(SIGPIPE, SIG_IGN);
  // An answer about a long document (the semantic tokens of a one-line list
  // of 20,000 elements are some ten megabytes of short-lived values) is
  // built and freed on every request. The allocator would give that memory
  // back to the system each time and the next answer would fault it in
  // afresh, which costs several times more than the work itself; keeping
  // up to 16 MiB free at the top of the heap lets each request reuse it.
  mallopt(M_TOP_PAD, kKeptHeapBytes);
  FdInput in(STDIN_FILENO);
  FdOutput out(STDOUT_FILENO);
  Server server(make_adapter_backend());
  return run(in, out, server);
}

}  // namespace tonvel_lsp
