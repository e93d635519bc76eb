#pragma once
// Turning an answer of the library into a record. Every document answer goes
// through decode exactly once, right after the call that produced it: the
// library's string is copied and released at once, then the copy is read
// strictly as the expected record. A document that is not the record but is
// an error document ({"error": "<text>", ...}) becomes a Library error with
// that text; anything else is a Decoding error carrying the reader's first
// complaint. A record that has "ok" and "error" fields of its own (the load
// answer) receives them like any other field.

#include <expected>
#include <string>
#include <utility>

#include "tonvel_bridge/answer.hpp"
#include "tonvel_bridge/json_readers.hpp"
#include "tonvel_bridge/tonvel_error.hpp"

namespace tonvel_bridge::ffi {

namespace decode_detail {
// The error for an answer whose root did not read as the record.
TonvelError refused(json::JsonValue root, std::string first_failure);
}  // namespace decode_detail

// Reads the answer with `ReadRecord` (JsonValue -> std::expected<T,
// std::string>): decode<read_compile_result>(Answer(tonvel_compiler_compile(…))).
template <auto ReadRecord>
[[nodiscard]] auto decode(Answer answer)
    -> std::expected<typename decltype(ReadRecord(std::declval<json::JsonValue>()))::value_type, TonvelError> {
  // The copy becomes the document's own text.
  auto document = tonvel_base::JsonDocument::parse(answer_text(std::move(answer)));
  if (!document) return std::unexpected(TonvelError::decoding(document.error()));
  auto record = ReadRecord(document->root());
  if (!record) return std::unexpected(decode_detail::refused(document->root(), std::move(record.error())));
  return std::move(*record);
}

}  // namespace tonvel_bridge::ffi
