/*
 * Copies an answer's text; a null answer yields an empty string.
 */
#include "tonvel_bridge/answer.hpp"

namespace tonvel_bridge {

std::string answer_text(Answer answer) {
  if (!answer) return std::string();
  return std::string(answer.get());
}

}  // namespace tonvel_bridge
