/*
 * Reads a file under a byte bound and turns each read failure into an Io message that starts with
 * the path. read_source applies the source-size limit and also rejects text that is not valid
 * UTF-8.
 */
#include "tonvel_cli/read_source.hpp"

#include <fmt/format.h>

#include <cerrno>
#include <cstdint>
#include <string>
#include <system_error>

#include "tonvel_base/read_file.hpp"
#include "tonvel_base/utf8.hpp"

namespace tonvel_cli {

std::expected<std::string, Failure> read_limited(std::string_view path, std::uintmax_t limit,
                                                std::string_view too_large) {
  using tonvel_base::ReadStep;
  // Clamps the limit to size_t, where uintmax_t is wider than size_t.
  const std::size_t bound = limit < SIZE_MAX ? static_cast<std::size_t>(limit) : SIZE_MAX;
  auto text = tonvel_base::read_whole_file(std::string(path), bound);
  if (text) return std::move(*text);
  const tonvel_base::ReadFailure& failure = text.error();
  if (failure.step == ReadStep::TooLarge) return std::unexpected(Io{fmt::format("{}: {}", path, too_large)});
  // A directory reported as NotRegular with EISDIR falls through to the errno text, so the message
  // names the directory case instead of "not a regular file".
  if (failure.step == ReadStep::NotRegular && failure.error != EISDIR) {
    return std::unexpected(Io{fmt::format("{}: not a regular file", path)});
  }
  return std::unexpected(Io{fmt::format("{}: {}", path, std::generic_category().message(failure.error))});
}

std::expected<std::string, Failure> read_source(std::string_view path) {
  auto text = read_limited(path, kMaxSourceBytes, "larger than 4 MiB");
  if (!text) return text;
  if (!tonvel_base::valid_utf8(*text)) {
    return std::unexpected(Io{fmt::format("{}: the file is not valid UTF-8 text", path)});
  }
  return text;
}

}  // namespace tonvel_cli
