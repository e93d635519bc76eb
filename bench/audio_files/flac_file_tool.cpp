// The FLAC codec as a whole program, the counterpart of `flac` in the
// audio-file benchmark: `encode in.wav out.flac` reads a 16- or 24-bit PCM
// WAV file a megabyte at a time and writes the FLAC stream block by block;
// `decode in.flac out.wav` reads the stream as it decodes and writes the
// samples as they come. Memory stays the same whatever the file's length.

#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <cstdio>
#include <cstring>
#include <string>
#include <string_view>
#include <vector>

#include "file/wav.hpp"
#include "flac/decoder.hpp"
#include "flac/encoder.hpp"

namespace {

namespace flac = tonvel_render::flac;
namespace file = tonvel_render::file;

// Each read in encode asks for at most this many bytes, and the buffer is rounded down to whole
// frames.
constexpr size_t kReadBytes = size_t{1} << 20;

// Keeps writing, because write may take fewer bytes than asked; false on an error or a write that
// takes nothing.
bool write_all(int fd, const uint8_t* p, size_t n) {
  while (n > 0) {
    const ssize_t w = ::write(fd, p, n);
    if (w <= 0) return false;
    p += w;
    n -= static_cast<size_t>(w);
  }
  return true;
}

// Returns fewer than n bytes only at end of file or on a read error, and the caller cannot tell
// the two apart.
size_t read_full(int fd, uint8_t* p, size_t n) {
  size_t got = 0;
  while (got < n) {
    const ssize_t r = ::read(fd, p + got, n - got);
    if (r <= 0) break;
    got += static_cast<size_t>(r);
  }
  return got;
}

// Little-endian, built from the last byte down so the first byte ends lowest: bytes 0x34, 0x12
// with bytes = 2 give 0x1234.
uint32_t le(const uint8_t* p, unsigned bytes) {
  uint32_t v = 0;
  for (unsigned i = bytes; i-- > 0;) v = (v << 8) | p[i];
  return v;
}

// Prints the message and gives exit status 1, so callers can return it directly.
int fail(const char* what) {
  std::fprintf(stderr, "flac_file_tool: %s\n", what);
  return 1;
}

int encode(const char* in_path, const char* out_path) {
  const int in = ::open(in_path, O_RDONLY);
  if (in < 0) return fail("cannot open the WAV file");
  // The chunks up to "data": fmt gives the layout.
  std::vector<uint8_t> head(12);
  if (read_full(in, head.data(), 12) != 12) return fail("not a WAV file");
  uint32_t channels = 0, rate = 0, bits = 0;
  for (;;) {
    uint8_t chunk[8];
    if (read_full(in, chunk, 8) != 8) return fail("no data chunk");
    const uint32_t size = le(chunk + 4, 4);
    // On "data" the loop stops with the file at the first sample. That chunk's size is ignored,
    // and samples are read until end of file.
    if (std::memcmp(chunk, "data", 4) == 0) break;
    // Chunk bodies are padded to an even length, so a size of 17 reads 18 bytes.
    std::vector<uint8_t> body(size + (size & 1));
    if (read_full(in, body.data(), body.size()) != body.size()) return fail("truncated chunk");
    if (std::memcmp(chunk, "fmt ", 4) == 0) {
      // Channels, rate and bits sit at offsets 2, 4 and 14 of fmt. Without a fmt chunk before data
      // they stay 0.
      channels = le(body.data() + 2, 2);
      rate = le(body.data() + 4, 4);
      bits = le(body.data() + 14, 2);
    }
  }
  auto encoder = flac::StreamEncoder::open(channels, rate, bits);
  if (!encoder) return fail(encoder.error().c_str());
  const int out = ::open(out_path, O_WRONLY | O_CREAT | O_TRUNC, 0644);
  if (out < 0) return fail("cannot create the FLAC file");
  const uint32_t bytes = bits / 8;
  const size_t frame_bytes = size_t{channels} * bytes;
  // For stereo 24-bit, frame_bytes is 6, so the buffer holds 174762 frames (1048572 bytes) and no
  // read splits a frame.
  std::vector<uint8_t> raw(kReadBytes / frame_bytes * frame_bytes);
  std::array<std::vector<int32_t>, 2> planar;
  std::vector<uint8_t> coded(flac::kStreamHeaderBytes);
  // Shifts left and back right to extend the sign: for 24 bits the shift is 8, and 0xFFFFFF
  // becomes -1.
  const int shift = 32 - static_cast<int>(bits);
  for (;;) {
    // A short last read keeps only whole frames, and a trailing partial frame is dropped.
    const size_t got = read_full(in, raw.data(), raw.size()) / frame_bytes;
    if (got == 0) break;
    std::array<const int32_t*, 2> starts{};
    for (uint32_t c = 0; c < channels; ++c) {
      planar[c].resize(got);
      // p starts at channel c's sample in the first frame and steps a whole frame per sample,
      // splitting the interleaved data into channels.
      const uint8_t* p = raw.data() + c * bytes;
      for (size_t i = 0; i < got; ++i, p += frame_bytes) {
        planar[c][i] = static_cast<int32_t>(le(p, bytes) << shift) >> shift;
      }
      starts[c] = planar[c].data();
    }
    if (auto ok = encoder->push(std::span(starts.data(), channels), got, coded); !ok) return fail(ok.error().c_str());
    if (!write_all(out, coded.data(), coded.size())) return fail("cannot write");
    // Cleared so the next push starts from an empty buffer.
    coded.clear();
  }
  // finish puts the remaining output into coded and returns the header, which then overwrites the
  // first bytes of the file through pwrite.
  const auto header = encoder->finish(coded);
  if (!write_all(out, coded.data(), coded.size())) return fail("cannot write");
  if (::pwrite(out, header.data(), header.size(), 0) != static_cast<ssize_t>(header.size())) return fail("cannot write");
  ::close(out);
  ::close(in);
  return 0;
}

// Returns 0 bytes at end of file, and an error only when read fails.
class FileSource : public flac::ByteSource {
 public:
  explicit FileSource(int fd) : fd_(fd) {}
  std::expected<size_t, std::string> read(uint8_t* into, size_t size) override {
    const ssize_t n = ::read(fd_, into, size);
    if (n < 0) return std::unexpected(std::string("cannot read"));
    return static_cast<size_t>(n);
  }

