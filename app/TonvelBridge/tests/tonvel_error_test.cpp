/*
 * Checks the exact text TonvelError gives for each kind. abi_mismatch names the library's ABI, its
 * second argument, before the expected one. library passes its message through unchanged, even
 * when empty, and decoding adds a fixed sentence before the complaint.
 */
#include <gtest/gtest.h>

#include "tonvel_bridge/tonvel_error.hpp"

namespace tonvel_bridge {

TEST(TonvelError, DescriptionsAreTheShownSentences) {
  EXPECT_EQ(TonvelError::abi_mismatch(1, 2).description(), "The Tonvel library has ABI 2; this app expects 1.");
  EXPECT_EQ(TonvelError::abi_mismatch(1, 2).kind(), TonvelError::Kind::AbiMismatch);
  EXPECT_EQ(TonvelError::library("null pointer").description(), "null pointer");
  EXPECT_EQ(TonvelError::library("").description(), "");
  EXPECT_EQ(TonvelError::decoding("missing field `ok`").description(),
            "Unexpected answer from the Tonvel library: missing field `ok`");
  EXPECT_EQ(TonvelError::decoding("x").kind(), TonvelError::Kind::Decoding);
}

}  // namespace tonvel_bridge
