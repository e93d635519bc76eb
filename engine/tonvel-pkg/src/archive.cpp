/*
 * Writes and reads ustar package archives. write checks every file first (allowed path, size, a
 * header split that fits, the total) and only then emits, in map order, a header with fixed mode,
 * owner and time, the bytes and NUL padding, then two zero blocks. read walks block by block: it
 * checks magic and checksum and joins prefix and name. By type flag it then collects a regular
 * file, skips a safe folder entry or refuses the whole archive, stopping at the first all-zero
 * header.
 */
#include "tonvel_pkg/archive.hpp"

#include <algorithm>
#include <array>
#include <cstring>

#include <fmt/format.h>

#include "tonvel_pkg/package_path.hpp"

namespace tonvel_pkg::archive {
namespace {

// The ustar header fields this package manager writes or reads.
struct Field {
  std::size_t offset;
  std::size_t length;
};
constexpr Field kName{0, 100};
constexpr Field kMode{100, 8};
constexpr Field kUid{108, 8};
constexpr Field kGid{116, 8};
constexpr Field kSize{124, 12};
constexpr Field kMtime{136, 12};
constexpr Field kChksum{148, 8};
constexpr Field kTypeflag{156, 1};
constexpr Field kMagic{257, 6};
constexpr Field kVersion{263, 2};
constexpr Field kPrefix{345, 155};

using Header = std::array<char, kBlock>;

// Rounds up to whole blocks: 0 stays 0, 1 and 512 become 512, and 513 becomes 1024.
std::size_t padded(std::size_t size) { return (size + kBlock - 1) / kBlock * kBlock; }

std::string_view field_of(std::string_view header, Field f) { return header.substr(f.offset, f.length); }

// Copies without a terminator or bounds check, so the text must fit the field; the
// zero-initialised header supplies the NULs after it.
void put(Header& h, Field f, std::string_view text) { std::copy(text.begin(), text.end(), h.begin() + static_cast<std::ptrdiff_t>(f.offset)); }

// The sum of the header's bytes as unsigned values, the checksum field
// counted as eight blanks.
std::uint64_t header_sum(std::string_view header) {
  std::uint64_t sum = 0;
  for (std::size_t i = 0; i < kBlock; ++i) {
    const bool in_chksum = i >= kChksum.offset && i < kChksum.offset + kChksum.length;
    // Counting the checksum bytes as blanks lets the same sum serve before the field is filled and
    // when checking a filled one: an all-zero header sums to 8 × 32 = 256.
    sum += in_chksum ? static_cast<unsigned char>(' ') : static_cast<unsigned char>(header[i]);
  }
  return sum;
}

// Where a path goes in the header: whole into name when it fits, otherwise
// split at the first "/" that leaves at most 155 bytes before it (prefix)
// and at most 100 after it (name). Nothing when no "/" qualifies.
std::optional<std::pair<std::string_view, std::string_view>> split_path(std::string_view path) {
  if (path.size() <= kName.length) return std::pair{std::string_view(), path};
  for (std::size_t slash = path.find('/'); slash != std::string_view::npos && slash <= kPrefix.length;
       slash = path.find('/', slash + 1)) {
    // The first slash whose remainder fits wins. In a 180-byte path with slashes at 70 and 120,
    // the 109 bytes after 70 are too long, so the prefix is the first 120 bytes and the name the
    // last 59.
    if (path.size() - slash - 1 <= kName.length) return std::pair{path.substr(0, slash), path.substr(slash + 1)};
  }
  return std::nullopt;
}

[[nodiscard]] std::expected<Header, std::string> header_for(std::string_view path, std::size_t size) {
  const auto split = split_path(path);
  if (!split) return std::unexpected(fmt::format("'{}' is too long", path));
  // Zero-initialised, so every byte no field writes, including each text's terminator, is NUL;
  // mode 0644, owner 0 and time 0 keep the bytes independent of the machine.
  Header h{};
  put(h, kName, split->second);
  put(h, kMode, "0000644");
  put(h, kUid, "0000000");
  put(h, kGid, "0000000");
  // Eleven octal digits and the NUL after them; the 4 MiB file limit needs only eight digits.
  put(h, kSize, fmt::format("{:011o}", size));
  put(h, kMtime, "00000000000");
  put(h, kTypeflag, "0");
  put(h, kMagic, "ustar");
  put(h, kVersion, "00");
  put(h, kPrefix, split->first);
  // Six digits, a NUL and a blank: the largest sum, 512 × 255, needs six.
  const std::string chksum = fmt::format("{:06o}", header_sum(std::string_view(h.data(), h.size())));
  // Written only after summing, since the sum treats this field as blanks whatever it holds; byte
  // 6 stays NUL and byte 7 becomes the blank.
  put(h, kChksum, chksum);
  h[kChksum.offset + 7] = ' ';
  return h;
}

// A text field: its bytes up to the first NUL.
std::string_view text_field(std::string_view header, Field f) {
  const std::string_view s = field_of(header, f);
  return s.substr(0, std::min(s.find('\0'), s.size()));
}

bool all_zero(std::string_view block) {
  return std::all_of(block.begin(), block.end(), [](char c) { return c == '\0'; });
}

bool is_white_space(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\v' || c == '\f' || c == '\r'; }

}  // namespace

std::optional<std::uint64_t> octal(std::string_view field) {
  // Cuts at the first NUL or blank; the two-byte view is needed so the NUL is among the characters
  // searched. "0000644 \0" leaves "0000644".
  std::string_view text = field.substr(0, std::min(field.find_first_of(std::string_view("\0 ", 2)), field.size()));
  if (text.empty()) return 0;
  while (!text.empty() && is_white_space(text.front())) text.remove_prefix(1);
  while (!text.empty() && is_white_space(text.back())) text.remove_suffix(1);
  if (text.starts_with('+')) text.remove_prefix(1);
  if (text.empty()) return std::nullopt;
  std::uint64_t value = 0;
  for (char c : text) {
    if (c < '0' || c > '7') return std::nullopt;
    // Shifting left by three would drop high bits once the value exceeds UINT64_MAX >> 3, so such
    // a field is refused instead of wrapping.
    if (value > (UINT64_MAX >> 3)) return std::nullopt;
    value = value << 3 | static_cast<std::uint64_t>(c - '0');
  }
  return value;
}

std::expected<std::string, std::string> write(const FileMap& files) {
  if (files.size() > kMaxFiles) return std::unexpected(std::string("the package has too many files"));
  // The total starts with the two terminator blocks and adds a header plus padded data per file:
  // one 100-byte file makes 1024 + 512 + 512 = 2048 bytes.
  std::size_t total = 2 * kBlock;
  for (const auto& [path, bytes] : files) {
    if (!allowed_in_package(path)) return std::unexpected(fmt::format("'{}' is not allowed in a package", path));
    if (bytes.size() > kMaxFileBytes) {
      return std::unexpected(fmt::format("'{}' is larger than {} MiB", path, kMaxFileMiB));
    }
    if (!split_path(path)) return std::unexpected(fmt::format("'{}' is too long", path));
    total += kBlock + padded(bytes.size());
  }
  if (total > kMaxArchiveBytes) {
    return std::unexpected(fmt::format("the package is larger than {} MiB", kMaxArchiveMiB));
  }
  std::string out;
  out.reserve(total);
  for (const auto& [path, bytes] : files) {
    std::expected<Header, std::string> h = header_for(path, bytes.size());
    if (!h) return std::unexpected(std::move(h.error()));
    out.append(h->data(), h->size());
    out += bytes;
    out.append(padded(bytes.size()) - bytes.size(), '\0');
  }
  out.append(2 * kBlock, '\0');
  return out;
}

std::expected<FileMap, std::string> read(std::string_view bytes) {
  using std::unexpected;
  if (bytes.size() > kMaxArchiveBytes) {
    return unexpected(fmt::format("the archive is larger than {} MiB", kMaxArchiveMiB));
  }
  if (bytes.size() < 2 * kBlock || bytes.size() % kBlock != 0) {
    return unexpected(std::string("not a package archive (bad length)"));
  }
  FileMap files;
  std::uint64_t total = 0;
  std::size_t pos = 0;
  for (;;) {
    const std::string_view header = bytes.substr(pos, kBlock);
    // The first all-zero header ends the archive with the files gathered so far; the blocks after
    // it are not examined.
    if (all_zero(header)) return files;
    // Only the first five magic bytes are compared, so the sixth may be anything.
    if (field_of(header, kMagic).substr(0, 5) != "ustar") {
      return unexpected(std::string("not a package archive (not ustar)"));
    }
    const std::optional<std::uint64_t> chksum = octal(field_of(header, kChksum));
    if (!chksum) return unexpected(std::string("corrupt header checksum"));
    if (*chksum != header_sum(header)) return unexpected(std::string("corrupt header (checksum mismatch)"));
    std::string path(text_field(header, kName));
    if (const std::string_view prefix = text_field(header, kPrefix); !prefix.empty()) {
      path = fmt::format("{}/{}", prefix, path);
    }
    const std::optional<std::uint64_t> size = octal(field_of(header, kSize));
    if (!size) return unexpected(std::string("corrupt size"));
    pos += kBlock;
    const char type = header[kTypeflag.offset];
    switch (type) {
      case '\0':
      case '0': {
        if (!allowed_in_package(path)) return unexpected(fmt::format("'{}' is not allowed in a package", path));
        if (*size > kMaxFileBytes) {
          return unexpected(fmt::format("'{}' is larger than {} MiB", path, kMaxFileMiB));
        }
        total += *size;
        // Checked before inserting, so the map never exceeds kMaxFiles entries; total counts file
        // bytes only, not headers or padding.
        if (total > kMaxArchiveBytes || files.size() >= kMaxFiles) {
          return unexpected(std::string("the package has too many or too large files"));
        }
        // The end-of-loop check keeps pos within the length, so the subtraction cannot wrap. Since
        // pos and the length are both multiples of 512, data that fits also fits with its padding.
        if (*size > bytes.size() - pos) return unexpected(std::string("the archive is truncated"));
        const auto n = static_cast<std::size_t>(*size);
        if (!files.emplace(path, std::string(bytes.substr(pos, n))).second) {
          return unexpected(fmt::format("'{}' appears twice", path));
        }
        pos += padded(n);
        break;
      }
      case '1':
      case '2': return unexpected(fmt::format("'{}' is a link; packages may not contain links", path));
      case '5': {
        std::string_view folder = path;
        while (folder.ends_with('/')) folder.remove_suffix(1);
        // Trailing slashes are dropped before the name check; a folder entry must carry no data
        // and adds nothing to the map.
        if (*size != 0 || !safe_name(folder)) return unexpected(fmt::format("unsafe directory entry '{}'", path));
        break;
      }
      default:
        return unexpected(
            fmt::format("'{}' has an entry type that packages may not contain ({})", path, type));
    }
    // Each loop needs a full header block ahead; an archive that runs out before an all-zero block
    // is refused.
    if (bytes.size() - pos < kBlock) return unexpected(std::string("the archive ends without its terminator"));
  }
}

}  // namespace tonvel_pkg::archive
