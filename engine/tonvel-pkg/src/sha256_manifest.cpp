/*
 * Writes and reads MANIFEST.sha256, the list of per-file hashes stored in a package. manifest_text
 * builds one line per file: the hex SHA-256, two spaces, then the path. read_manifest_text splits
 * such text back into a map from path to hash, refusing text that is not UTF-8, malformed lines
 * and repeated paths.
 */
#include "tonvel_pkg/sha256_manifest.hpp"

#include "tonvel_base/sha256.hpp"
#include "tonvel_base/utf8.hpp"

namespace tonvel_pkg::archive {
namespace {

// The number of hex digits in a SHA-256 digest: 32 bytes at two digits each.
constexpr std::size_t kHashDigits = 64;

bool hex_digit(char c) { return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'f') || (c >= 'A' && c <= 'F'); }

bool valid_hash(std::string_view hash) {
  if (hash.size() != kHashDigits) return false;
  for (char c : hash) {
    if (!hex_digit(c)) return false;
  }
  return true;
}

}  // namespace

// Lines follow the FileMap's iteration order; the manifest's own entry, if present, is left out.
std::string manifest_text(const FileMap& files) {
  std::string text;
  for (const auto& [path, bytes] : files) {
    if (path == kManifestFile) continue;
    text += tonvel_base::sha256::sha256_hex(bytes);
    text += "  ";
    text += path;
    text += '\n';
  }
  return text;
}

void for_each_manifest_line(std::string_view text, const std::function<void(std::string_view)>& line) {
  while (!text.empty()) {
    const std::size_t end = text.find('\n');
    // A last line without '\n' is still passed on, while a final '\n' does not produce an empty
    // extra line.
    if (end == std::string_view::npos) {
      line(text);
      return;
    }
    std::string_view one = text.substr(0, end);
    // Lines ending in \r\n are read the same as \n lines.
    if (one.ends_with('\r')) one.remove_suffix(1);
    line(one);
    text.remove_prefix(end + 1);
  }
}

// Empty text gives an empty map.
std::expected<std::map<std::string, std::string>, std::string> read_manifest_text(std::string_view text) {
  if (!tonvel_base::valid_utf8(text)) return std::unexpected(std::string("MANIFEST.sha256 is not text"));
  std::map<std::string, std::string> hashes;
  std::string error;
  for_each_manifest_line(text, [&](std::string_view line) {
    // After the first error the remaining lines are ignored, so the message reports the first bad
    // line.
    if (!error.empty()) return;
    // The split is at the first double space, so the path is everything after it.
    const std::size_t split = line.find("  ");
    if (split == std::string_view::npos) {
      error = "MANIFEST.sha256 has a malformed line";
      return;
    }
    const std::string_view hash = line.substr(0, split);
    const std::string_view path = line.substr(split + 2);
    // emplace fails on a path already seen, which makes a repeated entry an error even when both
    // hashes agree.
    if (!valid_hash(hash) || !hashes.emplace(std::string(path), std::string(hash)).second) {
      error = "MANIFEST.sha256 has a malformed or repeated line";
    }
  });
  if (!error.empty()) return std::unexpected(std::move(error));
  return hashes;
}

}  // namespace tonvel_pkg::archive
