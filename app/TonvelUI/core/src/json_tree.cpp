#include "tonvel_ui/core/json_tree.hpp"

#include <algorithm>
#include <array>
#include <charconv>
#include <cmath>
#include <limits>

#include "tonvel_base/number_text.hpp"
#include "tonvel_base/saturate.hpp"
#include "tonvel_ui/core/slash_path.hpp"
#include "tonvel_ui/core/text_case.hpp"

namespace tonvel_ui::core {
namespace {

using tonvel_base::JsonDocument;
using tonvel_base::JsonKind;
using tonvel_base::JsonValue;

// The members that summarise an object, most telling first.
constexpr std::array<std::string_view, 6> kSummaryKeys{"op", "kind", "name", "title", "model", "code"};

// The key of the row that stands for the children a container leaves out.
constexpr std::string_view kOverflowKey = "\u2026";

bool is_container(JsonValue v) { return v.kind() == JsonKind::Array || v.kind() == JsonKind::Object; }

bool is_number(JsonValue v) {
  switch (v.kind()) {
    case JsonKind::Integer:
    case JsonKind::Unsigned:
    case JsonKind::Float:
    case JsonKind::BigInteger: return true;
    default: return false;
  }
}

// A number's integer value, as a dictionary reader's integer view of it
// gives it: the fraction cut off, saturated at the 64-bit range.
std::int64_t integer_value(JsonValue v) {
  const auto& n = v.node();
  switch (v.kind()) {
    case JsonKind::Integer: return n.integer;
    case JsonKind::Unsigned:
      return n.unsigned_integer > static_cast<std::uint64_t>(std::numeric_limits<std::int64_t>::max())
                 ? std::numeric_limits<std::int64_t>::max()
                 : static_cast<std::int64_t>(n.unsigned_integer);
    case JsonKind::Float:
    case JsonKind::BigInteger: return tonvel_base::saturating_cast<std::int64_t>(std::trunc(n.number));
    default: return 0;
  }
}

// Whole numbers read as their digits (120.0 as 120), others in their
// shortest round-trip form.
std::string number_text(JsonValue v) {
  const auto& n = v.node();
  switch (v.kind()) {
    case JsonKind::Integer: return std::to_string(n.integer);
    case JsonKind::Unsigned: return std::to_string(n.unsigned_integer);
    default: break;
  }
  const double d = n.number;
  // 2^63 is the first whole double beyond the signed 64-bit range.
  if (std::isfinite(d) && std::trunc(d) == d && std::fabs(d) < 0x1p63) {
    return std::to_string(static_cast<std::int64_t>(d));
  }
  return tonvel_base::shortest_number_text(d);
}

// The member of an object named `key` (the first one written), if any.
std::optional<JsonValue> member(JsonValue object, std::string_view key) {
  for (JsonValue m : object.children()) {
    if (m.key() == key) return m;
  }
  return std::nullopt;
}

// The child a path piece names: a member by name, an element by its decimal
// index; none for a scalar or a piece that names nothing.
std::optional<JsonValue> child_named(JsonValue v, std::string_view piece) {
  if (v.kind() == JsonKind::Object) return member(v, piece);
  if (v.kind() != JsonKind::Array) return std::nullopt;
  std::int64_t index = -1;
  const auto r = std::from_chars(piece.data(), piece.data() + piece.size(), index);
  if (r.ec != std::errc() || r.ptr != piece.data() + piece.size() || index < 0) return std::nullopt;
  if (static_cast<std::uint64_t>(index) >= v.size()) return std::nullopt;
  return v.children()[static_cast<std::size_t>(index)];
}

// The values a path passes through, the root first; it stops before the
// first piece that names nothing.
std::vector<JsonValue> resolve_chain(const JsonDocument& doc, const std::vector<std::string_view>& pieces) {
  std::vector<JsonValue> chain{doc.root()};
  chain.reserve(pieces.size() + 1);
  for (std::string_view piece : pieces) {
    auto next = child_named(chain.back(), piece);
    if (!next) break;
    chain.push_back(*next);
  }
  return chain;
}

// The span a node records for itself: its member "span" when that is an
// object, else the node itself when it has "start", "end" and "file".
std::optional<JSONSpan> own_span(JsonValue v) {
  if (v.kind() != JsonKind::Object) return std::nullopt;
  std::optional<JsonValue> record;
  if (auto span = member(v, "span"); span && span->kind() == JsonKind::Object) {
    record = span;
  } else if (member(v, "start") && member(v, "end") && member(v, "file")) {
    record = v;
  }
  if (!record) return std::nullopt;
  const auto start = member(*record, "start");
  const auto end = member(*record, "end");
  if (!start || !end || !is_number(*start) || !is_number(*end)) return std::nullopt;
  const auto file = member(*record, "file");
  JSONSpan span{file && is_number(*file) ? integer_value(*file) : 0, integer_value(*start), integer_value(*end)};
  // An empty span at the very start is what the engine writes for a node
  // that has no place in the source.
  if (span.start < span.end || span.start > 0) return span;
  return std::nullopt;
}

void append_index(std::string& out, std::size_t index) {
  std::array<char, 24> buf{};
  const auto r = std::to_chars(buf.data(), buf.data() + buf.size(), index);
  out.append(buf.data(), r.ptr);
}

// A node waiting in a walk's stack: its value, where it hangs and under
// which key, or (for the rows) the overflow row of a container.
struct Pending {
  JsonValue value;
  // The length of the parent's path in the walk's path buffer.
  std::size_t parent_length = 0;
  std::int64_t depth = 0;
  std::string_view key;
  std::size_t index = 0;
  bool element = false;
  bool root = false;
  // For an overflow row: the number of children left out (0: a node).
  std::size_t left_out = 0;
};

// Sets the walk's path buffer to the pending node's path. The buffer holds a
// path inside the parent's subtree, so the parent's path is its prefix.
void enter(std::string& path, const Pending& p) {
  if (p.root) {
    path.clear();
    return;
  }
  path.resize(p.parent_length);
  if (p.parent_length != 0) path += '/';
  if (p.element) {
    append_index(path, p.index);
  } else {
    path += p.key;
  }
}

// Pushes the children listed for `parent` (whose path is `parent_length`
// long) so that the first is popped first.
void push_children(std::vector<Pending>& stack, const std::vector<JSONChild>& kids, std::size_t parent_length,
                   std::int64_t depth) {
  for (auto it = kids.rbegin(); it != kids.rend(); ++it) {
    stack.push_back(Pending{it->value, parent_length, depth, it->key, it->index, it->element, false, 0});
  }
}

}  // namespace

void json_children(JsonValue v, std::vector<JSONChild>& out) {
  out.clear();
  if (v.kind() == JsonKind::Array) {
    out.reserve(v.size());
    std::size_t i = 0;
    for (JsonValue e : v.children()) out.push_back(JSONChild{e, {}, i++, true});
    return;
  }
  if (v.kind() != JsonKind::Object) return;
  out.reserve(v.size());
  for (JsonValue m : v.children()) out.push_back(JSONChild{m, m.key(), 0, false});
  // Scalars first, then containers; by key (byte order is code-point order
  // in UTF-8) within each group; a repeated key keeps the written order.
  std::stable_sort(out.begin(), out.end(), [](const JSONChild& a, const JSONChild& b) {
    const bool ac = is_container(a.value);
    const bool bc = is_container(b.value);
    if (ac != bc) return bc;
    return a.key < b.key;
  });
}

JSONDescription describe(JsonValue v) {
  switch (v.kind()) {
    case JsonKind::Object: {
      const auto n = static_cast<std::int64_t>(v.size());
      std::string text = "{" + std::to_string(n) + "}";
      std::array<std::optional<JsonValue>, kSummaryKeys.size()> found;
      for (JsonValue m : v.children()) {
        if (m.kind() != JsonKind::String) continue;
        for (std::size_t i = 0; i < kSummaryKeys.size(); ++i) {
          if (!found[i] && m.key() == kSummaryKeys[i]) found[i] = m;
        }
      }
      for (std::size_t i = 0; i < kSummaryKeys.size(); ++i) {
        if (!found[i]) continue;
        text += ' ';
        text += kSummaryKeys[i];
        text += ": ";
        text += found[i]->text();
        break;
      }
      return {std::move(text), JSONRow::Kind::object, n};
    }
    case JsonKind::Array: {
      const auto n = static_cast<std::int64_t>(v.size());
      return {"[" + std::to_string(n) + "]", JSONRow::Kind::array, n};
    }
    case JsonKind::String: {
      std::string text;
      text.reserve(v.text().size() + 2);
      text += '"';
      text += v.text();
      text += '"';
      return {std::move(text), JSONRow::Kind::string, 0};
    }
    case JsonKind::Boolean: return {v.node().boolean ? "true" : "false", JSONRow::Kind::boolean, 0};
    case JsonKind::Null: return {"null", JSONRow::Kind::null, 0};
    default: return {number_text(v), JSONRow::Kind::number, 0};
  }
}

std::optional<JSONTree> JSONTree::make(std::string_view json) {
  auto doc = JsonDocument::parse(json);
  if (!doc) return std::nullopt;
  return JSONTree(std::make_shared<const JsonDocument>(std::move(*doc)), static_cast<std::int64_t>(json.size()));
}

JSONTree::JSONTree(std::shared_ptr<const Document> root, std::int64_t byte_count)
    : root_(std::move(root)), expanded_{std::string()}, byte_count_(byte_count) {}

std::vector<JSONRow> JSONTree::rows(std::size_t limit_per_container) const {
  std::vector<JSONRow> out;
  std::vector<Pending> stack;
  std::vector<JSONChild> kids;
  std::string path;
  stack.push_back(Pending{root_->root(), 0, 0, {}, 0, false, true, 0});
  while (!stack.empty()) {
    const Pending p = stack.back();
    stack.pop_back();
    if (p.left_out != 0) {
      // The container's path is the buffer's prefix of the recorded length.
      std::string id = path.substr(0, p.parent_length);
      id += '/';
      id += kOverflowKey;
      out.push_back(JSONRow{std::move(id), p.depth, std::string(kOverflowKey),
                            std::to_string(p.left_out) + " more not shown (use search or export)", JSONRow::Kind::null,
                            0, false});
      continue;
    }
    enter(path, p);
    JSONDescription d = describe(p.value);
    const bool open = expanded_.contains(std::string_view(path));
    std::string key;
    if (p.root) {
      key = "root";
    } else if (p.element) {
      append_index(key, p.index);
    } else {
      key = p.key;
    }
    out.push_back(JSONRow{path, p.depth, std::move(key), std::move(d.text), d.kind, d.child_count, open});
    if (!open || d.child_count <= 0) continue;
    json_children(p.value, kids);
    if (kids.size() > limit_per_container) {
      stack.push_back(Pending{p.value, path.size(), p.depth + 1, {}, 0, false, false, kids.size() - limit_per_container});
      kids.erase(kids.begin() + static_cast<std::ptrdiff_t>(limit_per_container), kids.end());
    }
    push_children(stack, kids, path.size(), p.depth + 1);
  }
  return out;
}

std::vector<std::string> JSONTree::search(std::string_view query, std::size_t limit) const {
  std::vector<std::string> out;
  const std::string needle = lower_case(query);
  if (needle.empty()) return out;
  std::vector<Pending> stack;
  std::vector<JSONChild> kids;
  std::string path;
  std::string key;
  std::string lowered;
  stack.push_back(Pending{root_->root(), 0, 0, {}, 0, false, true, 0});
  while (!stack.empty()) {
    if (out.size() >= limit) return out;
    const Pending p = stack.back();
    stack.pop_back();
    enter(path, p);
    key.clear();
    if (p.element) {
      append_index(key, p.index);
    } else if (!p.root) {
      key = p.key;
    }
    lower_case_into(key, lowered);
    bool match = lowered.find(needle) != std::string::npos;
    const bool has_children = is_container(p.value) && p.value.size() > 0;
    if (!match && !has_children) {
      if (p.value.kind() == JsonKind::String) {
        lower_case_into(p.value.text(), lowered);
      } else {
        lower_case_into(describe(p.value).text, lowered);
      }
      match = lowered.find(needle) != std::string::npos;
    }
    if (match && !path.empty()) out.push_back(path);
    if (!has_children) continue;
    json_children(p.value, kids);
    push_children(stack, kids, path.size(), p.depth + 1);
  }
  return out;
}

void JSONTree::expand_to(std::string_view path) {
  expanded_.insert(std::string());
  const std::vector<std::string_view> pieces = slash_path_pieces(path);
  std::string prefix;
  for (std::size_t i = 0; i + 1 < pieces.size(); ++i) {
    if (i != 0) prefix += '/';
    prefix += pieces[i];
    expanded_.insert(prefix);
  }
}

void JSONTree::toggle(std::string_view path) {
  if (auto it = expanded_.find(path); it != expanded_.end()) {
    expanded_.erase(it);
  } else {
    expanded_.insert(std::string(path));
  }
}

void JSONTree::collapse_all() { expanded_ = {std::string()}; }

std::optional<JSONSpan> JSONTree::span_at(std::string_view path) const {
  const std::vector<std::string_view> pieces = slash_path_pieces(path);
  const std::vector<JsonValue> chain = resolve_chain(*root_, pieces);
  // A level the path does not reach has no record; the root is the last
  // candidate.
  for (std::size_t level = chain.size(); level-- > 0;) {
    if (auto span = own_span(chain[level])) return span;
  }
  return std::nullopt;
}

std::int64_t JSONTree::total_nodes() const {
  // The document keeps every value once, a container before its subtree,
  // so the root's subtree ends after the last value.
  const JsonValue root = root_->root();
  if (!is_container(root)) return 1;
  return static_cast<std::int64_t>(root.node().subtree.end);
}

std::optional<JSONTree::Value> JSONTree::value_at(std::string_view path) const {
  const std::vector<std::string_view> pieces = slash_path_pieces(path);
  const std::vector<JsonValue> chain = resolve_chain(*root_, pieces);
  if (chain.size() != pieces.size() + 1) return std::nullopt;
  return chain.back();
}

}  // namespace tonvel_ui::core
