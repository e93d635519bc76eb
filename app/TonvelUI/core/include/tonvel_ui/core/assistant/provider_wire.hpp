#pragma once
// What both provider clients share on the wire: the address they post to,
// the headers they set, and how an error answer reads.

#include <cstdint>
#include <expected>
#include <string>
#include <string_view>
#include <vector>

#include "tonvel_ui/core/assistant/assistant_error.hpp"
#include "tonvel_ui/core/assistant/provider_answer.hpp"

namespace tonvel_ui::core {

struct HTTPHeader {
  std::string name;
  std::string value;

  bool operator==(const HTTPHeader&) const = default;
};

// The base address with every leading and trailing "/" removed, then the
// client's path: "https://h//" + "/v1/messages" → "https://h/v1/messages".
std::string provider_address(std::string_view base_url, std::string_view path);

// Whether a status is a successful answer (200 to 299).
constexpr bool is_success_status(std::int64_t status) { return status >= 200 && status <= 299; }

// How many bytes of an error answer stand in for its message when it gives
// none.
inline constexpr std::size_t kErrorBodyPrefixBytes = 300;

// The `http` error of an answer with a status outside 200 to 299: the type
// is "error"."type" of a JSON object answer (else "error"), the message
// "error"."message" (else the first 300 bytes of the body as UTF-8, each
// ill-formed part replaced by U+FFFD); each cut to 1000 characters.
AssistantError http_error(std::string_view body, std::int64_t status);

// An answer read as both clients start on it: the `http` error of a status
// outside 200 to 299, else the body as a JSON object (read_answer_object),
// or malformed with what is wrong with it.
[[nodiscard]] std::expected<AnswerDocument, AssistantError> read_success_answer(std::string_view body,
                                                                                std::int64_t status);

}  // namespace tonvel_ui::core
