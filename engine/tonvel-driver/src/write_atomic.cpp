/*
 * Writes bytes to a path through tonvel_base::write_atomic and turns each kind of failure it
 * reports into a message naming the path.
 */
#include "tonvel_driver/write_atomic.hpp"

#include <fmt/format.h>

#include "tonvel_base/atomic_file.hpp"

namespace tonvel_driver {

std::expected<void, std::string> write_atomic(const std::filesystem::path& path, std::string_view bytes,
                                              bool overwrite, std::optional<unsigned> mode) {
  using tonvel_base::AtomicWriteFailure;
  auto written = tonvel_base::write_atomic(path, bytes, overwrite, mode);
  if (written) return {};
  const std::string& reason = written.error().reason;
  // The reason from the lower layer is added only to write and replace failures; the other two
  // messages stand on their own.
  switch (written.error().failure) {
    case AtomicWriteFailure::Exists: return std::unexpected(fmt::format("{} already exists", path.string()));
    case AtomicWriteFailure::NoFileName: return std::unexpected(std::string("the path has no file name"));
    case AtomicWriteFailure::Write:
      return std::unexpected(fmt::format("cannot write {}: {}", path.string(), reason));
    case AtomicWriteFailure::Replace:
      return std::unexpected(fmt::format("cannot replace {}: {}", path.string(), reason));
  }
  // Reached only when the failure value matches none of the cases above; it falls back to the
  // generic write message.
  return std::unexpected(fmt::format("cannot write {}: {}", path.string(), reason));
}

}  // namespace tonvel_driver
