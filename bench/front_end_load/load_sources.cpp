// The child program of the fresh-process load benchmark: reads each source
// file named on the command line into memory, lexes and parses it, and
// keeps every tree until all are done, as a compiler holding a project does.
// Exit code 0 when every file parsed without errors, 1 otherwise, 2 when a
// file could not be read.

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <string>
#include <vector>

#include "tonvel_parser/parser.hpp"

namespace {

bool read_whole(const char* path, std::string& out) {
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

}  // namespace

int main(int argc, char** argv) {
  std::vector<std::string> texts(static_cast<size_t>(argc > 1 ? argc - 1 : 0));
  std::vector<tonvel_parser::parser::Parsed> trees;
  trees.reserve(texts.size());
  bool clean = true;
  for (size_t i = 0; i < texts.size(); ++i) {
    if (!read_whole(argv[i + 1], texts[i])) return 2;
    trees.push_back(tonvel_parser::parser::parse(texts[i], static_cast<uint32_t>(i)));
    clean = clean && !trees.back().has_errors();
  }
  return clean ? 0 : 1;
}
