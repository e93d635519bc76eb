#pragma once
// Writing an audio file as its audio arrives: the samples are quantised,
// coded and written piece by piece into the atomic writer's temporary file
// in the destination's folder, the header is completed once the length is
// known, and the file takes its place only when `finish` succeeds. Memory
// stays the same whatever the length; the bytes are those that
// `write_audio_file` writes for the same audio and options.

#include <cstdint>
#include <expected>
#include <filesystem>
#include <memory>
#include <optional>
#include <span>
#include <string>

#include "tonvel_render/file.hpp"

namespace tonvel_render::file {

// Whether `create` refuses a destination that already exists, or leaves that
// to the caller (who writes several files and refuses each in turn just
// before it is finished). `finish` never replaces a file without the
// overwrite option either way.
enum class ExistingPath { RefuseAtCreate, CallerChecks };

class FileWriter {
 public:
  // Checks as `write_audio_file` does, in its order (an existing path
  // without `overwrite`, channels, rate, what the container stores, then,
  // when `frames` is known, the container's length limit) and creates the
  // temporary file.
  [[nodiscard]] static std::expected<FileWriter, std::string> create(
      const std::filesystem::path& path, uint32_t channels, uint32_t sample_rate, const EncodeOptions& options,
      std::optional<uint64_t> frames = std::nullopt, ExistingPath existing = ExistingPath::RefuseAtCreate);
  FileWriter(FileWriter&&) noexcept;
  FileWriter& operator=(FileWriter&&) noexcept;
  ~FileWriter();

  // Appends `frames` frames, one slice per channel. After a failure the
  // writer is spent and the temporary file is gone.
  [[nodiscard]] std::expected<void, std::string> write(std::span<const float* const> channels, uint64_t frames);

  // Completes the header, flushes the file to the device and moves it into
  // place (never over an existing file without `overwrite`).
  [[nodiscard]] std::expected<WriteReport, std::string> finish();

  uint64_t frames() const;

 private:
  struct State;
  explicit FileWriter(std::unique_ptr<State> state);
  std::unique_ptr<State> state_;
};

}  // namespace tonvel_render::file
