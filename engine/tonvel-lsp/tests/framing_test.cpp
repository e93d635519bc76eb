// Cutting the input into messages: headers, lengths, limits, and bodies
// split across reads or packed several to a read.

#include <gtest/gtest.h>

#include <cstring>

#include "lsp_support.hpp"
#include "tonvel_lsp/framing.hpp"

namespace tonvel_lsp {
namespace {

using testing::MemoryInput;

// The name is matched without regard to case, and white space may surround the value. One leading
// '+' is accepted; a '-', a second '+', trailing characters, an empty value or a value past
// UINT64_MAX give nothing.
TEST(ContentLength, HeaderLines) {
  struct Case {
    std::string line;
    std::optional<std::uint64_t> length;
  };
  const Case cases[] = {
      {"Content-Length: 12", 12},
      {"content-LENGTH:12", 12},
      {"CONTENT-LENGTH:   12   ", 12},
      {"Content-Length: +12", 12},
      {"Content-Length: \xE3\x80\x80" "7", 7},  // Unicode white space around the value
      {"Content-Length: 18446744073709551615", UINT64_MAX},
      {"Content-Length: 18446744073709551616", std::nullopt},  // overflow
      {"Content-Length: -1", std::nullopt},
      {"Content-Length: 12abc", std::nullopt},
      {"Content-Length: ++1", std::nullopt},
      {"Content-Length:", std::nullopt},
      {"Content-Length: 1 2", std::nullopt},
      {" Content-Length: 12", std::nullopt},  // a leading space: another header
      {"Content-Type: x", std::nullopt},
  };
  // The header line is attached to a failing expectation so the broken case is named.
  for (const Case& c : cases) EXPECT_EQ(content_length(c.line), c.length) << c.line;
}

// All bodies of `input` read in chunks of `chunk` bytes, then the outcome
// that ended the reading (nothing for a clean end).
struct Read {
  std::vector<std::string> bodies;
  std::optional<FrameError> error;
};

// The default chunk of 1 MiB lets a small input arrive in a single read.
Read read_all(const std::string& input, std::size_t chunk = 1 << 20) {
  MemoryInput in(input, chunk);
  FrameReader reader(in);
  Read r;
  for (;;) {
    // An error ends the reading with that error, an empty value is a clean end, and anything else
    // is one body.
    auto next = reader.next();
    if (!next) {
      r.error = next.error();
      return r;
    }
    if (!*next) return r;
    r.bodies.push_back(std::move(**next));
  }
}

TEST(FrameReader, SplitAcrossReadsAndPackedInOne) {
  // Line ends mix CRLF and bare LF. The second message carries an extra header and ends its
  // headers with a line of only spaces and a tab, and each body runs straight into the next
  // header.
  const std::string input = "Content-Length: 3\r\n\r\nabcContent-Type: x\r\ncontent-length: 2\n \t \nde"
                            "Content-Length: 5\r\n\r\nfghij";
  // Chunks of 1, 2 and 7 bytes cut headers and bodies at different points; 1 << 20 delivers all
  // three messages in one read.
  for (std::size_t chunk : {std::size_t{1}, std::size_t{2}, std::size_t{7}, std::size_t{1 << 20}}) {
    const Read r = read_all(input, chunk);
    EXPECT_EQ(r.bodies, (std::vector<std::string>{"abc", "de", "fghij"})) << chunk;
    EXPECT_FALSE(r.error) << chunk;
  }
}

TEST(FrameReader, BodyLargerThanTheBuffer) {
  // The body spans more than three read buffers and arrives in 5000-byte pieces, so it must be put
  // together across many reads.
  const std::string body(3 * kReadBufferBytes + 17, 'x');
  const Read r = read_all("Content-Length: " + std::to_string(body.size()) + "\r\n\r\n" + body, 5000);
  ASSERT_EQ(r.bodies.size(), 1u);
  EXPECT_EQ(r.bodies[0], body);
}

TEST(FrameReader, LaterLengthWinsAndUnreadableCancels) {
  // The length 2 replaces the 9; were 9 kept, the two bytes left would end as a truncated body.
  EXPECT_EQ(read_all("Content-Length: 9\r\nContent-Length: 2\r\n\r\nok").bodies, std::vector<std::string>{"ok"});
  // A later length that cannot be read fails the message even though an earlier one was good.
  const Read cancelled = read_all("Content-Length: 2\r\nContent-Length: x\r\n\r\nok");
  EXPECT_TRUE(cancelled.bodies.empty());
  EXPECT_EQ(cancelled.error, FrameError::BadLength);
}

TEST(FrameReader, Failures) {
  struct Case {
    const char* name;
    std::string input;
    std::vector<std::string> bodies;
    std::optional<FrameError> error;
  };
  // An input that ends before or inside the headers ends cleanly, while one that ends inside a
  // body is truncated. 16777217 is one byte past the body limit. In the last case the stray blank
  // line is a header block without a length, so it fails after the first body.
  const Case cases[] = {
      {"empty input", "", {}, std::nullopt},
      {"end inside headers", "Content-Length: 3\r\n", {}, std::nullopt},
      {"zero length", "Content-Length: 0\r\n\r\n", {""}, std::nullopt},
      {"missing length", "Content-Type: x\r\n\r\n{}", {}, FrameError::BadLength},
      {"non-numeric", "Content-Length: abc\r\n\r\n{}", {}, FrameError::BadLength},
      {"empty value", "Content-Length: \r\n\r\n{}", {}, FrameError::BadLength},
      {"leading space", " Content-Length: 2\r\n\r\n{}", {}, FrameError::BadLength},
      {"2 GiB", "Content-Length: 2147483648\r\n\r\n{}", {}, FrameError::BadLength},
      {"one past the limit", "Content-Length: 16777217\r\n\r\n", {}, FrameError::BadLength},
      {"truncated body", "Content-Length: 10\r\n\r\n{\"a\":", {}, FrameError::Truncated},
      {"header not UTF-8", "X: \xFF\r\nContent-Length: 2\r\n\r\n{}", {}, FrameError::HeaderNotUtf8},
      {"second message fails", "Content-Length: 2\r\n\r\n{}\r\n\r\n", {"{}"}, FrameError::BadLength},
  };
  for (const Case& c : cases) {
    const Read r = read_all(c.input);
    EXPECT_EQ(r.bodies, c.bodies) << c.name;
    EXPECT_EQ(r.error, c.error) << c.name;
  }
}

// Endless input without a line break, as from a stream gone wrong: counts
// what the reader took.
class EndlessLine final : public ByteInput {
 public:
  // Every read fills the whole request and never reports an end, so only the header line limit can
  // stop the reader.
  std::ptrdiff_t read(char* into, std::size_t size) override {
    std::memset(into, 'x', size);
    taken += size;
    return static_cast<std::ptrdiff_t>(size);
  }
  std::size_t taken = 0;
};

TEST(FrameReader, HeaderLineLengthIsLimited) {
  // A header line of the limit, its line end included, is read; one byte
  // more ends the connection, whether the line ends later or never.
  const std::string padding(kMaxHeaderLineBytes - 2 - std::string_view("X: ").size(), 'p');
  // The padding makes the first line, its "\r\n" included, exactly kMaxHeaderLineBytes long; the
  // over case adds one more 'p'.
  for (std::size_t chunk : {std::size_t{1}, std::size_t{4000}, std::size_t{1 << 20}}) {
    const Read at_limit = read_all("X: " + padding + "\r\nContent-Length: 2\r\n\r\n{}", chunk);
    EXPECT_EQ(at_limit.bodies, std::vector<std::string>{"{}"}) << chunk;
    EXPECT_FALSE(at_limit.error) << chunk;
    const Read over = read_all("X: " + padding + "p\r\nContent-Length: 2\r\n\r\n{}", chunk);
    EXPECT_TRUE(over.bodies.empty()) << chunk;
    EXPECT_EQ(over.error, FrameError::HeaderTooLong) << chunk;
  }
  EndlessLine endless;
  FrameReader reader(endless);
  auto next = reader.next();
  ASSERT_FALSE(next.has_value());
  EXPECT_EQ(next.error(), FrameError::HeaderTooLong);
  // The reader may take at most one buffer past the line limit before giving up.
  EXPECT_LE(endless.taken, kMaxHeaderLineBytes + kReadBufferBytes);
}

TEST(FrameReader, TheLimitItselfIsAccepted) {
  // kMaxBodyBytes is the 16777216 named in the header, the largest length accepted.
  const std::string body(kMaxBodyBytes, ' ');
  const Read r = read_all("Content-Length: 16777216\r\n\r\n" + body);
  ASSERT_EQ(r.bodies.size(), 1u);
  EXPECT_EQ(r.bodies[0].size(), kMaxBodyBytes);
}

TEST(Frame, CountsBytesNotCharacters) {
  // "é" takes two bytes, so the quoted text is 4 bytes long though it shows 3 characters.
  EXPECT_EQ(frame("\"\xC3\xA9\""), "Content-Length: 4\r\n\r\n\"\xC3\xA9\"");
}

}  // namespace
}  // namespace tonvel_lsp
