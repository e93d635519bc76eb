#include "request.hpp"

#include <algorithm>

namespace tonvel_lsp {

const json* member(const json& value, std::initializer_list<std::string_view> path) {
  const json* at = &value;
  for (std::string_view key : path) {
    if (!at->is_object()) return nullptr;
    auto it = at->find(key);
    if (it == at->end()) return nullptr;
    at = &*it;
  }
  return at;
}

std::optional<std::string> text_member(const json& value, std::initializer_list<std::string_view> path) {
  const json* at = member(value, path);
  if (at == nullptr || !at->is_string()) return std::nullopt;
  return at->get<std::string>();
}

std::optional<std::uint64_t> non_negative(const json* value) {
  if (value == nullptr || !value->is_number_integer()) return std::nullopt;
  if (!value->is_number_unsigned() && value->get<std::int64_t>() < 0) return std::nullopt;
  return value->get<std::uint64_t>();
}

std::optional<std::uint32_t> offset_member(const json& value, std::string_view key) {
  const std::optional<std::uint64_t> offset = non_negative(member(value, {key}));
  if (!offset) return std::nullopt;
  // Offsets beyond any text are clamped by the position conversions anyway.
  return static_cast<std::uint32_t>(std::min<std::uint64_t>(*offset, UINT32_MAX));
}

std::vector<json> reply(const Server::Request& r, json result) {
  if (!r.id) return {};
  json message = json::object();
  message["id"] = *r.id;
  message["jsonrpc"] = "2.0";
  message["result"] = std::move(result);
  // Not a braced list: its elements are copied, and a result can be large
  // (the semantic tokens of a long document).
  std::vector<json> out;
  out.push_back(std::move(message));
  return out;
}

json notification(std::string_view method, json params) {
  json message = json::object();
  message["jsonrpc"] = "2.0";
  message["method"] = method;
  message["params"] = std::move(params);
  return message;
}

}  // namespace tonvel_lsp
