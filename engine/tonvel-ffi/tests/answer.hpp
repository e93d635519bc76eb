#pragma once
// Answers of the flat interface in tests: copied and released at once.

#include <string>

#include "tonvel_ffi/tonvel.h"

namespace tonvel_ffi {

// The answer's text ("<null>" for a null answer, which no export may give),
// after handing the string back to the library.
inline std::string take(char* answer) {
  std::string text = answer ? answer : "<null>";
  tonvel_string_free(answer);
  return text;
}

}  // namespace tonvel_ffi
