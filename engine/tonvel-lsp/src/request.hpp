#pragma once
// One incoming message as the handlers see it, and the shapes of the
// messages they send back.

#include <cstdint>
#include <initializer_list>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include <nlohmann/json.hpp>

#include "tonvel_lsp/server.hpp"

namespace tonvel_lsp {

using json = nlohmann::json;

struct Server::Request {
  std::string method;
  // A copy of the "id" member, whatever its type; nothing for a notification.
  std::optional<json> id;
  // params.textDocument.uri, or empty.
  std::string uri;
  // The "params" member (null when there is none).
  json params;
};

// The member at the end of `path`, or nothing when a member is missing or a
// value on the way is not an object.
const json* member(const json& value, std::initializer_list<std::string_view> path);

// The text at `path`, or nothing when it is missing or not a text.
std::optional<std::string> text_member(const json& value, std::initializer_list<std::string_view> path);

// A non-negative integer, or nothing for any other value or none.
std::optional<std::uint64_t> non_negative(const json* value);

// A byte offset in an answer: a non-negative integer (saturated to 32 bits),
// or nothing.
std::optional<std::uint32_t> offset_member(const json& value, std::string_view key);

// The answer to a request: nothing when it came without an id.
std::vector<json> reply(const Server::Request& r, json result);

json notification(std::string_view method, json params);

}  // namespace tonvel_lsp
