/*
 * Copies one outside file into a package's assets/ folder under a name taken from its content.
 * import_asset checks the source with stat and makes sure assets/ is a real folder. It then
 * streams the source into a uniquely named temporary file in that folder, feeding each chunk to
 * SHA-256 as it goes, and syncs it. Finally it renames the temporary file, without replacing
 * anything, to the first 16 hex digits of the digest plus the cleaned extension. The manifest is
 * not touched; the caller records the returned entry.
 */
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <cstring>
#include <memory>
#include <random>
#include <vector>

#include <fmt/format.h>
#include <unicode/uchar.h>
#include <unicode/ustring.h>
#include <unicode/utf8.h>

#include "package_paths.hpp"
#include "tonvel_base/atomic_file.hpp"
#include "tonvel_base/sha256.hpp"
#include "tonvel_project/bundle.hpp"

namespace tonvel_project {

namespace fs = std::filesystem;
using namespace package_paths;

namespace {

// The source is read once, in chunks of this size, hashed and copied as it
// is read, so the whole file is never held in memory.
constexpr std::size_t kChunkBytes = 1'048'576;
// The stored name is this many hex digits of the content's SHA-256.
constexpr std::size_t kStoredDigits = 16;

// Only the file name goes into the message, so "/music/Take 1.wav" failing with a reason gives
// "cannot import Take 1.wav: <reason>".
FileSystemError fs_error(const fs::path& path, const std::string& reason) {
  return FileSystemError{fmt::format("cannot import {}: {}", path.filename().string(), reason)};
}

// The extension in lower case (full Unicode mapping) with only letters and
// numbers kept: "Take 1.WAV" → "wav", "x.M p3!" → "mp3", "x.!!" → "".
std::string cleaned_extension(std::string_view name) {
  const std::string_view ext = extension_of(name);
  std::string out;
  // Walks the extension as UTF-8 code points; U8_NEXT advances i itself and yields a negative c
  // for an ill-formed sequence, which the test below drops.
  for (int32_t i = 0; i < static_cast<int32_t>(ext.size());) {
    UChar32 c = 0;
    U8_NEXT(reinterpret_cast<const uint8_t*>(ext.data()), i, static_cast<int32_t>(ext.size()), c);
    if (c < 0 || !(u_hasBinaryProperty(c, UCHAR_ALPHABETIC) ||
                   u_getIntPropertyValue(c, UCHAR_NUMERIC_TYPE) != U_NT_NONE)) {
      continue;
    }
    UChar in[2];
    int32_t in_len = 0;
    // u_strToLower works on UTF-16, so each kept code point is re-encoded first; the root locale
    // "" keeps the lowering the same on every machine.
    U16_APPEND_UNSAFE(in, in_len, c);
    UChar lower[8];
    UErrorCode status = U_ZERO_ERROR;
    // Full case mapping can turn one character into several, which is why the output buffer is
    // larger than the input.
    const int32_t lower_len = u_strToLower(lower, 8, in, in_len, "", &status);
    // A character whose lowering fails is dropped rather than failing the import.
    if (U_FAILURE(status)) continue;
    for (int32_t k = 0; k < lower_len;) {
      UChar32 lc = 0;
      U16_NEXT(lower, k, lower_len, lc);
      char bytes[4];
      int32_t n = 0;
      U8_APPEND_UNSAFE(bytes, n, lc);
      out.append(bytes, static_cast<std::size_t>(n));
    }
  }
  return out;
}

// Closes its descriptor on every return path, including the early error returns of import_asset.
struct Fd {
  int fd = -1;
  ~Fd() {
    if (fd >= 0) ::close(fd);
  }
};

// A new temporary file in `folder` that no other import can share.
int open_temporary(const fs::path& folder, fs::path& name) {
  // Names combine the process id with a random 32-bit value; O_EXCL makes a clash fail with
  // EEXIST, and only that error triggers another try.
  std::random_device random;
  for (int attempt = 0; attempt < 100; ++attempt) {
    name = folder / fmt::format(".import-{}-{:08x}", ::getpid(), random());
    // O_NOFOLLOW refuses to open through a link planted at the chosen name; any other failure is
    // returned at once with errno set for the caller's strerror.
    const int fd = ::open(name.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0666);
    if (fd >= 0 || errno != EEXIST) return fd;
  }
  // After 100 clashes errno is set explicitly so the caller still reports a meaningful reason.
  errno = EEXIST;
  return -1;
}

// write may accept fewer bytes than asked, so this loops until all are written; EINTR is retried,
// and any other error returns false with errno left for the caller.
bool write_all(int fd, const char* data, std::size_t size) {
  while (size > 0) {
    const ssize_t n = ::write(fd, data, size);
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) return false;
    data += n;
    size -= static_cast<std::size_t>(n);
  }
  return true;
}

}  // namespace

