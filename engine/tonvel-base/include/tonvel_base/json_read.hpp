#pragma once
// The strict side of the engine's JSON readers. A document is parsed once
// into a flat tree that keeps every object member in document order,
// repeated keys included, so records can refuse duplicate fields; then small
// typed readers walk it and fail on the first problem with the readers'
// standard messages:
//   missing field `x` · duplicate field `x` · invalid length 1, expected … ·
//   invalid type: <found>, expected … · invalid value: <found>, expected …
// where <found> renders the offending value as string "abc", integer `5`,
// floating point `1.5`, boolean `true`, null, sequence or map.

#include <array>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <expected>
#include <optional>
#include <string>
#include <string_view>
#include <type_traits>
#include <vector>

namespace tonvel_base {

enum class JsonKind : std::uint8_t {
  Null,
  Boolean,
  // An integer below zero (held in `integer`).
  Integer,
  // An integer at or above zero (held in `unsigned_integer`).
  Unsigned,
  // A number with a fraction or exponent.
  Float,
  // An integer beyond the 64-bit range: `number` holds the nearest double,
  // and the text, as written, is kept for messages.
  BigInteger,
  String,
  Array,
  Object,
};

// Where the key of a value lies: nowhere (not an object member), in the
// document's source text, or in its pool (a key written with escapes).
enum class JsonKeyPlace : std::uint8_t { None, Source, Pool };

// One value of a parsed document. The document keeps its values in one
// array in document order (a container first, then its whole subtree), so a
// container's first child is the next value and its `subtree.end` is the
// value after its subtree: its next sibling. Strings and keys are ranges of
// the document's source text, or of its pool where they had to be rewritten
// (escapes). Nothing is allocated per value, and a value takes 16 bytes: a
// large document is mostly its values, and fresh memory is what costs.
struct JsonNode {
  static constexpr std::uint32_t kNone = 0xFFFFFFFF;

  // A range of the document's source text or pool.
  struct Span {
    std::uint32_t offset;
    std::uint32_t size;
  };
  // An array or object: its number of children, and the index just past
  // its subtree.
  struct Subtree {
    std::uint32_t size;
    std::uint32_t end;
  };

  // By kind: the number (Integer, Unsigned, Float and BigInteger), the text
  // of a String, the subtree of an Array or Object.
  union {
    std::int64_t integer = 0;
    std::uint64_t unsigned_integer;
    double number;
    Span text;
    Subtree subtree;
  };
  // The key of an object member. In the source: the offset of its first
  // character; it ends at the next quote (a key with escapes is in the
  // pool). In the pool: the offset of its length (32 bits), the key follows.
  std::uint32_t key_offset = 0;
  JsonKind kind = JsonKind::Null;
  bool boolean = false;
  // Whether a String's text lies in the pool rather than in the source.
  bool text_pooled = false;
  JsonKeyPlace key_place = JsonKeyPlace::None;
};
static_assert(sizeof(JsonNode) == 16);

class JsonDocument;
class JsonChildren;

// A handle to one value of a JsonDocument; valid while the document lives.
class JsonValue {
 public:
  JsonValue(const JsonDocument& doc, std::uint32_t index) : doc_(&doc), index_(index) {}

  const JsonNode& node() const;
  JsonKind kind() const { return node().kind; }
  bool is_null() const { return kind() == JsonKind::Null; }
  // The value of a string, or the text of a BigInteger.
  std::string_view text() const;
  // The key of an object member.
  std::string_view key() const;
  // Number of elements of an array or members of an object.
  std::size_t size() const;
  // The elements of an array or members of an object, in document order.
  JsonChildren children() const;

 private:
  friend class JsonChildren;
  // The value after this one and its subtree.
  std::uint32_t next_index() const;

