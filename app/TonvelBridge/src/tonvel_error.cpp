/*
 * Builds the three kinds of TonvelError the bridge reports, each pairing a Kind with a message;
 * the ABI and decoding messages are put together here from the values given.
 */
#include "tonvel_bridge/tonvel_error.hpp"

#include <fmt/core.h>

namespace tonvel_bridge {

TonvelError TonvelError::library(std::string message) { return TonvelError(Kind::Library, std::move(message)); }

TonvelError TonvelError::abi_mismatch(std::uint32_t expected, std::uint32_t found) {
  // The text names the found ABI first and the expected one second, the reverse of the argument
  // order.
  return TonvelError(Kind::AbiMismatch,
                     fmt::format("The Tonvel library has ABI {}; this app expects {}.", found, expected));
}

TonvelError TonvelError::decoding(const std::string& detail) {
  return TonvelError(Kind::Decoding, "Unexpected answer from the Tonvel library: " + detail);
}

}  // namespace tonvel_bridge