std::expected<ProjectManifest::AssetEntry, PackageError> TonvelProjectBundle::import_asset(const fs::path& source,
                                                                                           const fs::path& package,
                                                                                           AssetImportLimits limits) {
  const std::string original_name = source.filename().string();
  struct stat st {};
  // stat follows links, so a link to a regular file is imported as its target; folders, devices
  // and the like are refused next.
  if (::stat(source.c_str(), &st) != 0) return std::unexpected(PackageError(fs_error(source, std::strerror(errno))));
  if (!S_ISREG(st.st_mode)) return std::unexpected(PackageError(fs_error(source, "it is not a regular file")));
  // The size is checked before anything is created; a file of exactly max_bytes passes.
  if (static_cast<std::uint64_t>(st.st_size) > limits.max_bytes) {
    return std::unexpected(PackageError(ProjectError::too_large(original_name)));
  }

  Fd in{::open(source.c_str(), O_RDONLY | O_CLOEXEC)};
  if (in.fd < 0) return std::unexpected(PackageError(fs_error(source, std::strerror(errno))));

  const fs::path assets = package / kAssetsFolder;
  std::error_code ec;
  // Its error is not checked; a package folder that could not be made surfaces as a failure of the
  // mkdir or lstat below.
  fs::create_directories(package, ec);
  struct stat ast {};
  // mkdir runs only when assets/ does not exist yet; EEXIST is tolerated for a folder that another
  // import made in between.
  if (::lstat(assets.c_str(), &ast) != 0 && ::mkdir(assets.c_str(), 0777) != 0 && errno != EEXIST) {
    return std::unexpected(PackageError(fs_error(source, std::strerror(errno))));
  }
  // lstat again, so a link or file sitting at assets/ is refused and the copy is never written
  // through a link.
  if (::lstat(assets.c_str(), &ast) != 0 || !S_ISDIR(ast.st_mode)) {
    return std::unexpected(PackageError(fs_error(source, "the package's assets folder is not a folder")));
  }

  // Started before the temporary file exists, so a digest that cannot start
  // leaves nothing behind.
  tonvel_base::sha256::Sha256 digest;
  fs::path temporary;
  Fd out{open_temporary(assets, temporary)};
  if (out.fd < 0) return std::unexpected(PackageError(fs_error(source, std::strerror(errno))));
  // Once the temporary file exists, every failure goes through here so the partial copy is
  // unlinked before returning.
  auto discard = [&](const std::string& reason) -> std::unexpected<PackageError> {
    ::unlink(temporary.c_str());
    return std::unexpected(PackageError(fs_error(source, reason)));
  };

  std::vector<char> chunk(kChunkBytes);
  for (;;) {
    const ssize_t n = ::read(in.fd, chunk.data(), chunk.size());
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) return discard(std::strerror(errno));
    if (n == 0) break;
    digest.update(std::string_view(chunk.data(), static_cast<std::size_t>(n)));
    if (!write_all(out.fd, chunk.data(), static_cast<std::size_t>(n))) return discard(std::strerror(errno));
  }
  // The copy is flushed to disk before it receives its final name.
  if (::fsync(out.fd) != 0) return discard(std::strerror(errno));

  struct stat hashed {};
  ProjectManifest::AssetEntry entry;
  entry.original_name = original_name;
  // The size comes from the open source descriptor as it is now, not from the earlier stat; it is
  // 0 when fstat fails.
  entry.bytes = ::fstat(in.fd, &hashed) == 0 ? static_cast<std::int64_t>(hashed.st_size) : 0;
  entry.sha256 = digest.finish_hex();
  const std::string ext = cleaned_extension(original_name);
  // A digest with "Take 1.WAV" gives "<16 digits>.wav"; a name with no usable extension gives the
  // 16 digits alone.
  entry.file = entry.sha256.substr(0, kStoredDigits) + (ext.empty() ? "" : "." + ext);

  // Equal stored names mean equal content: an existing file stays untouched.
  const fs::path stored = assets / entry.file;
  // On EEXIST the temporary copy is removed and the entry is still returned as success; any other
  // rename error fails the import.
  if (auto moved = tonvel_base::rename_no_replace(temporary, stored); !moved) {
    ::unlink(temporary.c_str());
    if (moved.error() != EEXIST) return std::unexpected(PackageError(fs_error(source, std::strerror(moved.error()))));
  }
  return entry;
}

}  // namespace tonvel_project
