#pragma once
// One JSON document of the compiler (the syntax tree, the program, the
// mixing graph) as a browsable tree: the parsed document, the set of
// expanded nodes, the visible part flattened into display rows, a search
// over keys and values, and the source span that leads from a node back to
// the code. No schema is assumed beyond two habits of the engine's
// documents: a node from the source carries a "span" object (or is one)
// with "file", "start" and "end", and an object is summarised by its first
// string member among "op", "kind", "name", "title", "model" and "code".
//
// Paths name nodes: the keys from the root down joined by "/" (an array
// element's key is its index), the root's path being empty. Keys are not
// escaped, so a "/" inside a member name reads as a separator.
//
// The parsed document is shared and never changes; only `expanded` does.
// Every walk keeps its own stack, so a syntax tree as deep as its source is
// long costs no recursion.

#include <cstdint>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <vector>

#include "tonvel_base/json_read.hpp"

namespace tonvel_ui::core {

// Where a node came from: UTF-8 byte offsets into a source file, the end
// exclusive. What a file number denotes is up to the caller.
struct JSONSpan {
  std::int64_t file = 0;
  std::int64_t start = 0;
  std::int64_t end = 0;

  bool operator==(const JSONSpan&) const = default;
};

// One visible row of a tree.
struct JSONRow {
  enum class Kind { object, array, string, number, boolean, null };

  // The node's path; for an overflow row, the parent's path and "/…".
  std::string id;
  std::int64_t depth = 0;
  // The member name, the element index, "root", or "…" for an overflow row.
  std::string key;
  std::string value;
  Kind kind = Kind::null;
  std::int64_t child_count = 0;
  bool is_expanded = false;

  bool is_container() const { return kind == Kind::object || kind == Kind::array; }
  bool operator==(const JSONRow&) const = default;
};

// The text, kind and child count a value is shown with.
struct JSONDescription {
  std::string text;
  JSONRow::Kind kind = JSONRow::Kind::null;
  std::int64_t child_count = 0;
};

class JSONTree {
 public:
  using Document = tonvel_base::JsonDocument;
  using Value = tonvel_base::JsonValue;

  // The rows one container shows in the view before its overflow row, and
  // the matches a search collects: enough to browse, small enough to build
  // in a frame.
  static constexpr std::size_t kViewRowLimit = 500;
  static constexpr std::size_t kViewSearchLimit = 1000;

  // A tree of a JSON text (a bare scalar is a document too); none when the
  // text is not JSON.
  static std::optional<JSONTree> make(std::string_view json);
  // A tree of a document already parsed from a text of `byte_count` bytes.
  JSONTree(std::shared_ptr<const Document> root, std::int64_t byte_count);

  const Document& root() const { return *root_; }
  // The paths of the expanded nodes; at first the root's alone.
  const std::set<std::string, std::less<>>& expanded() const { return expanded_; }
  // The length of the text the tree was built from, in UTF-8 bytes.
  std::int64_t byte_count() const { return byte_count_; }

  // The visible rows in pre-order: every expanded container shows at most
  // `limit_per_container` children, then one row saying how many it left out.
  std::vector<JSONRow> rows(std::size_t limit_per_container) const;
  // The paths of the nodes whose key (or, for a node without children, whose
  // text) contains the query in any letter case; at most `limit`, in
  // pre-order, never the root.
  std::vector<std::string> search(std::string_view query, std::size_t limit) const;
  // Makes the node at `path` visible: expands the root and every ancestor,
  // not the node itself.
  void expand_to(std::string_view path);
  void toggle(std::string_view path);
  void collapse_all();
  // The span of the node or of its nearest ancestor that has one.
  std::optional<JSONSpan> span_at(std::string_view path) const;
  // Every node of the document, the root included.
  std::int64_t total_nodes() const;
  // The node a path names, or none.
  std::optional<Value> value_at(std::string_view path) const;

 private:
  std::shared_ptr<const Document> root_;
  std::set<std::string, std::less<>> expanded_;
  std::int64_t byte_count_ = 0;
};

// The children of a value in the order every listing uses: an object's
// scalar members before its containers, each group by key in code-point
// order (a repeated key is listed as often as it is written, and a path
// names the first); an array's elements in order, keyed by `index`.
struct JSONChild {
  tonvel_base::JsonValue value;
  std::string_view key;
  std::size_t index = 0;
  bool element = false;
};
void json_children(tonvel_base::JsonValue v, std::vector<JSONChild>& out);

JSONDescription describe(tonvel_base::JsonValue v);

}  // namespace tonvel_ui::core
