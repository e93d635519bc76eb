#include "tonvel_base/hash.hpp"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace tonvel_base {
namespace {

TEST(HashOf, KnownValues) {
  EXPECT_EQ(hash_of({}), 0xd1fba762150c532cULL);
  EXPECT_EQ(hash_of({"abc"}), 0xef09e0f4895a251dULL);
}

TEST(HashOf, PartBoundariesChangeTheHash) {
  EXPECT_NE(hash_of({"ab", "c"}), hash_of({"a", "bc"}));
  EXPECT_NE(hash_of({"abc"}), hash_of({"abc", ""}));
  EXPECT_NE(hash_of({""}), hash_of({}));
}

// The hash is of one byte stream: each part then 0xFF. A part that itself
// holds 0xFF bytes therefore stands for several parts. Comparing the two
// spellings across every split point checks that whole 8-byte words read
// from a long part agree with words assembled from short parts, whatever
// the alignment.
TEST(HashOf, SameByteStreamSameHashAtEveryAlignment) {
  std::string text;
  for (int i = 0; i < 40; ++i) text.push_back(static_cast<char>('a' + i % 26));
  for (std::size_t first = 0; first <= text.size(); ++first) {
    for (std::size_t second = first; second <= text.size(); second += 3) {
      std::string a = text.substr(0, first);
      std::string b = text.substr(first, second - first);
      std::string c = text.substr(second);
      std::string joined = a + '\xFF' + b + '\xFF' + c;
      EXPECT_EQ(hash_of({a, b, c}), hash_of({joined})) << first << ' ' << second;
    }
  }
}

TEST(HashOf, SpanAndListAgree) {
  std::vector<std::string_view> parts{"main.tonvel", "0", "composition \"x\" {}"};
  EXPECT_EQ(hash_of(parts), hash_of({"main.tonvel", "0", "composition \"x\" {}"}));
}

}  // namespace
}  // namespace tonvel_base
