/*
 * Turns a failed decode into an error. A string "error" member on a root object yields that
 * library message instead of the decoding failure.
 */
#include "tonvel_bridge/decode.hpp"

namespace tonvel_bridge::ffi::decode_detail {

TonvelError refused(json::JsonValue root, std::string first_failure) {
  if (root.kind() == json::JsonKind::Object) {
    for (json::JsonValue member : root.children()) {
      // Only the first "error" member is examined. A non-string value falls through to the
      // decoding failure.
      if (member.key() != "error") continue;
      if (member.kind() == json::JsonKind::String) return TonvelError::library(std::string(member.text()));
      break;
    }
  }
  return TonvelError::decoding(first_failure);
}

}  // namespace tonvel_bridge::ffi::decode_detail
