/*
 * Keeps rendered stereo audio in a disk spool and moves frames through it. create opens the file
 * in the destination's folder. append interleaves left and right samples into pending_ and hands
 * them to flush once enough collect. flush writes pending_ at offset written_bytes_, and read
 * pulls frames back by position into separate channel spans. Both use positioned I/O, so no shared
 * file position is moved, and frames still in pending_ are not in the file until flush. fd_ has
 * one owner: a move hands it over and leaves -1 behind, and the destructor closes it.
 */
#include "render_spool.hpp"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <string>
#include <utility>

#include <fmt/format.h>

namespace tonvel_driver {
namespace {

// Frames collected before they go to the file.
constexpr std::size_t kSpoolFlushFrames = std::size_t{1} << 17;

}  // namespace

std::expected<RenderSpool, std::string> RenderSpool::create(const std::filesystem::path& destination) {
  RenderSpool spool;
  spool.destination_ = destination;
  const std::filesystem::path folder =
      destination.has_parent_path() ? destination.parent_path() : std::filesystem::path(".");
  // O_TMPFILE opens a file with no name in the folder, readable and writable only by the owner.
  spool.fd_ = ::open(folder.c_str(), O_TMPFILE | O_RDWR | O_CLOEXEC, 0600);
  // Only these three errors try the named fallback; any other open error fails straight away
  // below.
  if (spool.fd_ < 0 && (errno == EOPNOTSUPP || errno == EISDIR || errno == EINVAL)) {
    // A file system without unnamed files: a private named one, unlinked
    // at once.
    std::string name = (folder / ".tonvel-spool-XXXXXX").string();
    // mkostemp fills in the XXXXXX of name in place, which is why it gets the writable buffer;
    // unlink then uses the filled-in name.
    spool.fd_ = ::mkostemp(name.data(), O_CLOEXEC);
    if (spool.fd_ >= 0) ::unlink(name.c_str());
  }
  // destination_ is already set, so the message names the destination rather than the folder;
  // errno comes from open or mkostemp.
  if (spool.fd_ < 0) return std::unexpected(spool.failure(errno));
  return spool;
}

RenderSpool::RenderSpool(RenderSpool&& other) noexcept
    : destination_(std::move(other.destination_)),
      fd_(std::exchange(other.fd_, -1)),
      frames_(other.frames_),
      written_bytes_(other.written_bytes_),
      pending_(std::move(other.pending_)),
      scratch_(std::move(other.scratch_)) {}

RenderSpool& RenderSpool::operator=(RenderSpool&& other) noexcept {
  if (this != &other) {
    // The descriptor held so far is closed before another is taken over; otherwise it would stay
    // open with no owner.
    if (fd_ >= 0) ::close(fd_);
    destination_ = std::move(other.destination_);
    fd_ = std::exchange(other.fd_, -1);
    frames_ = other.frames_;
    written_bytes_ = other.written_bytes_;
    pending_ = std::move(other.pending_);
    scratch_ = std::move(other.scratch_);
  }
  return *this;
}

RenderSpool::~RenderSpool() {
  if (fd_ >= 0) ::close(fd_);
}

std::string RenderSpool::failure(int err) const {
  return fmt::format("cannot write {}: {}", destination_.string(), std::strerror(err));
}

std::expected<void, std::string> RenderSpool::append(std::span<const float> left, std::span<const float> right) {
  for (std::size_t i = 0; i < left.size(); ++i) {
    pending_.push_back(left[i]);
    pending_.push_back(right[i]);
  }
  frames_ += left.size();
  // The threshold counts floats, two per frame: 2 × 131072 = 262144 floats, 1 MiB. One large
  // append can overshoot it before flushing.
  if (pending_.size() >= 2 * kSpoolFlushFrames) return flush();
  return {};
}

std::expected<void, std::string> RenderSpool::flush() {
  const auto* p = reinterpret_cast<const char*>(pending_.data());
  std::size_t left = pending_.size() * sizeof(float);
  while (left > 0) {
    // pwrite may write less than asked; the loop advances p, left and written_bytes_ by what was
    // written until the whole buffer is out.
    const ssize_t n = ::pwrite(fd_, p, left, static_cast<off_t>(written_bytes_));
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) return std::unexpected(failure(errno));
    p += n;
    left -= static_cast<std::size_t>(n);
    written_bytes_ += static_cast<std::uint64_t>(n);
  }
  pending_.clear();
  return {};
}

std::expected<void, std::string> RenderSpool::read(std::uint64_t first, std::span<float> left,
                                                   std::span<float> right) {
  scratch_.resize(2 * left.size());
  auto* p = reinterpret_cast<char*>(scratch_.data());
  std::size_t wanted = scratch_.size() * sizeof(float);
  // Each frame is two floats, so frame 1000 starts at byte 1000 × 2 × 4 = 8000.
  auto at = static_cast<off_t>(first * 2 * sizeof(float));
  while (wanted > 0) {
    const ssize_t n = ::pread(fd_, p, wanted, at);
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) return std::unexpected(failure(errno));
    // A zero-byte read means the range runs past what has been written, reported as EIO.
    if (n == 0) return std::unexpected(failure(EIO));
    p += n;
    at += n;
    wanted -= static_cast<std::size_t>(n);
  }
  // Even positions of scratch_ hold the left channel and odd positions the right.
  for (std::size_t i = 0; i < left.size(); ++i) {
    left[i] = scratch_[2 * i];
    right[i] = scratch_[2 * i + 1];
  }
  return {};
}

}  // namespace tonvel_driver
