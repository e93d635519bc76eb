/*
 * Parses JSON text into a flat array of nodes plus one string pool, and offers typed readers with
 * descriptive error messages. JsonDocument::parse feeds nlohmann's SAX parser into
 * JsonTreeBuilder. The builder appends each value as a JsonNode, links children through
 * first_child, next_sibling and last_child indices, and stores strings, keys and oversized integer
 * texts as offset/size ranges into the pool. A JsonValue names a document and a node index. The
 * read_* functions check the node's kind and range and return std::expected, with messages built
 * by invalid_type, invalid_value and related helpers that quote the found value through
 * json_found_text.
 */
#include "tonvel_ir/util/json_read.hpp"

#include <cfloat>
#include <cmath>
#include <limits>

#include <fmt/format.h>
#include <nlohmann/json.hpp>

#include "tonvel_ir/util/number_text.hpp"

namespace tonvel_ir::util {

// Follows the sibling chain from first_child until kNone; the returned handles refer to the same
// document, which must outlive them.
std::vector<JsonValue> JsonValue::children() const {
  std::vector<JsonValue> out;
  out.reserve(node().size);
  for (std::uint32_t i = node().first_child; i != JsonNode::kNone;
       i = doc_->nodes_[i].next_sibling) {
    out.emplace_back(*doc_, i);
  }
  return out;
}

// Builds the flat tree from the parser's events. Containers under
// construction sit on an explicit stack, so nesting depth costs no recursion.
class JsonTreeBuilder {
 public:
  using json = nlohmann::json;
  using number_integer_t = json::number_integer_t;
  using number_unsigned_t = json::number_unsigned_t;
  using number_float_t = json::number_float_t;
  using string_t = json::string_t;
  using binary_t = json::binary_t;

  // The builder holds references to the document's node array and pool and appends into them
  // directly, so it must not outlive doc.
  explicit JsonTreeBuilder(JsonDocument& doc) : nodes_(doc.nodes_), pool_(doc.pool_) {}

  bool null() { return add(JsonNode{}); }
  // Values are small plain records; `add` takes them by value.
  bool boolean(bool v) {
    JsonNode n;
    n.kind = JsonKind::Boolean;
    n.boolean = v;
    return add(n);
  }
  bool number_integer(number_integer_t v) {
    JsonNode n;
    // Only negative integers get the Integer kind; non-negative ones are stored as Unsigned
    // whichever callback delivered them, so read_u32 can treat Integer as out of range.
    if (v < 0) {
      n.kind = JsonKind::Integer;
      n.integer = v;
    } else {
      n.kind = JsonKind::Unsigned;
      n.unsigned_integer = static_cast<std::uint64_t>(v);
    }
    return add(n);
  }
  bool number_unsigned(number_unsigned_t v) {
    JsonNode n;
    n.kind = JsonKind::Unsigned;
    n.unsigned_integer = v;
    return add(n);
  }
  bool number_float(number_float_t v, const string_t& text) {
    JsonNode n;
    n.kind = JsonKind::Float;
    n.number = v;
    // The parser hands integers beyond 64 bits over as floats; they stay
    // integers, so that readers can name them as written.
    if (text.find_first_of(".eE") == string_t::npos) {
      n.kind = JsonKind::BigInteger;
      if (!to_pool(text, n.text_offset, n.text_size)) return false;
    }
    return add(n);
  }
  bool string(string_t& v) {
    JsonNode n;
    n.kind = JsonKind::String;
    if (!to_pool(v, n.text_offset, n.text_size)) return false;
    return add(n);
  }
  // Returning false stops the parse; with no message set, parse reports "invalid JSON".
  bool binary(binary_t&) { return false; }
  bool start_object(std::size_t) { return open(JsonKind::Object); }
  bool end_object() { return close(); }
  bool start_array(std::size_t) { return open(JsonKind::Array); }
  bool end_array() { return close(); }
  // The key is only recorded here; add attaches it to the next value if that value's parent is an
  // object.
  bool key(string_t& k) { return to_pool(k, key_offset_, key_size_); }
  bool parse_error(std::size_t, const std::string&, const nlohmann::detail::exception& ex) {
    // Drop the library's "[json.exception.parse_error.101] " tag.
    std::string what = ex.what();
    auto close_bracket = what.find("] ");
    // If the text has no "] ", the whole message is kept.
    error_ = close_bracket == std::string::npos ? what : what.substr(close_bracket + 2);
    return false;
  }

  const std::string& error() const { return error_; }

 private:
  // Texts and keys are ranges of 32-bit offsets into one pool.
  bool to_pool(const std::string& s, std::uint32_t& offset, std::uint32_t& size) {
    // Keeps offset plus size below kNone, so the 32-bit fields cannot wrap and kNone is never a
    // real offset.
    if (s.size() >= JsonNode::kNone - pool_.size()) {
      error_ = "the document's texts are too long";
      return false;
    }
    offset = static_cast<std::uint32_t>(pool_.size());
    size = static_cast<std::uint32_t>(s.size());
    pool_ += s;
    return true;
  }

