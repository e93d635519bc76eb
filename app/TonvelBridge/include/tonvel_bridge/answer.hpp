#pragma once
// An answer of the library (a string it allocated), owned so that it is
// released exactly once with tonvel_string_free, whatever path the caller
// takes.

#include <memory>
#include <string>

#include "tonvel_ffi/tonvel.h"

namespace tonvel_bridge {

struct AnswerFree {
  void operator()(char* answer) const noexcept { tonvel_string_free(answer); }
};

using Answer = std::unique_ptr<char, AnswerFree>;

// The text of the answer (empty for a null answer); the library's string is
// released before this returns.
std::string answer_text(Answer answer);

}  // namespace tonvel_bridge
