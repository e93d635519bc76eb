#pragma once
// MANIFEST.sha256: one line per file of a package, "<64 hex digits>  <path>\n",
// in the order of the file map. Packing and installing write it; verifying
// reads it strictly; the installed-package check reads it leniently.

#include <expected>
#include <functional>
#include <map>
#include <string>
#include <string_view>

#include "tonvel_pkg/archive.hpp"

namespace tonvel_pkg::archive {

inline constexpr std::string_view kManifestFile = "MANIFEST.sha256";

// The list of every file of the map but MANIFEST.sha256 itself.
std::string manifest_text(const FileMap& files);

// Path to hash text as written (upper-case digits kept). The text must be
// UTF-8; a line without two blanks, a hash that is not 64 hexadecimal
// digits and a path listed twice are errors.
[[nodiscard]] std::expected<std::map<std::string, std::string>, std::string> read_manifest_text(std::string_view text);

// Hands each line to `line`: lines end at "\n" with a "\r" before it
// dropped; text after the last "\n" is a line only when it is not empty.
void for_each_manifest_line(std::string_view text, const std::function<void(std::string_view)>& line);

}  // namespace tonvel_pkg::archive
