/*
 * Tests the Ratio value type: normalisation by reduced, overflow handling in adding and scaled,
 * field-wise equality and hashing, conversion to double, and exact JSON reading and writing. When
 * adding or scaled would overflow 64 bits or meet a zero denominator, the receiver comes back as
 * stored. reduced gives no value for such input.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <limits>
#include <optional>

#include "answers.hpp"
#include "tonvel_bridge/decode.hpp"
#include "tonvel_bridge/ratio.hpp"

namespace tonvel_bridge {
namespace {

constexpr std::int64_t kMin = std::numeric_limits<std::int64_t>::min();
constexpr std::int64_t kMax = std::numeric_limits<std::int64_t>::max();

TEST(Ratio, ReducedHasAPositiveDenominatorAndNoCommonFactor) {
  struct Case {
    std::int64_t n, d;
    std::optional<Ratio> want;
  };
  // reduced moves the sign to the numerator and divides by the common factor: 6/-4 becomes -3/2,
  // 0/-7 becomes 0/1, and a zero denominator gives no value.
  const Case cases[] = {
      {6, -4, Ratio{-3, 2}},  {0, -7, Ratio{0, 1}},     {-5, 5, Ratio{-1, 1}}, {5, 0, std::nullopt},
      {2, 4, Ratio{1, 2}},    {kMax, kMax, Ratio{1, 1}},
      // Negating -2^63 does not fit: treated like an overflow.
      {kMin, -1, std::nullopt}, {3, kMin, std::nullopt},
  };
  for (const Case& c : cases) EXPECT_EQ(Ratio::reduced(c.n, c.d), c.want) << c.n << "/" << c.d;
}

TEST(Ratio, AddingAndScalingReduceOrKeepTheReceiver) {
  // 1/4 + 1/12 = 3/12 + 1/12 = 4/12, reduced to 1/3.
  EXPECT_EQ((Ratio{1, 4}.adding({1, 12})), (Ratio{1, 3}));
  EXPECT_EQ((Ratio{1, 2}.adding({-1, 2})), Ratio::zero());
  // The sum is reduced even when an operand was stored unreduced, as 2/4 here.
  EXPECT_EQ((Ratio{2, 4}.adding({0, 1})), (Ratio{1, 2}));
  // 3 * 2^62 does not fit, though nothing would need more than 64 bits
  // after cancelling.
  const Ratio tiny{1, std::int64_t{1} << 62};
  EXPECT_EQ(tiny.adding({1, 3}), tiny);
  // A zero denominator product keeps the receiver as stored.
  EXPECT_EQ((Ratio{2, 4}.adding({1, 0})), (Ratio{2, 4}));

  // 3/8 times 2/3 is 6/24, reduced to 1/4; a negative factor denominator moves its sign to the
  // numerator, and a zero one keeps the receiver.
  EXPECT_EQ((Ratio{3, 8}.scaled(2, 3)), (Ratio{1, 4}));
  EXPECT_EQ((Ratio{2, 4}.scaled(1, 1)), (Ratio{1, 2}));
  EXPECT_EQ((Ratio{3, 8}.scaled(1, -2)), (Ratio{-3, 16}));
  EXPECT_EQ((Ratio{3, 8}.scaled(1, 0)), (Ratio{3, 8}));
  // kMax times 2 overflows, so the receiver is returned unchanged.
  EXPECT_EQ((Ratio{kMax, 1}.scaled(2, 1)), (Ratio{kMax, 1}));
}

TEST(Ratio, EqualityIsFieldByFieldAndHashFollowsIt) {
  // Equality compares the stored fields, so 2/4 and 1/2 differ until reduced.
  EXPECT_NE((Ratio{2, 4}), (Ratio{1, 2}));
  EXPECT_EQ(Ratio::reduced(2, 4), (Ratio{1, 2}));
  EXPECT_EQ(std::hash<Ratio>{}(*Ratio::reduced(2, 4)), std::hash<Ratio>{}(Ratio{1, 2}));
  EXPECT_EQ((Ratio{3, 4}.value()), 0.75);
  // value divides as doubles: n/0 gives infinity and 0/0 gives NaN.
  EXPECT_EQ((Ratio{1, 0}.value()), std::numeric_limits<double>::infinity());
  EXPECT_TRUE(std::isnan((Ratio{0, 0}.value())));
}

TEST(Ratio, ReadsExactlyWhatIsWritten) {
  auto read = [](const char* text) { return ffi::decode<read_ratio>(testing::answer_of(text)); };
  // Reading keeps the numbers as written, without reducing or refusing a zero denominator, and key
  // order does not matter.
  EXPECT_EQ(read(R"({"num":1,"den":0})"), (Ratio{1, 0}));
  EXPECT_EQ(read(R"({"den":4,"num":2})"), (Ratio{2, 4}));
  EXPECT_EQ(read(R"({"num":-9223372036854775808,"den":1})"), (Ratio{kMin, 1}));
  EXPECT_EQ(ratio_json(Ratio{-3, 16}), R"({"num":-3,"den":16})");

  // Refused in turn: a missing field, a fraction, null, a string, a number just above the int64
  // maximum, and a duplicate key.
  const char* refused[] = {
      R"({"num":1})",        R"({"num":1.5,"den":2})",         R"({"num":null,"den":2})",
      R"({"num":1,"den":"2"})", R"({"num":9223372036854775808,"den":1})", R"({"num":1,"num":1,"den":2})",
  };
  for (const char* text : refused) {
    auto r = read(text);
    ASSERT_FALSE(r) << text;
    EXPECT_EQ(r.error().kind(), TonvelError::Kind::Decoding) << text;
  }
}

}  // namespace
}  // namespace tonvel_bridge
