#pragma once
// The error document every failing JSON export answers:
// {"error":"<message>","ok":false}.

#include <string>
#include <string_view>

namespace tonvel_ffi::util {

std::string error_json(std::string_view message);

// The message of the guards' fault documents: "internal error: " and the
// fault's text, or "unknown" when it has none.
std::string internal_error_message(std::string_view fault_text);

}  // namespace tonvel_ffi::util
