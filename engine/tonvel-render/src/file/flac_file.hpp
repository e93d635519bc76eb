#pragma once
// FLAC files, read through the stream decoder straight into float channels.

#include <expected>
#include <string>

#include "tonvel_render/file.hpp"

namespace tonvel_render::file {

class FileBytes;

// A file that starts "fLaC". The decoder's messages are returned as they
// are; a stream of more channels than the limit is refused after it has
// decoded.
[[nodiscard]] std::expected<DecodedFile, std::string> read_flac(FileBytes& bytes, const ReadLimits& limits);

}  // namespace tonvel_render::file
