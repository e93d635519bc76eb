#pragma once
// How the laboratories read the library's answers. An answer whose "ok" is
// false is a failure whatever else it holds: a Library error with its
// "error" text, or "The measurement failed." without one. Otherwise (no
// "ok" at all included) the answer is read as the record, and a document
// that is not the record is a Decoding error with the reader's complaint.

#include <expected>
#include <optional>
#include <string_view>

#include "tonvel_bridge/json_readers.hpp"
#include "tonvel_bridge/tonvel_error.hpp"

namespace tonvel_bridge::lab_answer {

// The failure an "ok" false answer stands for; nothing when the answer is
// not such a failure (whatever the reason).
std::optional<TonvelError> failure_of(json::JsonValue root);

template <auto ReadRecord>
[[nodiscard]] auto decode(std::string_view text)
    -> std::expected<typename decltype(ReadRecord(std::declval<json::JsonValue>()))::value_type, TonvelError> {
  auto document = tonvel_base::JsonDocument::parse(text);
  if (!document) return std::unexpected(TonvelError::decoding(document.error()));
  if (std::optional<TonvelError> failure = failure_of(document->root())) return std::unexpected(std::move(*failure));
  auto record = ReadRecord(document->root());
  if (!record) return std::unexpected(TonvelError::decoding(record.error()));
  return std::move(*record);
}

}  // namespace tonvel_bridge::lab_answer
