#pragma once
// Helpers for feeding documents to the bridge's decoders as the library
// would hand them over, and for editing a valid document into a broken one.

#include <cstring>
#include <fstream>
#include <sstream>
#include <string>

#include <nlohmann/json.hpp>

#include "tonvel_bridge/answer.hpp"

namespace tonvel_bridge::testing {

// An answer string allocated the way the library allocates its answers
// (tonvel_string_free releases it with delete[]).
inline Answer answer_of(const std::string& text) {
  char* s = new char[text.size() + 1];
  std::memcpy(s, text.c_str(), text.size() + 1);
  return Answer(s);
}

inline std::string fixture_text(const std::string& name) {
  std::ifstream in(std::string(TONVEL_FIXTURES) + "/" + name, std::ios::binary);
  std::stringstream ss;
  ss << in.rdbuf();
  return ss.str();
}

// One way of breaking a valid document: the member at `pointer` is removed
// (when `value` is discarded) or replaced by `value`.
struct Breakage {
  const char* what;
  const char* pointer;
  nlohmann::ordered_json value;
  // The reader's complaint, expected inside the decoding error.
  const char* complaint;
};

inline std::string broken(nlohmann::ordered_json document, const Breakage& b) {
  const nlohmann::ordered_json::json_pointer at(b.pointer);
  if (b.value.is_discarded()) {
    document.at(at.parent_pointer()).erase(at.back());
  } else {
    document[at] = b.value;
  }
  return document.dump();
}

inline nlohmann::ordered_json removed() { return nlohmann::ordered_json(nlohmann::ordered_json::value_t::discarded); }

}  // namespace tonvel_bridge::testing
