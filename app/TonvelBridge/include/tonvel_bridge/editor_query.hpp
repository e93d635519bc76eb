/*
 * Plain value records for the editor queries' answers. Each record has a reader that turns a JSON
 * value into the record or into a message describing why it failed, a writer back to JSON, and a
 * hash, so lists of answers can be stored and compared. A DocumentSymbol holds its nested symbols
 * in `children`, so an outline is a tree of symbols rather than a flat list.
 */
#pragma once
// The typed answers of the editor queries (completions, hover, definition,
// references, document symbols, signature help). Positions are UTF-8 byte
// offsets into the text they refer to; ends are exclusive.

#include <cstdint>
#include <expected>
#include <optional>
#include <string>
#include <vector>

#include "tonvel_base/json_read.hpp"
#include "tonvel_bridge/record_hash.hpp"
#include "tonvel_bridge/record_json.hpp"

namespace tonvel_bridge {

// Two items with the same kind and label, for example "function" and "play", both get the id
// "function:play".
struct CompletionItem {
  std::string label;
  std::string kind;
  std::optional<std::string> detail;
  std::optional<std::string> doc;
  std::optional<std::string> insert;
  std::int64_t replace_start = 0;
  std::int64_t replace_end = 0;

  // "kind:label", the row identity in the completion list.
  std::string id() const { return kind + ":" + label; }

  bool operator==(const CompletionItem&) const = default;
};

struct HoverInfo {
  std::int64_t start = 0;
  std::int64_t end = 0;
  std::string markdown;

  bool operator==(const HoverInfo&) const = default;
};

struct SourceLocation {
  std::string file;
  std::int64_t start = 0;
  std::int64_t end = 0;

  bool operator==(const SourceLocation&) const = default;
};

// The defaulted equality compares `children` element by element, so two symbols are equal only
// when their whole subtrees match.
struct DocumentSymbol {
  std::string name;
  std::string kind;
  std::optional<std::string> detail;
  std::int64_t start = 0;
  std::int64_t end = 0;
  std::vector<DocumentSymbol> children;

  // "start:name".
  std::string id() const { return std::to_string(start) + ":" + name; }

  bool operator==(const DocumentSymbol&) const = default;
};

struct SignatureInfo {
  std::string label;
  std::optional<std::string> doc;
  std::vector<std::string> parameters;
  // An index into `parameters`, naming the parameter being typed.
  std::int64_t active_parameter = 0;

  bool operator==(const SignatureInfo&) const = default;
};

// A failure is a message string, not a TonvelError.
[[nodiscard]] std::expected<CompletionItem, std::string> read_completion_item(tonvel_base::JsonValue v);
[[nodiscard]] std::expected<HoverInfo, std::string> read_hover_info(tonvel_base::JsonValue v);
[[nodiscard]] std::expected<SourceLocation, std::string> read_source_location(tonvel_base::JsonValue v);
[[nodiscard]] std::expected<DocumentSymbol, std::string> read_document_symbol(tonvel_base::JsonValue v);
[[nodiscard]] std::expected<SignatureInfo, std::string> read_signature_info(tonvel_base::JsonValue v);

void write_json(JsonWriter& w, const CompletionItem& r);
void write_json(JsonWriter& w, const HoverInfo& r);
void write_json(JsonWriter& w, const SourceLocation& r);
void write_json(JsonWriter& w, const DocumentSymbol& r);
void write_json(JsonWriter& w, const SignatureInfo& r);

std::size_t hash_value(const CompletionItem& r);
std::size_t hash_value(const HoverInfo& r);
std::size_t hash_value(const SourceLocation& r);
std::size_t hash_value(const DocumentSymbol& r);
std::size_t hash_value(const SignatureInfo& r);

}  // namespace tonvel_bridge
