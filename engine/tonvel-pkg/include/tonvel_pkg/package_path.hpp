#pragma once
// Which paths a package may hold. A path is checked before it is written
// into an archive, when it is read out of one and again before it is
// written to disk, so a file name can never climb out of its folder, hide,
// or carry characters a file system treats specially.

#include <string_view>

namespace tonvel_pkg::archive {

// 1 to 200 bytes of non-empty parts separated by single "/", none of them
// ".." or beginning with "."; only ASCII letters, digits, ".", "_" and "-".
bool safe_name(std::string_view path);

// A safe name in one of the places a package keeps its files: the manifest,
// MANIFEST.sha256, CHANGELOG.md, README* and LICENSE* at the top; .tonvel
// sources under src/; .tonvel or .md under examples/ and tests/; .md or
// .txt under docs/.
bool allowed_in_package(std::string_view path);

}  // namespace tonvel_pkg::archive