  const JsonDocument* doc_;
  std::uint32_t index_;
};

// The children of an array or object as a range over the document: walking
// it allocates nothing.
class JsonChildren {
 public:
  class iterator {
   public:
    using value_type = JsonValue;
    using difference_type = std::ptrdiff_t;
    iterator() = default;
    iterator(const JsonDocument* doc, std::uint32_t index) : doc_(doc), index_(index) {}
    JsonValue operator*() const { return JsonValue(*doc_, index_); }
    iterator& operator++() {
      index_ = JsonValue(*doc_, index_).next_index();
      return *this;
    }
    iterator operator++(int) {
      iterator before = *this;
      ++*this;
      return before;
    }
    bool operator==(const iterator& other) const { return index_ == other.index_; }

   private:
    const JsonDocument* doc_ = nullptr;
    std::uint32_t index_ = 0;
  };

  JsonChildren(const JsonDocument& doc, std::uint32_t first, std::uint32_t end, std::size_t size)
      : doc_(&doc), first_(first), end_(end), size_(size) {}

  iterator begin() const { return iterator(doc_, first_); }
  iterator end() const { return iterator(doc_, end_); }
  std::size_t size() const { return size_; }
  bool empty() const { return size_ == 0; }
  // The child at `position` (< size()), found by walking from the first.
  JsonValue operator[](std::size_t position) const;

 private:
  const JsonDocument* doc_;
  std::uint32_t first_;
  std::uint32_t end_;
  std::size_t size_;
};

class JsonDocument {
 public:
  // Parses one JSON text (nothing but white space may follow the value).
  // The error is the parser's description of the first syntax problem.
  [[nodiscard]] static std::expected<JsonDocument, std::string> parse(std::string_view text);
  // The same, keeping `text` as the document's source text instead of a copy.
  [[nodiscard]] static std::expected<JsonDocument, std::string> parse(std::string&& text);
  // A literal matches both of the above.
  [[nodiscard]] static std::expected<JsonDocument, std::string> parse(const char* text) {
    return parse(std::string_view(text));
  }

  JsonValue root() const { return JsonValue(*this, 0); }

 private:
  const std::string& texts(bool pooled) const { return pooled ? pool_ : source_; }
  std::string_view key_of(const JsonNode& n) const;
  std::string_view big_integer_text(std::uint32_t index) const;

  // Where a BigInteger's text, as written, lies.
  struct BigIntegerText {
    std::uint32_t index;
    JsonNode::Span text;
    bool pooled;
  };

