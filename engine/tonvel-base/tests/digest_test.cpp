/*
 * Checks the streaming Digest for MD5 and SHA-256 against published test vectors, feeding each
 * message whole and also split into three pieces with an empty middle one.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tonvel_base/digest.hpp"

namespace tonvel_base::digest {
namespace {

// Feeds the pieces in order, then renders the digest as hex through hex().
std::string digest_hex(Algorithm algorithm, const std::vector<std::string>& pieces) {
  Digest d(algorithm);
  for (const std::string& piece : pieces) d.update(piece);
  std::vector<uint8_t> out(digest_size(algorithm));
  d.finish(out.data());
  return hex(out.data(), out.size());
}

// The published test vectors, fed whole and in uneven pieces (the empty
// piece included): the pieces must not change the digest.
TEST(Digest, KnownVectorsWholeAndInPieces) {
  struct Case {
    Algorithm algorithm;
    std::string message;
    const char* expected;
  };
  const Case cases[] = {
      {Algorithm::Md5, "", "d41d8cd98f00b204e9800998ecf8427e"},
      {Algorithm::Md5, "abc", "900150983cd24fb0d6963f7d28e17f72"},
      {Algorithm::Md5, "message digest", "f96b697d7cb7938d525a2f31aaf161d0"},
      {Algorithm::Sha256, "", "e3b0c44298fc1c149afbf4c8996fb92427ae41e4649b934ca495991b7852b855"},
      {Algorithm::Sha256, "abc", "ba7816bf8f01cfea414140de5dae2223b00361a396177a9cb410ff61f20015ad"},
      {Algorithm::Sha256, "abcdbcdecdefdefgefghfghighijhijkijkljklmklmnlmnomnopnopq",
       "248d6a61d20638b8e5c026930c3e6039a33ce45964ff2167f6ecedd419db06c1"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(digest_hex(c.algorithm, {c.message}), c.expected) << c.message;
    // For "abc" the split is "a", "", "bc"; the empty message gives three empty pieces.
    const size_t third = c.message.size() / 3;
    EXPECT_EQ(digest_hex(c.algorithm, {c.message.substr(0, third), "", c.message.substr(third)}),
              c.expected)
        << c.message;
  }
}

}  // namespace
}  // namespace tonvel_base::digest