 private:
  int fd_;
};

// format writes a WAV header that counts zero frames, block appends interleaved samples, and
// finish rewrites the header with the frames counted. They must be called in that order.
class WavSink : public flac::BlockSink {
 public:
  explicit WavSink(int fd) : fd_(fd) {}
  std::expected<void, std::string> format(const flac::StreamFormat& f) override {
    format_ = f;
    // Bits rounded up to whole bytes: 16 gives 2 and 24 gives 3.
    bytes_ = (f.bits_per_sample + 7) / 8;
    auto header = header_for(0);
    if (!header) return std::unexpected(header.error());
    // Kept so finish can check that the rewritten header has the same length as the one written
    // first.
    header_size_ = header->size();
    if (!write_all(fd_, header->data(), header->size())) return std::unexpected(std::string("cannot write"));
    return {};
  }
  std::expected<void, std::string> block(std::span<const int32_t* const> channels, uint32_t frames) override {
    out_.resize(size_t{frames} * channels.size() * bytes_);
    uint8_t* p = out_.data();
    for (uint32_t i = 0; i < frames; ++i) {
      for (const int32_t* channel : channels) {
        const auto v = static_cast<uint32_t>(channel[i]);
        // Little-endian low bytes of the two's-complement value, so -1 at 16 bits becomes FF FF.
        for (uint32_t b = 0; b < bytes_; ++b) *p++ = static_cast<uint8_t>(v >> (8 * b));
      }
    }
    frames_ += frames;
    if (!write_all(fd_, out_.data(), out_.size())) return std::unexpected(std::string("cannot write"));
    return {};
  }
  bool finish() {
    auto header = header_for(frames_);
    return header && ::pwrite(fd_, header->data(), header->size(), 0) == static_cast<ssize_t>(header_size_);
  }

 private:
  std::expected<std::vector<uint8_t>, std::string> header_for(uint64_t frames) const {
    // Every depth other than 16 is written as Pcm24.
    const auto sf = format_.bits_per_sample == 16 ? file::SampleFormat::Pcm16 : file::SampleFormat::Pcm24;
    return file::wav_header(format_.channels, format_.sample_rate, sf, frames);
  }

  int fd_;
  flac::StreamFormat format_;
  uint32_t bytes_ = 0;
  size_t header_size_ = 0;
  uint64_t frames_ = 0;
  std::vector<uint8_t> out_;
};

int decode(const char* in_path, const char* out_path) {
  const int in = ::open(in_path, O_RDONLY);
  if (in < 0) return fail("cannot open the FLAC file");
  const int out = ::open(out_path, O_WRONLY | O_CREAT | O_TRUNC, 0644);
  if (out < 0) return fail("cannot create the WAV file");
  FileSource source(in);
  WavSink sink(out);
  auto decoded = flac::decode_stream(source, uint64_t{1} << 36, sink);
  if (!decoded) return fail(decoded.error().c_str());
  // Without this call the WAV header keeps its count of zero frames.
  if (!sink.finish()) return fail("cannot write");
  ::close(out);
  ::close(in);
  return 0;
}

}  // namespace

int main(int argc, char** argv) {
  // Wrong usage also exits with status 1.
  if (argc != 4) return fail("usage: flac_file_tool encode|decode <in> <out>");
  const std::string_view mode = argv[1];
  if (mode == "encode") return encode(argv[2], argv[3]);
  if (mode == "decode") return decode(argv[2], argv[3]);
  return fail("usage: flac_file_tool encode|decode <in> <out>");
}
