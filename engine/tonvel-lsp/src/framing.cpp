/*
 * Reads and writes the framing of messages on a byte stream: header lines ending in a line feed, a
 * blank line, then a body of exactly Content-Length bytes. FrameReader keeps one buffer in which
 * begin_ and end_ mark the bytes not yet consumed. line() takes header lines from that buffer and
 * refills it through fill(). exact() takes the body first from what is left in the buffer, then
 * straight from the input. next() drives both and returns one body per call, nothing at end of
 * input, or a FrameError that frame_error_text describes; frame() builds the outgoing form.
 */
#include "tonvel_lsp/framing.hpp"

#include <algorithm>
#include <cstring>

#include <fmt/format.h>

#include "tonvel_base/utf8.hpp"

namespace tonvel_lsp {
namespace {

namespace utf8 = tonvel_base;

// Lower case and with the colon, so is_content_length compares a line's first 15 bytes after
// folding ASCII capitals.
constexpr std::string_view kContentLength = "content-length:";

// length receives the decoded byte count whether or not the character is valid; only a valid code
// point that is Unicode white space counts as white.
bool white_at(std::string_view text, std::size_t pos, std::size_t& length) {
  const utf8::Decoded d = utf8::decode_utf8(text, pos);
  length = d.length;
  return d.valid && utf8::is_unicode_white_space(d.cp);
}

// The text without Unicode white space at its start and/or end.
std::string_view trim(std::string_view text, bool front) {
  // begin stays 0 when front is false, so only the end is trimmed: "  12 " gives "12" with front
  // and "  12" without.
  std::size_t begin = 0;
  std::size_t end = 0;  // after the last character that is not white space
  bool seen = false;
  for (std::size_t pos = 0; pos < text.size();) {
    std::size_t length = 0;
    const bool white = white_at(text, pos, length);
    if (!white) {
      if (!seen && front) begin = pos;
      seen = true;
      end = pos + length;
    }
    pos += length;
  }
  // An empty or all-white text gives an empty view, which next() takes as the blank line that ends
  // the headers.
  if (!seen) return {};
  return text.substr(begin, end - begin);
}

// Unsigned decimal with one optional leading plus; a lone sign, any other character or a value
// past UINT64_MAX gives nothing.
std::optional<std::uint64_t> decimal(std::string_view text) {
  if (text.starts_with('+')) text.remove_prefix(1);
  if (text.empty()) return std::nullopt;
  std::uint64_t value = 0;
  for (char c : text) {
    if (c < '0' || c > '9') return std::nullopt;
    const auto digit = static_cast<std::uint64_t>(c - '0');
    // Overflow check before multiplying: 1844674407370955161 followed by digit 5 still fits (it
    // gives UINT64_MAX), but followed by 6 it is rejected.
    if (value > (UINT64_MAX - digit) / 10) return std::nullopt;
    value = value * 10 + digit;
  }
  return value;
}

// The header's name is matched without regard to ASCII case.
bool is_content_length(std::string_view line) {
  // Only the prefix is compared, so "Content-Length:12" and "content-LENGTH: 12" both match; the
  // value is left to content_length.
  if (line.size() < kContentLength.size()) return false;
  for (std::size_t i = 0; i < kContentLength.size(); ++i) {
    char c = line[i];
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
    if (c != kContentLength[i]) return false;
  }
  return true;
}

}  // namespace

std::string_view frame_error_text(FrameError error) {
  switch (error) {
    case FrameError::Read:
      return "cannot read standard input";
    case FrameError::HeaderNotUtf8:
      return "header line is not valid UTF-8";
    case FrameError::HeaderTooLong:
      return "header line is longer than 4 KiB";
    case FrameError::BadLength:
      return "missing or oversized Content-Length";
    case FrameError::Truncated:
      return "input ended inside a message body";
  }
  return "";
}

std::optional<std::uint64_t> content_length(std::string_view line) {
  if (!is_content_length(line)) return std::nullopt;
  // White space on both sides of the value is dropped first, so " 12 " gives 12, while "1 2" or
  // "-1" gives nothing.
  return decimal(trim(line.substr(kContentLength.size()), true));
}

// Overwrites the whole buffer, so it is only called once every buffered byte is consumed; false
// means end of input.
std::expected<bool, FrameError> FrameReader::fill() {
  begin_ = 0;
  end_ = 0;
  const std::ptrdiff_t n = in_.read(buffer_.data(), buffer_.size());
  if (n < 0) return std::unexpected(FrameError::Read);
  end_ = static_cast<std::size_t>(n);
  return n > 0;
}

std::expected<std::string, FrameError> FrameReader::line() {
  std::string line;
  for (;;) {
    if (begin_ == end_) {
      auto more = fill();
      if (!more) return std::unexpected(more.error());
      // End of input returns whatever part of a line was read, which is empty when the input ended
      // at a line boundary.
      if (!*more) return line;
    }
    const char* start = buffer_.data() + begin_;
    const char* stop = static_cast<const char*>(std::memchr(start, '\n', end_ - begin_));
    // Up to and including the line feed, or all that is buffered when no line feed is in it.
    const std::size_t take = stop ? static_cast<std::size_t>(stop - start) + 1 : end_ - begin_;
    // The cap counts the line feed and holds across refills, so an overlong line fails before it
    // is stored whole.
    if (line.size() + take > kMaxHeaderLineBytes) return std::unexpected(FrameError::HeaderTooLong);
    line.append(start, take);
    begin_ += take;
    if (stop) return line;
  }
}

std::expected<void, FrameError> FrameReader::exact(char* into, std::size_t size) {
  // Bytes buffered behind the blank line already belong to the body, so they are taken first to
  // keep the stream's order.
  const std::size_t buffered = std::min(size, end_ - begin_);
  std::memcpy(into, buffer_.data() + begin_, buffered);
  begin_ += buffered;
  // What the buffer did not hold is read straight into the body.
  for (std::size_t done = buffered; done < size;) {
    const std::ptrdiff_t n = in_.read(into + done, size - done);
    if (n < 0) return std::unexpected(FrameError::Read);
    // A zero read means the input ended before size bytes arrived.
    if (n == 0) return std::unexpected(FrameError::Truncated);
    done += static_cast<std::size_t>(n);
  }
  return {};
}

std::expected<std::optional<std::string>, FrameError> FrameReader::next() {
  std::optional<std::uint64_t> length;
  for (;;) {
    auto read = line();
    if (!read) return std::unexpected(read.error());
    // Input that ends at a line boundary reports no further message, even after some headers of
    // this one.
    if (read->empty()) return std::nullopt;
    if (!utf8::valid_utf8(*read)) return std::unexpected(FrameError::HeaderNotUtf8);
    // Only the end is trimmed, so a header with leading white space is not taken as
    // Content-Length; "\r\n" trims to empty.
    const std::string_view header = trim(*read, false);
    if (header.empty()) break;
    // A later Content-Length replaces an earlier one; an unreadable one
    // cancels it. Other headers are ignored.
    if (is_content_length(header)) length = content_length(header);
  }
  // Checked before the body's buffer is allocated.
  if (!length || *length > kMaxBodyBytes) return std::unexpected(FrameError::BadLength);
  std::string body(static_cast<std::size_t>(*length), '\0');
  auto read = exact(body.data(), body.size());
  if (!read) return std::unexpected(read.error());
  return body;
}

std::string frame(std::string_view body) {
  // The length counts the body's bytes, which is what next() reads back.
  std::string out = fmt::format("Content-Length: {}\r\n\r\n", body.size());
  out.append(body);
  return out;
}

}  // namespace tonvel_lsp
