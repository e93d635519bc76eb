#pragma once
// Rendered stereo audio kept on disk until it can be written out: a render
// that is normalised must be measured whole before its first sample is
// written, and holding a long mix and its stems in memory would take
// gigabytes. The spool is an unnamed temporary file in the destination's
// folder (removed by the system when it is closed, also after a crash),
// written frame by frame as 32-bit floats and read back in pieces.

#include <cstdint>
#include <expected>
#include <filesystem>
#include <span>
#include <string>
#include <vector>

namespace tonvel_driver {

class RenderSpool {
 public:
  // A spool for the file that will be written at `destination`; failures
  // name that path.
  [[nodiscard]] static std::expected<RenderSpool, std::string> create(const std::filesystem::path& destination);
  RenderSpool(RenderSpool&& other) noexcept;
  RenderSpool& operator=(RenderSpool&& other) noexcept;
  RenderSpool(const RenderSpool&) = delete;
  RenderSpool& operator=(const RenderSpool&) = delete;
  ~RenderSpool();

  [[nodiscard]] std::expected<void, std::string> append(std::span<const float> left, std::span<const float> right);
  // Everything appended is readable after this.
  [[nodiscard]] std::expected<void, std::string> flush();
  // Frames [first, first + left.size()) into `left` and `right`.
  [[nodiscard]] std::expected<void, std::string> read(std::uint64_t first, std::span<float> left,
                                                      std::span<float> right);
  std::uint64_t frames() const { return frames_; }

 private:
  RenderSpool() = default;
  std::string failure(int err) const;

  std::filesystem::path destination_;
  int fd_ = -1;
  std::uint64_t frames_ = 0;
  std::uint64_t written_bytes_ = 0;
  std::vector<float> pending_;  // interleaved
  std::vector<float> scratch_;
};

}  // namespace tonvel_driver