  bool add(JsonNode n) {
    // Indices must stay below kNone, because kNone marks "no node" in the child and sibling links.
    if (nodes_.size() >= JsonNode::kNone) {
      error_ = "the document has too many values";
      return false;
    }
    auto index = static_cast<std::uint32_t>(nodes_.size());
    // The root value has no parent, so it gets no key and no links.
    if (!stack_.empty()) {
      JsonNode& parent = nodes_[stack_.back()];
      if (parent.kind == JsonKind::Object) {
        n.key_offset = key_offset_;
        n.key_size = key_size_;
      }
      // Appending at last_child links each new child in constant time, without walking the sibling
      // chain.
      if (parent.last_child == JsonNode::kNone) {
        parent.first_child = index;
      } else {
        nodes_[parent.last_child].next_sibling = index;
      }
      parent.last_child = index;
      ++parent.size;
    }
    // push_back comes after the parent updates because it may reallocate nodes_ and invalidate the
    // parent reference.
    nodes_.push_back(n);
    return true;
  }
  bool open(JsonKind kind) {
    JsonNode n;
    n.kind = kind;
    if (!add(std::move(n))) return false;
    // The container's own index goes on the stack, so the values that follow attach to it until
    // close pops it.
    stack_.push_back(static_cast<std::uint32_t>(nodes_.size() - 1));
    return true;
  }
  bool close() {
    // Once a container is finished, later values attach to the enclosing container.
    stack_.pop_back();
    return true;
  }

