// Reads arbitrary bytes as a package file. Checks: nothing crashes, hangs or
// allocates beyond the limits; every file read is one a package may hold,
// within the size and count limits; what was read is written back and read
// again unchanged; and a MANIFEST.sha256 among the files reads without harm.

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string_view>

#include "tonvel_pkg/archive.hpp"
#include "tonvel_pkg/package_path.hpp"
#include "tonvel_pkg/sha256_manifest.hpp"

namespace {

void require(bool ok) {
  if (!ok) std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  using namespace tonvel_pkg::archive;
  const std::string_view bytes(reinterpret_cast<const char*>(data), size);
  (void)octal(bytes.substr(0, 12));
  auto files = read(bytes);
  if (!files) return 0;
  require(files->size() <= kMaxFiles);
  for (const auto& [path, content] : *files) {
    require(allowed_in_package(path));
    require(content.size() <= kMaxFileBytes);
  }
  // Rewriting may add one block over a reread limit-sized input; the
  // fuzzer's inputs are far smaller.
  auto again = write(*files);
  require(again.has_value() || size > kMaxArchiveBytes - kBlock);
  if (!again) return 0;
  auto back = read(*again);
  require(back.has_value() && *back == *files);
  if (auto listed = files->find(std::string(kManifestFile)); listed != files->end()) {
    (void)read_manifest_text(listed->second);
  }
  return 0;
}
