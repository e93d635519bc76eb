/*
 * Makes a uniquely named folder under the system temporary folder with mkdtemp and removes it
 * recursively on destruction. Whole files beneath it are written and read in binary mode.
 */
#include "tonvel_testing/temp_dir.hpp"

#include <stdlib.h>

#include <cerrno>
#include <fstream>
#include <sstream>
#include <stdexcept>
#include <system_error>

namespace tonvel_testing {

namespace fs = std::filesystem;

TempDir::TempDir(std::string_view prefix) {
  std::string templ = (fs::temp_directory_path() / (std::string(prefix) + "-XXXXXX")).string();
  // mkdtemp fills in the XXXXXX of the buffer in place, so templ then names the folder it created.
  if (::mkdtemp(templ.data()) == nullptr) {
    throw std::system_error(errno, std::generic_category(), "mkdtemp");
  }
  // The path is made canonical so that links in the temporary folder's path are resolved, as
  // path() promises.
  path_ = fs::canonical(templ);
}

TempDir::~TempDir() {
  // The error_code form keeps the destructor from throwing, and a failed removal is ignored.
  std::error_code ec;
  fs::remove_all(path_, ec);
}

void TempDir::write(std::string_view relative, std::string_view bytes) const {
  write_file(path_ / relative, bytes);
}

std::string TempDir::read(std::string_view relative) const { return read_file(path_ / relative); }

void write_file(const fs::path& path, std::string_view bytes) {
  if (path.has_parent_path()) fs::create_directories(path.parent_path());
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
  if (!out) throw std::runtime_error("cannot write " + path.string());
}

std::string read_file(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream s;
  // A file that cannot be opened yields no bytes, so the result is empty, as the tests expect for
  // a missing file.
  s << in.rdbuf();
  return s.str();
}

}  // namespace tonvel_testing
