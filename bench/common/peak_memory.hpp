#pragma once
// A process's own peak resident memory, for the load programs that the
// fresh-process benchmarks start: they print it on standard output when
// done. The parent cannot take it from wait4's maxrss: a child started by
// posix_spawn (or fork) runs in the parent's memory until it execs, and the
// kernel keeps that memory's high-water mark as the child's maxrss, so a
// child of a parent holding 20 MB would never report less than 20 MB.
// VmHWM in /proc/self/status counts the program's own memory since exec.

#include <fcntl.h>
#include <unistd.h>

#include <charconv>
#include <cstdint>
#include <string_view>

namespace tonvel_bench {

// Bytes of a "Vm…:" line of /proc/self/status (given in KiB there); 0 when
// /proc cannot tell.
inline int64_t own_status_bytes(std::string_view key) {
  const int fd = ::open("/proc/self/status", O_RDONLY | O_CLOEXEC);
  if (fd < 0) return 0;
  char buffer[8192];
  const ssize_t n = ::read(fd, buffer, sizeof buffer);
  ::close(fd);
  if (n <= 0) return 0;
  const std::string_view status(buffer, static_cast<size_t>(n));
  const size_t at = status.find(key);
  if (at == std::string_view::npos) return 0;
  const size_t digits = status.find_first_not_of(" \t", at + key.size());
  if (digits == std::string_view::npos) return 0;
  int64_t kib = 0;
  std::from_chars(status.data() + digits, status.data() + status.size(), kib);
  return kib * 1024;
}

// The peak since exec, in bytes; 0 when /proc cannot tell.
inline int64_t own_peak_rss_bytes() { return own_status_bytes("VmHWM:"); }

// The resident memory now, in bytes; 0 when /proc cannot tell.
inline int64_t own_rss_bytes() { return own_status_bytes("VmRSS:"); }

// Writes own_peak_rss_bytes() and a newline on standard output.
inline void print_own_peak_rss() {
  char text[24];
  char* end = std::to_chars(text, text + sizeof text - 1, own_peak_rss_bytes()).ptr;
  *end++ = '\n';
  [[maybe_unused]] const ssize_t written = ::write(STDOUT_FILENO, text, static_cast<size_t>(end - text));
}

}  // namespace tonvel_bench
