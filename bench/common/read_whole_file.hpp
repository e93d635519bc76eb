#pragma once
// Reads a whole file into a string sized once from the file's length, so a
// loader program holds exactly the source bytes and nothing more (its peak
// memory is what the load benchmarks measure).

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <string>

namespace tonvel_bench {

inline bool read_whole_file(const char* path, std::string& out) {
  const int fd = ::open(path, O_RDONLY | O_CLOEXEC);
  if (fd < 0) return false;
  struct stat st {};
  bool ok = ::fstat(fd, &st) == 0;
  if (ok) {
    out.resize(static_cast<size_t>(st.st_size));
    size_t done = 0;
    while (ok && done < out.size()) {
      const ssize_t n = ::read(fd, out.data() + done, out.size() - done);
      ok = n > 0;
      if (ok) done += static_cast<size_t>(n);
    }
  }
  ::close(fd);
  return ok;
}

}  // namespace tonvel_bench
