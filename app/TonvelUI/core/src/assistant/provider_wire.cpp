/*
 * Builds provider request addresses and reads provider HTTP replies. A success status yields the
 * parsed answer object, and a body that does not parse becomes a malformed error. Any other status
 * becomes an HTTP error. Its type and message come from the body's "error" object when one is
 * there, and otherwise from a bounded prefix of the raw body.
 */
#include "tonvel_ui/core/assistant/provider_wire.hpp"

#include <algorithm>

#include "assistant/json_reading.hpp"
#include "tonvel_ui/core/assistant/provider_answer.hpp"
#include "tonvel_ui/core/unicode_text.hpp"
#include "tonvel_ui/core/utf8_repair.hpp"

namespace tonvel_ui::core {

// Strips every leading and trailing '/' from the base and appends path unchanged, so "/v1/" and
// "/chat" give "v1/chat". A base that is empty or made only of slashes yields path alone.
std::string provider_address(std::string_view base_url, std::string_view path) {
  const auto first = base_url.find_first_not_of('/');
  if (first == std::string_view::npos) return std::string(path);
  const auto last = base_url.find_last_not_of('/');
  std::string address(base_url.substr(first, last - first + 1));
  address.append(path);
  return address;
}

AssistantError http_error(std::string_view body, std::int64_t status) {
  std::optional<std::string> type;
  std::optional<std::string> message;
  if (const auto answer = read_answer_object(body)) {
    if (const auto error = json_member(answer->root(), "error"); error && error->kind() == tonvel_base::JsonKind::Object) {
      type = json_string_member(*error, "type");
      message = json_string_member(*error, "message");
    }
  }
  // Reached when the body is not JSON, has no "error" object, or has no string message. Only the
  // first kErrorBodyPrefixBytes bytes are taken, and a byte cut can split a multi-byte character,
  // so the prefix goes through repair_utf8.
  if (!message) message = repair_utf8(body.substr(0, std::min(body.size(), kErrorBodyPrefixBytes)));
  // The server chose both texts; the user reads them in a notice.
  return AssistantError::http(status, shortened(type.value_or("error"), kMaxEchoedMessageCharacters),
                              shortened(*message, kMaxEchoedMessageCharacters));
}

std::expected<AnswerDocument, AssistantError> read_success_answer(std::string_view body, std::int64_t status) {
  // The status is checked before parsing, so an error reply whose body is not JSON is reported as
  // an HTTP error and never as malformed.
  if (!is_success_status(status)) return std::unexpected(http_error(body, status));
  std::expected<AnswerDocument, std::string> document = read_answer_object(body);
  if (!document) return std::unexpected(AssistantError::malformed(document.error()));
  return std::move(*document);
}

}  // namespace tonvel_ui::core
