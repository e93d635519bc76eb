#pragma once
// The editor's byte stream cut into messages: header lines ending in "\n",
// of which only Content-Length counts, an empty line, then exactly that many
// bytes of body. Answers go out with one Content-Length header each.

#include <array>
#include <cstddef>
#include <cstdint>
#include <expected>
#include <optional>
#include <string>
#include <string_view>

namespace tonvel_lsp {

// 16 MiB, the limit itself allowed: no editor request comes near it, and it
// bounds what one message can make the server allocate before it is parsed.
inline constexpr std::uint64_t kMaxBodyBytes = 16777216;

// 4 KiB, line end included: real header lines (Content-Length,
// Content-Type) are a few dozen bytes; a longer line is a framing error, so
// input without line breaks cannot make the server hold it all.
inline constexpr std::size_t kMaxHeaderLineBytes = 4096;

// 8 KiB: header lines are short and bodies are read in one exact-size read
// past whatever the buffer already holds.
inline constexpr std::size_t kReadBufferBytes = 8192;

// Where the framed messages come from (standard input, or memory in tests).
class ByteInput {
 public:
  virtual ~ByteInput() = default;
  // Up to `size` bytes into `into`: the count read, 0 at the end of input,
  // or a negative number when the input cannot be read.
  virtual std::ptrdiff_t read(char* into, std::size_t size) = 0;
};

// Where the framed answers go.
class ByteOutput {
 public:
  virtual ~ByteOutput() = default;
  // False when the bytes could not all be written.
  virtual bool write(std::string_view bytes) = 0;
  virtual bool flush() = 0;
};

enum class FrameError : std::uint8_t {
  Read,           // the input could not be read
  HeaderNotUtf8,  // a header line is not valid UTF-8
  HeaderTooLong,  // a header line is longer than kMaxHeaderLineBytes
  BadLength,      // "missing or oversized Content-Length"
  Truncated,      // the input ended inside a body
};

// The text of a framing error, for the server's own records; never written
// to either output stream.
std::string_view frame_error_text(FrameError error);

// The value of a Content-Length header line, or nothing when the line is no
// such header or its value is not an unsigned 64-bit decimal number with an
// optional "+". The line is valid UTF-8 without its line end.
std::optional<std::uint64_t> content_length(std::string_view line);

class FrameReader {
 public:
  explicit FrameReader(ByteInput& in) : in_(in) {}

  // The next body, or nothing at the end of input (before a message or
  // inside a header block).
  [[nodiscard]] std::expected<std::optional<std::string>, FrameError> next();

 private:
  // One line up to and including "\n", or up to the end of input; empty
  // only at the end of input. A line longer than kMaxHeaderLineBytes is
  // refused before more of it is read.
  [[nodiscard]] std::expected<std::string, FrameError> line();
  [[nodiscard]] std::expected<void, FrameError> exact(char* into, std::size_t size);
  // Refills the empty buffer: false at the end of input.
  [[nodiscard]] std::expected<bool, FrameError> fill();

  ByteInput& in_;
  std::array<char, kReadBufferBytes> buffer_{};
  std::size_t begin_ = 0;
  std::size_t end_ = 0;
};

// The frame of one body: "Content-Length: {bytes}\r\n\r\n" and the body.
std::string frame(std::string_view body);

}  // namespace tonvel_lsp