  std::vector<JsonNode>& nodes_;
  std::string& pool_;
  std::vector<std::uint32_t> stack_;
  // The key just read, waiting for its value.
  std::uint32_t key_offset_ = 0;
  std::uint32_t key_size_ = 0;
  std::string error_;
};

std::expected<JsonDocument, std::string> JsonDocument::parse(std::string_view text) {
  JsonDocument doc;
  JsonTreeBuilder builder(doc);
  // The final true is nlohmann's strict flag, which rejects any content after the top-level value.
  bool ok = nlohmann::json::sax_parse(text.begin(), text.end(), &builder,
                                      nlohmann::json::input_format_t::json, true);
  if (!ok) {
    // Falls back to a generic message when the parse failed without the builder recording one.
    return std::unexpected(builder.error().empty() ? std::string("invalid JSON") : builder.error());
  }
  return doc;
}

namespace {

// A text in the escaped form the messages quote it in.
std::string debug_quoted(std::string_view s) {
  std::string out = "\"";
  for (char c : s) {
    switch (c) {
      case '"': out += "\\\""; break;
      case '\\': out += "\\\\"; break;
      case '\n': out += "\\n"; break;
      case '\r': out += "\\r"; break;
      case '\t': out += "\\t"; break;
      case '\0': out += "\\0"; break;
      default: {
        auto u = static_cast<unsigned char>(c);
        if (u < 0x20 || u == 0x7F) {
          out += fmt::format("\\u{{{:x}}}", u);
        } else {
          out += c;
        }
      }
    }
  }
  out += '"';
  return out;
}

}  // namespace

// Describes a value's kind and content for messages, e.g. Unsigned 7 gives "integer `7`" and a
// string a"b gives string "a\"b"; containers are named without their contents.
std::string json_found_text(JsonValue v) {
  const JsonNode& n = v.node();
  switch (n.kind) {
    case JsonKind::Null: return "null";
    case JsonKind::Boolean: return n.boolean ? "boolean `true`" : "boolean `false`";
    case JsonKind::Integer: return fmt::format("integer `{}`", n.integer);
    case JsonKind::Unsigned: return fmt::format("integer `{}`", n.unsigned_integer);
    case JsonKind::Float: return "floating point `" + expr_number_text(n.number) + "`";
    case JsonKind::BigInteger: return fmt::format("integer `{}`", v.text());
    case JsonKind::String: return "string " + debug_quoted(v.text());
    case JsonKind::Array: return "sequence";
    case JsonKind::Object: return "map";
  }
  // Reached only for a kind value outside the listed cases.
  return "null";
}

std::string invalid_type(JsonValue found, std::string_view expected) {
  // E.g. a string "x" read as i64 gives: invalid type: string "x", expected i64.
  return fmt::format("invalid type: {}, expected {}", json_found_text(found), expected);
}

std::string invalid_value(JsonValue found, std::string_view expected) {
  return fmt::format("invalid value: {}, expected {}", json_found_text(found), expected);
}

std::string invalid_length(std::size_t length, std::string_view expected) {
  return fmt::format("invalid length {}, expected {}", length, expected);
}

std::string missing_field(std::string_view name) { return fmt::format("missing field `{}`", name); }

std::string duplicate_field(std::string_view name) {
  return fmt::format("duplicate field `{}`", name);
}

// Any integer of the wrong size is an invalid value rather than an invalid type: e.g.
// 9223372036854775808 arrives as Unsigned above INT64_MAX, and BigInteger is always too large.
// Floats are an invalid type.
std::expected<std::int64_t, std::string> read_i64(JsonValue v) {
  const JsonNode& n = v.node();
  if (n.kind == JsonKind::Integer) return n.integer;
  if (n.kind == JsonKind::Unsigned) {
    if (n.unsigned_integer > static_cast<std::uint64_t>(std::numeric_limits<std::int64_t>::max())) {
      return std::unexpected(invalid_value(v, "i64"));
    }
    return static_cast<std::int64_t>(n.unsigned_integer);
  }
  if (n.kind == JsonKind::BigInteger) return std::unexpected(invalid_value(v, "i64"));
  return std::unexpected(invalid_type(v, "i64"));
}

std::expected<std::uint32_t, std::string> read_u32(JsonValue v) {
  const JsonNode& n = v.node();
  // Negative integers and integers beyond 64 bits are invalid values, not invalid types.
  if (n.kind == JsonKind::Integer || n.kind == JsonKind::BigInteger) {
    return std::unexpected(invalid_value(v, "u32"));
  }
  if (n.kind == JsonKind::Unsigned) {
    // E.g. 4294967296 is one past the u32 range and is rejected.
    if (n.unsigned_integer > std::numeric_limits<std::uint32_t>::max()) {
      return std::unexpected(invalid_value(v, "u32"));
    }
    return static_cast<std::uint32_t>(n.unsigned_integer);
  }
  return std::unexpected(invalid_type(v, "u32"));
}

namespace {

std::expected<double, std::string> read_number(JsonValue v, std::string_view expected) {
  const JsonNode& n = v.node();
  switch (n.kind) {
    case JsonKind::Integer: return static_cast<double>(n.integer);
    case JsonKind::Unsigned: return static_cast<double>(n.unsigned_integer);
    case JsonKind::Float:
    // A BigInteger yields the parser's double approximation of its digits.
    case JsonKind::BigInteger: return n.number;
    default: return std::unexpected(invalid_type(v, expected));
  }
}

}  // namespace

std::expected<double, std::string> read_f64(JsonValue v) { return read_number(v, "f64"); }

std::expected<float, std::string> read_f32(JsonValue v) {
  auto d = read_number(v, "f32");
  if (!d) return std::unexpected(std::move(d.error()));
  // Converting a double beyond the float range is undefined behaviour in
  // C++; round as IEEE does: up to FLT_MAX plus half its ulp (2^103) the
  // nearest float is FLT_MAX, from there on infinity.
  constexpr double kInfinityFrom = static_cast<double>(FLT_MAX) + 0x1p103;
  double x = *d;
  if (std::fabs(x) > static_cast<double>(FLT_MAX)) {
    // E.g. FLT_MAX + 2^102 is below the threshold and rounds to FLT_MAX, while FLT_MAX + 2^103 and
    // anything above become infinity; the sign is restored afterwards.
    float big = std::fabs(x) >= kInfinityFrom ? std::numeric_limits<float>::infinity() : FLT_MAX;
    return x < 0 ? -big : big;
  }
  return static_cast<float>(x);
}

std::expected<bool, std::string> read_bool(JsonValue v) {
  if (v.kind() != JsonKind::Boolean) return std::unexpected(invalid_type(v, "a boolean"));
  return v.node().boolean;
}

std::expected<std::string, std::string> read_string(JsonValue v) {
  if (v.kind() != JsonKind::String) return std::unexpected(invalid_type(v, "a string"));
  return std::string(v.text());
}

std::expected<std::vector<JsonValue>, std::string> read_sequence(JsonValue v) {
  if (v.kind() != JsonKind::Array) return std::unexpected(invalid_type(v, "a sequence"));
  // Children come back in document order as handles into the same document.
  return v.children();
}

namespace json_read_detail {

std::string not_a_record(JsonValue v, std::string_view name) {
  return invalid_type(v, fmt::format("struct {}", name));
}

// Builds the error for a record read from JSON, or returns an empty string when no error applies.
std::string missing_after(std::string_view name, std::size_t field_count,
                          std::string_view first_missing, std::size_t first_missing_index,
                          bool array_form, std::size_t length) {
  if (first_missing_index < field_count) {
    // In array form the first missing index equals the number of elements given: e.g. a struct
    // with 3 fields given 2 elements reports invalid length 2.
    if (array_form) {
      // Elements are taken in field order, so this is the first one missing.
      return invalid_length(first_missing_index,
                            fmt::format("struct {} with {} elements", name, field_count));
    }
    return missing_field(first_missing);
  }
  // All fields are present, but a longer array is still rejected; e.g. 4 elements for 3 fields
  // reports invalid length 4.
  if (array_form && length > field_count) return invalid_length(length, "fewer elements in array");
  return {};
}

}  // namespace json_read_detail

}  // namespace tonvel_ir::util
