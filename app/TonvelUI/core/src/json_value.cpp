#include "tonvel_ui/core/json_value.hpp"

#include <cmath>
#include <cstdint>

#include "tonvel_base/json_writer.hpp"
#include "tonvel_base/utf8.hpp"
#include "tonvel_ui/core/utf8_repair.hpp"

namespace tonvel_ui::core {
namespace {

using tonvel_base::JsonKind;
using tonvel_base::JsonWriter;

// Integral numbers below this magnitude are written without a fraction or
// exponent; at 1e15 and above a double no longer holds every neighbouring
// integer reliably enough to pass as one.
constexpr double kIntegerTextLimit = 1e15;

// Whether no container of the document lies inside kMaxJSONDepth others.
// Walked with a stack of its own: the document may nest far deeper than a
// recursion could go.
bool within_depth(tonvel_base::JsonValue root) {
  struct Level {
    tonvel_base::JsonChildren::iterator next;
    tonvel_base::JsonChildren::iterator end;
  };
  auto is_container = [](tonvel_base::JsonValue v) {
    return v.kind() == JsonKind::Array || v.kind() == JsonKind::Object;
  };
  if (!is_container(root)) return true;
  std::vector<Level> open{{root.children().begin(), root.children().end()}};
  while (!open.empty()) {
    Level& level = open.back();
    if (level.next == level.end) {
      open.pop_back();
      continue;
    }
    const tonvel_base::JsonValue v = *level.next;
    ++level.next;
    if (!is_container(v)) continue;
    if (open.size() >= static_cast<std::size_t>(kMaxJSONDepth)) return false;
    open.push_back({v.children().begin(), v.children().end()});
  }
  return true;
}

// About the size of the written text (strings and keys as they are, a few
// bytes for each number and punctuation), so that the text is allocated
// once: a request body runs to megabytes, and growing it step by step
// copies it again at each step and touches fresh memory each time.
std::size_t estimated_size(const JSONValue& v) {
  struct Estimate {
    std::size_t operator()(const JSONValue::Null&) const { return 4; }
    std::size_t operator()(bool) const { return 5; }
    std::size_t operator()(double) const { return 24; }
    std::size_t operator()(const std::string& s) const { return s.size() + 2; }
    std::size_t operator()(const JSONValue::Array& elements) const {
      std::size_t n = 2;
      for (const JSONValue& element : elements) n += estimated_size(element) + 1;
      return n;
    }
    std::size_t operator()(const JSONValue::Object& members) const {
      std::size_t n = 2;
      for (const auto& [key, member] : members) n += key.size() + 4 + estimated_size(member);
      return n;
    }
  };
  return std::visit(Estimate{}, v.storage());
}

// A text as it is sent: never ill-formed.
std::string_view sendable(std::string_view s, std::string& repaired) {
  if (tonvel_base::valid_utf8(s)) return s;
  repaired = repair_utf8(s);
  return repaired;
}

class ValueWriter {
 public:
  explicit ValueWriter(JsonWriter& w) : w_(w) {}

  // False when a number has no JSON form.
  bool value(const JSONValue& v) {
    return std::visit([this](const auto& payload) { return write(payload); }, v.storage());
  }

 private:
  bool write(const JSONValue::Null&) {
    w_.null();
    return true;
  }
  bool write(bool b) {
    w_.boolean(b);
    return true;
  }
  bool write(double d) {
    if (!std::isfinite(d)) return false;
    if (std::fabs(d) < kIntegerTextLimit && d == std::trunc(d)) {
      // -0.0 is integral too and leaves as 0.
      w_.integer(static_cast<std::int64_t>(d));
    } else {
      w_.shortest_number(d);
    }
    return true;
  }
  bool write(const std::string& s) {
    std::string repaired;
    w_.string(sendable(s, repaired));
    return true;
  }
  bool write(const JSONValue::Array& elements) {
    w_.begin_array();
    for (const JSONValue& element : elements) {
      if (!value(element)) return false;
    }
    w_.end_array();
    return true;
  }
  bool write(const JSONValue::Object& members) {
    w_.begin_object();
    for (const auto& [key, member] : members) {
      std::string repaired;
      w_.key(sendable(key, repaired));
      if (!value(member)) return false;
    }
    w_.end_object();
    return true;
  }

  JsonWriter& w_;
};

}  // namespace

std::optional<tonvel_base::JsonDocument> read_json_document(std::string_view text) {
  auto document = tonvel_base::JsonDocument::parse(text);
  if (!document || !within_depth(document->root())) return std::nullopt;
  return std::move(*document);
}

JSONValue JSONValue::from(tonvel_base::JsonValue v) {
  const tonvel_base::JsonNode& n = v.node();
  switch (v.kind()) {
    case JsonKind::Null: break;
    case JsonKind::Boolean: return JSONValue(n.boolean);
    case JsonKind::Integer: return JSONValue(static_cast<double>(n.integer));
    case JsonKind::Unsigned: return JSONValue(static_cast<double>(n.unsigned_integer));
    case JsonKind::Float:
    case JsonKind::BigInteger: return JSONValue(n.number);
    case JsonKind::String: return JSONValue(v.text());
    case JsonKind::Array: {
      Array elements;
      elements.reserve(v.size());
      for (tonvel_base::JsonValue element : v.children()) elements.push_back(from(element));
      return JSONValue(std::move(elements));
    }
    case JsonKind::Object: {
      Object members;
      for (tonvel_base::JsonValue member : v.children()) members.insert_or_assign(std::string(member.key()), from(member));
      return JSONValue(std::move(members));
    }
  }
  return JSONValue();
}

std::optional<JSONValue> JSONValue::parse(std::string_view text) {
  auto document = read_json_document(text);
  if (!document) return std::nullopt;
  return from(document->root());
}

std::string JSONValue::text() const {
  auto written = write_json(*this);
  return written ? std::move(*written) : std::string("null");
}

std::optional<bool> JSONValue::bool_value() const {
  if (const auto* b = std::get_if<bool>(&value_)) return *b;
  return std::nullopt;
}

std::optional<std::string> JSONValue::string_value() const {
  if (const auto* s = std::get_if<std::string>(&value_)) return *s;
  return std::nullopt;
}

std::optional<double> JSONValue::number_value() const {
  if (const auto* d = std::get_if<double>(&value_)) return *d;
  return std::nullopt;
}

const JSONValue* JSONValue::member(std::string_view key) const {
  const Object* members = object();
  if (members == nullptr) return nullptr;
  auto it = members->find(key);
  return it == members->end() ? nullptr : &it->second;
}

std::expected<std::string, JSONWriteError> write_json(const JSONValue& value) {
  std::string out;
  const std::size_t estimate = estimated_size(value);
  // Room for the escapes a text usually holds ("/", quotes, line breaks).
  out.reserve(estimate + estimate / 16);
  JsonWriter w(out, tonvel_base::JsonLayout::Compact, tonvel_base::JsonSlash::Escaped);
  if (!ValueWriter(w).value(value)) return std::unexpected(JSONWriteError{kJSONWriteErrorText});
  return out;
}

}  // namespace tonvel_ui::core