  std::vector<JsonNode> nodes_;
  // The text the document was parsed from; strings and keys without escapes
  // are ranges of it.
  std::string source_;
  // Strings and keys rewritten from their escapes (every text, when the
  // library parser built the document).
  std::string pool_;
  // The texts of the BigIntegers (rare), by index.
  std::vector<BigIntegerText> big_integers_;
  friend class JsonScanner;
  friend class JsonTreeBuilder;
  friend class JsonValue;
};

inline const JsonNode& JsonValue::node() const { return doc_->nodes_[index_]; }

inline std::string_view JsonDocument::key_of(const JsonNode& n) const {
  switch (n.key_place) {
    case JsonKeyPlace::None: break;
    case JsonKeyPlace::Source: {
      const char* key = source_.data() + n.key_offset;
      const void* quote = std::memchr(key, '"', source_.size() - n.key_offset);
      return std::string_view(key, static_cast<std::size_t>(static_cast<const char*>(quote) - key));
    }
    case JsonKeyPlace::Pool: {
      std::uint32_t size = 0;
      std::memcpy(&size, pool_.data() + n.key_offset, sizeof size);
      return std::string_view(pool_.data() + n.key_offset + sizeof size, size);
    }
  }
  return {};
}

inline std::string_view JsonValue::text() const {
  const JsonNode& n = node();
  if (n.kind == JsonKind::String) {
    return std::string_view(doc_->texts(n.text_pooled).data() + n.text.offset, n.text.size);
  }
  if (n.kind == JsonKind::BigInteger) return doc_->big_integer_text(index_);
  return {};
}

inline std::string_view JsonValue::key() const { return doc_->key_of(node()); }

inline std::size_t JsonValue::size() const {
  const JsonNode& n = node();
  return n.kind == JsonKind::Array || n.kind == JsonKind::Object ? n.subtree.size : 0;
}

inline std::uint32_t JsonValue::next_index() const {
  const JsonNode& n = node();
  return n.kind == JsonKind::Array || n.kind == JsonKind::Object ? n.subtree.end : index_ + 1;
}

inline JsonChildren JsonValue::children() const {
  const std::size_t count = size();
  if (count == 0) return JsonChildren(*doc_, index_ + 1, index_ + 1, 0);
  return JsonChildren(*doc_, index_ + 1, node().subtree.end, count);
}

inline JsonValue JsonChildren::operator[](std::size_t position) const {
  iterator it = begin();
  for (std::size_t i = 0; i < position; ++i) ++it;
  return *it;
}

// The found value as the messages render it: string "abc", integer `5`,
// floating point `1.5`, boolean `true`, null, sequence or map.
std::string json_found_text(JsonValue v);

std::string invalid_type(JsonValue found, std::string_view expected);
std::string invalid_value(JsonValue found, std::string_view expected);
std::string invalid_length(std::size_t length, std::string_view expected);
std::string missing_field(std::string_view name);
std::string duplicate_field(std::string_view name);

// Typed readers. Integers must be integers in range; a float field also takes
// an integer; a 32-bit float is rounded from the 64-bit value.
[[nodiscard]] std::expected<std::int64_t, std::string> read_i64(JsonValue v);
[[nodiscard]] std::expected<std::uint32_t, std::string> read_u32(JsonValue v);
// The same ranges, also taking a whole number written with a fraction or
// exponent (2.0, 1e3): some writers spell every number as a double.
[[nodiscard]] std::expected<std::int64_t, std::string> read_whole_i64(JsonValue v);
[[nodiscard]] std::expected<std::uint32_t, std::string> read_whole_u32(JsonValue v);
[[nodiscard]] std::expected<double, std::string> read_f64(JsonValue v);
[[nodiscard]] std::expected<float, std::string> read_f32(JsonValue v);
[[nodiscard]] std::expected<bool, std::string> read_bool(JsonValue v);
[[nodiscard]] std::expected<std::string, std::string> read_string(JsonValue v);

// The elements of an array ("invalid type: …, expected a sequence").
[[nodiscard]] std::expected<JsonChildren, std::string> read_sequence(JsonValue v);

// How records are read. The defaults are the engine's rules; a reader of
// documents kept under other rules (the studio's own files) passes its own.
struct RecordRules {
  // A record may also be written as an array of its fields in table order.
  bool array_form = true;
  // A repeated key fails the record with duplicate field. Otherwise the
  // last value of the key is the one read; earlier ones are not looked at.
  bool repeated_key_fails = true;
  // Rows made by defaulted_field must be given, and not as null.
  bool defaulted_fields_required = false;
  // Integer fields also take whole numbers such as 2.0; read_record leaves
  // this to the rows, which pick their reader by integer_reader.
  bool integral_floats = false;
  // A number field reads null as NaN (documents whose writer puts null for
  // a number that is not finite); otherwise null is refused like any other
  // value that is no number. Left to the rows, like integral_floats.
  bool null_numbers_are_nan = false;
  // Keys and field names are matched in their camelCase form
  // (camel_from_snake), so "default_mix" and "defaultMix" both name the
  // field "default_mix"; the two spellings of one key count as a repeat.
  bool camel_case_keys = false;
};

// The camelCase form of a snake_case key: split at inner underscores, the
// first word lower-cased, the others capitalised, joined; underscores at the
// ends stay, and a key without an inner underscore is left as it is.
// "patch_nodes" → "patchNodes", "_a_b_" → "_aB_", "Model" → "Model".
std::string camel_from_snake(std::string_view key);

// One field of a record type: its name, whether it must be given, and how
// its value is read into the record. A record's fields are one table of
// these rows, in field order; required_field, optional_field and
// defaulted_field make them.
template <typename Record>
struct JsonField {
  std::string_view name;
  bool required;
  std::expected<void, std::string> (*read)(JsonValue value, Record& into);
  // Required only under rules with defaulted_fields_required; otherwise a
  // missing or null value leaves the record's default.
  bool defaulted = false;
};

// The reader of an integer field of type T (std::int64_t or std::uint32_t)
// under `Rules`.
template <typename T, RecordRules Rules>
constexpr auto integer_reader() {
  if constexpr (std::is_same_v<T, std::int64_t>) {
    return Rules.integral_floats ? &read_whole_i64 : &read_i64;
  } else {
    static_assert(std::is_same_v<T, std::uint32_t>);
    return Rules.integral_floats ? &read_whole_u32 : &read_u32;
  }
}

namespace json_read_detail {
template <typename T>
struct MemberOf;
template <typename R, typename M>
struct MemberOf<M R::*> {
  using Record = R;
  using Member = M;
};
template <typename T>
inline constexpr bool kIsOptional = false;
template <typename T>
inline constexpr bool kIsOptional<std::optional<T>> = true;

// Reads `value` by `Read` into the member. A field that may be left out
// takes null as left out: an optional member becomes empty, any other keeps
// the value it was default-constructed with.
template <auto Member, auto Read, bool NullIsAbsent>
[[nodiscard]] std::expected<void, std::string> read_member(JsonValue value,
                                                           typename MemberOf<decltype(Member)>::Record& into) {
  auto& member = into.*Member;
  if (value.is_null()) {
    if constexpr (kIsOptional<typename MemberOf<decltype(Member)>::Member>) {
      member.reset();
      return {};
    } else if constexpr (NullIsAbsent) {
      return {};
    }
  }
  auto read = Read(value);
  if (!read) return std::unexpected(std::move(read.error()));
  member = std::move(*read);
  return {};
}
}  // namespace json_read_detail

// The row of a field read by `Read` (JsonValue -> std::expected<T,
// std::string>) into `Member`: `required_field<&Note::pitch, read_f64>("pitch")`.
template <auto Member, auto Read>
constexpr auto required_field(std::string_view name) {
  using Record = typename json_read_detail::MemberOf<decltype(Member)>::Record;
  return JsonField<Record>{name, true, &json_read_detail::read_member<Member, Read, false>};
}
template <auto Member, auto Read>
constexpr auto optional_field(std::string_view name) {
  using Record = typename json_read_detail::MemberOf<decltype(Member)>::Record;
  return JsonField<Record>{name, false, &json_read_detail::read_member<Member, Read, true>};
}
// A field that older writers may leave out (see JsonField::defaulted).
template <auto Member, auto Read>
constexpr auto defaulted_field(std::string_view name) {
  using Record = typename json_read_detail::MemberOf<decltype(Member)>::Record;
  return JsonField<Record>{name, false, &json_read_detail::read_member<Member, Read, false>, true};
}

// The elements of an array, each read by `Read`.
template <auto Read>
auto read_list(JsonValue v)
    -> std::expected<std::vector<typename decltype(Read(v))::value_type>, std::string> {
  auto elements = read_sequence(v);
  if (!elements) return std::unexpected(std::move(elements.error()));
  std::vector<typename decltype(Read(v))::value_type> out;
  out.reserve(elements->size());
  for (JsonValue e : *elements) {
    auto item = Read(e);
    if (!item) return std::unexpected(std::move(item.error()));
    out.push_back(std::move(*item));
  }
  return out;
}

// Not part of the interface: the non-template half of read_record.
namespace json_read_detail {
std::string not_a_record(JsonValue v, std::string_view name);
// The first required field not seen, or too many elements in array form; empty
// when nothing is wrong.
std::string missing_after(std::string_view name, std::size_t field_count,
                          std::string_view first_missing, std::size_t first_missing_index,
                          bool array_form, std::size_t length);
}  // namespace json_read_detail

// Reads a record given as an object of its fields or as an array of them in
// field order, each field by its row of `fields`, stopping at the first
// error. Object form: unknown keys are ignored, a repeated key fails with
// duplicate field, and afterwards the first missing required field fails
// with missing field. Array form: a missing required element fails with
// "invalid length {n}, expected struct {name} with {field count} elements";
// extra elements with "invalid length {n}, expected fewer elements in
// array". Anything else fails with "invalid type: {found}, expected struct
// {name}". Fields not given keep the record's default values. `rules` may
// refuse the array form, let the last of a repeated key count (fields are
// then read in table order), require the defaulted fields and match keys in
// their camelCase form.
template <typename Record, std::size_t N>
[[nodiscard]] std::expected<Record, std::string> read_record(JsonValue v, std::string_view name,
                                                             const std::array<JsonField<Record>, N>& fields,
                                                             RecordRules rules = {}) {
  const bool array_form = rules.array_form && v.kind() == JsonKind::Array;
  if (!array_form && v.kind() != JsonKind::Object) {
    return std::unexpected(json_read_detail::not_a_record(v, name));
  }
  Record record{};
  std::array<bool, N> seen{};
  auto take = [&](std::size_t f, JsonValue value) -> std::expected<void, std::string> {
    if (seen[f]) return std::unexpected(duplicate_field(fields[f].name));
    seen[f] = true;
    if (fields[f].defaulted && !rules.defaulted_fields_required && value.is_null()) return {};
    return fields[f].read(value, record);
  };
  // Where the last of a repeated key counts: the value of each field, read
  // once all members are known.
  std::array<std::optional<JsonValue>, N> last{};
  // Under camel_case_keys: the camelCase forms of the rows' names.
  std::optional<std::array<std::string, N>> camel_names;
  if (rules.camel_case_keys) {
    camel_names.emplace();
    for (std::size_t i = 0; i < N; ++i) (*camel_names)[i] = camel_from_snake(fields[i].name);
  }
  std::size_t position = 0;
  for (JsonValue member : v.children()) {
    std::size_t f = N;
    if (array_form) {
      f = position++;
    } else if (camel_names) {
      const std::string key = camel_from_snake(member.key());
      for (std::size_t i = 0; i < N && f == N; ++i) {
        if ((*camel_names)[i] == key) f = i;
      }
    } else {
      // Writers put the fields in table order, so the row after the last
      // one found is tried first; the table's names are unique, so this
      // finds the row a scan from the top would.
      const std::string_view key = member.key();
      if (position < N && fields[position].name == key) {
        f = position;
      } else {
        for (std::size_t i = 0; i < N; ++i) {
          if (fields[i].name == key) {
            f = i;
            break;
          }
        }
      }
      if (f < N) position = f + 1;
    }
    if (f >= N) continue;
    if (!rules.repeated_key_fails) {
      last[f] = member;
      continue;
    }
    auto r = take(f, member);
    if (!r) return std::unexpected(std::move(r.error()));
  }
  for (std::size_t f = 0; f < N; ++f) {
    if (!last[f]) continue;
    auto r = take(f, *last[f]);
    if (!r) return std::unexpected(std::move(r.error()));
  }
  auto must_give = [&](std::size_t f) {
    return fields[f].required || (fields[f].defaulted && rules.defaulted_fields_required);
  };
  std::size_t missing = 0;
  while (missing < N && (seen[missing] || !must_give(missing))) ++missing;
  std::string error = json_read_detail::missing_after(
      name, N, missing < N ? fields[missing].name : std::string_view(), missing, array_form,
      v.size());
  if (!error.empty()) return std::unexpected(std::move(error));
  return record;
}

}  // namespace tonvel_base
