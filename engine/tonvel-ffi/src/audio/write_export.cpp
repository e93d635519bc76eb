// Writing a caller's mono or stereo buffer as an audio file.

#include <cmath>
#include <vector>

#include "tonvel_base/json_writer.hpp"
#include "tonvel_ffi/tonvel.h"
#include "tonvel_ffi/util/guard.hpp"
#include "tonvel_render/file.hpp"

namespace {

namespace file = tonvel_render::file;

// Frame counts above this are refused.
inline constexpr std::size_t kMaxWriteFrames = 2147483648ull;
// Passed as the dither seed for every write.
inline constexpr std::uint64_t kDitherSeed = 24301;
constexpr const char* kFlacSamples = "FLAC stores 16 or 24-bit integer samples";

// The success answer, with its keys in alphabetical order and "error" set to null.
std::string write_document(const file::WriteReport& report) {
  std::string out;
  tonvel_base::JsonWriter w(out, tonvel_base::JsonLayout::Compact);
  w.begin_object();
  w.key("bytes");
  w.unsigned_integer(report.bytes);
  w.key("clipped_samples");
  w.unsigned_integer(report.clipped_samples);
  w.key("error");
  w.null();
  w.key("frames");
  w.unsigned_integer(report.frames);
  w.key("ok");
  w.boolean(true);
  w.end_object();
  return out;
}

// The checks run in this order, so the first problem is the one reported.
[[nodiscard]] std::expected<file::WriteReport, std::string> write(std::string_view path,
                                                                  tonvel_render::AudioData& audio,
                                                                  std::uint32_t bit_depth, bool floating_point,
                                                                  bool dither, bool overwrite, double sample_rate) {
  const std::filesystem::path target(path);
  const std::optional<file::FileFormat> format = file::from_extension(target);
  // The file format comes only from the extension.
  if (!format) return std::unexpected("the file name must end in .wav, .aiff or .flac");
  const bool flac = *format == file::FileFormat::Flac;
  file::SampleFormat samples;
  // A floating-point request ignores bit_depth. FLAC accepts neither float nor 32-bit samples.
  if (floating_point) {
    if (flac) return std::unexpected(kFlacSamples);
    samples = file::SampleFormat::Float32;
  } else if (bit_depth == 16) {
    samples = file::SampleFormat::Pcm16;
  } else if (bit_depth == 24) {
    samples = file::SampleFormat::Pcm24;
  } else if (bit_depth == 32) {
    if (flac) return std::unexpected(kFlacSamples);
    samples = file::SampleFormat::Pcm32;
  } else {
    return std::unexpected("unsupported bit depth (16, 24, 32)");
  }
  // Dither applies only to 16 and 24-bit output. For float or 32-bit output the request is dropped
  // without error.
  const bool dithered = dither && (samples == file::SampleFormat::Pcm16 || samples == file::SampleFormat::Pcm24);
  if (!std::isfinite(sample_rate) || sample_rate < 8000.0 || sample_rate > 384000.0) {
    return std::unexpected("unsupported sample rate");
  }
  // The rate is rounded, for example 44100.4 becomes 44100.
  audio.sample_rate = static_cast<std::uint32_t>(std::round(sample_rate));
  return file::write_audio_file(target, audio,
                                {.seed = kDitherSeed, .sample_format = samples, .format = *format,
                                 .dither = dithered, .overwrite = overwrite});
}

}  // namespace

extern "C" {

char* tonvel_write_audio(const char* path, const float* left, const float* right, size_t frames, uint32_t bit_depth,
                         bool floating_point, bool dither, bool overwrite, double sample_rate) noexcept {
  using tonvel_ffi::util::error_json;
  // A null path and a path that is not valid UTF-8 get separate messages.
  if (path == nullptr) return tonvel_ffi::util::give(error_json("null pointer"));
  std::optional<std::string_view> text = tonvel_ffi::util::text_in(path);
  if (!text) return tonvel_ffi::util::give(error_json("the file name is not valid UTF-8"));
  // Left is required. With no right channel, the file is mono.
  if (left == nullptr || frames == 0 || frames > kMaxWriteFrames) {
    return tonvel_ffi::util::give(error_json("nothing to write"));
  }
  return tonvel_ffi::util::guard_json([&] {
    tonvel_render::AudioData audio;
    audio.channels.emplace_back(left, left + frames);
    // The right buffer is read for the same frame count as the left.
    if (right != nullptr) audio.channels.emplace_back(right, right + frames);
    std::expected<file::WriteReport, std::string> report =
        write(*text, audio, bit_depth, floating_point, dither, overwrite, sample_rate);
    // The first failed check's message becomes the error answer.
    if (!report) return error_json(report.error());
    return write_document(*report);
  });
}

}  // extern "C"
