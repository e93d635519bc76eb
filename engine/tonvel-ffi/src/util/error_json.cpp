/*
 * Builds the failure answers of the flat interface: a compact JSON object with the message under
 * "error" and "ok" false, and the text for internal faults, which says "unknown" when the fault
 * text is empty.
 */
#include "tonvel_ffi/util/error_json.hpp"

#include "tonvel_base/json_writer.hpp"

namespace tonvel_ffi::util {

std::string error_json(std::string_view message) {
  std::string out;
  tonvel_base::JsonWriter w(out, tonvel_base::JsonLayout::Compact);
  w.begin_object();
  w.key("error");
  w.string(message);
  w.key("ok");
  w.boolean(false);
  w.end_object();
  return out;
}

std::string internal_error_message(std::string_view fault_text) {
  return "internal error: " + std::string(fault_text.empty() ? "unknown" : fault_text);
}

}  // namespace tonvel_ffi::util
