// The overrides document: an object (or array) of the lists "strips",
// "notes" and "added", each record an object of its fields or an array of
// them in field order. Each record has one table of fields; reading (by the
// engine's rules or the studio's), writing and the check for numbers JSON
// cannot hold all walk it. Also the conflicts left after applying.

#include "tonvel_ir/overrides/overrides_json.hpp"

#include <array>
#include <cmath>
#include <type_traits>

#include <fmt/format.h>

#include "tonvel_base/json_writer.hpp"
#include "tonvel_ir/time/rational_json.hpp"

namespace tonvel_ir::overrides {
namespace {

using tonvel_base::JsonValue;
using tonvel_base::JsonWriter;
using tonvel_base::RecordRules;

using tonvel_base::json_read_detail::kIsOptional;
template <typename T>
inline constexpr bool kIsList = false;
template <typename T>
inline constexpr bool kIsList<std::vector<T>> = true;

// One field of a record: how it is read, whether it is written (an absent
// optional is left out), how it is written, and whether its numbers are all
// finite.
template <typename Record>
struct Field {
  tonvel_base::JsonField<Record> json;
  bool (*present)(const Record&);
  void (*write)(JsonWriter&, const Record&);
  // The key of the first number JSON cannot hold: `key` (the field's own) or
  // one inside a record of its list; empty when there is none.
  std::string_view (*non_finite)(const Record&, std::string_view key);
};

// The table of each record, read by `Rules`, and the name its reader's
// messages use.
template <typename Record>
struct Table;

template <typename Record, RecordRules Rules>
[[nodiscard]] std::expected<Record, std::string> read_one(JsonValue v);
template <typename Record>
void write_one(JsonWriter& w, const Record& record);
template <typename Record>
std::string_view non_finite_in(const Record& record);

// The reader of a value of type T under `Rules`.
template <typename T, RecordRules Rules>
constexpr auto reader_of() {
  if constexpr (std::is_same_v<T, std::string>) {
    return &tonvel_base::read_string;
  } else if constexpr (std::is_same_v<T, double>) {
    return &tonvel_base::read_f64;
  } else if constexpr (std::is_same_v<T, float>) {
    return &tonvel_base::read_f32;
  } else if constexpr (std::is_same_v<T, bool>) {
    return &tonvel_base::read_bool;
  } else if constexpr (std::is_same_v<T, std::uint32_t>) {
    return tonvel_base::integer_reader<T, Rules>();
  } else if constexpr (std::is_same_v<T, RationalValue>) {
    return &time::read_rational_value<Rules>;
  } else {
    static_assert(kIsList<T>);
    return &tonvel_base::read_list<&read_one<typename T::value_type, Rules>>;
  }
}

template <typename T>
void write_value(JsonWriter& w, const T& v) {
  if constexpr (std::is_same_v<T, std::string>) {
    w.string(v);
  } else if constexpr (std::is_same_v<T, double>) {
    w.number(v);
  } else if constexpr (std::is_same_v<T, float>) {
    w.float32(v);
  } else if constexpr (std::is_same_v<T, bool>) {
    w.boolean(v);
  } else if constexpr (std::is_same_v<T, std::uint32_t>) {
    w.unsigned_integer(v);
  } else if constexpr (std::is_same_v<T, RationalValue>) {
    time::write_rational(w, v);
  } else {
    tonvel_base::write_array(w, v, [](JsonWriter& ww, const auto& record) { write_one(ww, record); });
  }
}

template <auto Member>
using RecordOf = typename tonvel_base::json_read_detail::MemberOf<decltype(Member)>::Record;
template <auto Member>
using MemberType = typename tonvel_base::json_read_detail::MemberOf<decltype(Member)>::Member;
template <typename T>
struct Unwrapped {
  using type = T;
};
template <typename T>
struct Unwrapped<std::optional<T>> {
  using type = T;
};
template <auto Member>
using ValueType = typename Unwrapped<MemberType<Member>>::type;

template <auto Member>
bool present(const RecordOf<Member>& record) {
  if constexpr (kIsOptional<MemberType<Member>>) {
    return (record.*Member).has_value();
  } else {
    return true;
  }
}

// The value of a present member.
template <auto Member>
const ValueType<Member>& value_of(const RecordOf<Member>& record) {
  if constexpr (kIsOptional<MemberType<Member>>) {
    return *(record.*Member);
  } else {
    return record.*Member;
  }
}

template <auto Member>
void write_member(JsonWriter& w, const RecordOf<Member>& record) {
  write_value(w, value_of<Member>(record));
}

// The key of the first number JSON cannot hold in the member: its own, or
// the one inside a record of its list.
template <auto Member>
std::string_view non_finite_member(const RecordOf<Member>& record, std::string_view key) {
  if (!present<Member>(record)) return {};
  using T = ValueType<Member>;
  const T& v = value_of<Member>(record);
  if constexpr (std::is_floating_point_v<T>) {
    return std::isfinite(v) ? std::string_view() : key;
  } else if constexpr (kIsList<T>) {
    for (const auto& element : v) {
      if (const std::string_view inner = non_finite_in(element); !inner.empty()) return inner;
    }
  }
  return {};
}

// A row read by `Rules`: `required<&NoteOverride::track, Rules>("track")`.
template <auto Member, RecordRules Rules>
constexpr Field<RecordOf<Member>> required(std::string_view key) {
  return {tonvel_base::required_field<Member, reader_of<ValueType<Member>, Rules>()>(key), &present<Member>,
          &write_member<Member>, &non_finite_member<Member>};
}
// Missing and null both read as absent (or as the default of a plain member).
template <auto Member, RecordRules Rules>
constexpr Field<RecordOf<Member>> optional(std::string_view key) {
  return {tonvel_base::optional_field<Member, reader_of<ValueType<Member>, Rules>()>(key), &present<Member>,
          &write_member<Member>, &non_finite_member<Member>};
}
// Always written, but older writers left it out: missing or null read as
// the member's default unless the rules require it.
template <auto Member, RecordRules Rules>
constexpr Field<RecordOf<Member>> defaulted(std::string_view key) {
  return {tonvel_base::defaulted_field<Member, reader_of<ValueType<Member>, Rules>()>(key), &present<Member>,
          &write_member<Member>, &non_finite_member<Member>};
}

template <typename Record, std::size_t N>
constexpr std::array<tonvel_base::JsonField<Record>, N> rows_of(const std::array<Field<Record>, N>& fields) {
  std::array<tonvel_base::JsonField<Record>, N> out{};
  for (std::size_t i = 0; i < N; ++i) out[i] = fields[i].json;
  return out;
}

// The tables, in field order (the order of the array form). Only the
// readers of the rows depend on the rules; writing uses the engine's table.
template <>
struct Table<StripOverride> {
  static constexpr std::string_view kName = "StripOverride";
  template <RecordRules R>
  static constexpr std::array kFields{
      required<&StripOverride::strip, R>("strip"),
      optional<&StripOverride::gain_db, R>("gain_db"),
      optional<&StripOverride::pan, R>("pan"),
      optional<&StripOverride::mute, R>("mute"),
      optional<&StripOverride::solo, R>("solo"),
  };
};

template <>
struct Table<NoteOverride> {
  static constexpr std::string_view kName = "NoteOverride";
  template <RecordRules R>
  static constexpr std::array kFields{
      required<&NoteOverride::track, R>("track"),
      required<&NoteOverride::index, R>("index"),
      required<&NoteOverride::original_start, R>("original_start"),
      required<&NoteOverride::original_pitch, R>("original_pitch"),
      optional<&NoteOverride::start, R>("start"),
      optional<&NoteOverride::duration, R>("duration"),
      optional<&NoteOverride::pitch, R>("pitch"),
      optional<&NoteOverride::velocity, R>("velocity"),
      defaulted<&NoteOverride::deleted, R>("deleted"),
  };
};

template <>
struct Table<AddedNote> {
  static constexpr std::string_view kName = "AddedNote";
  template <RecordRules R>
  static constexpr std::array kFields{
      required<&AddedNote::track, R>("track"),
      required<&AddedNote::start, R>("start"),
      required<&AddedNote::duration, R>("duration"),
      required<&AddedNote::pitch, R>("pitch"),
      required<&AddedNote::velocity, R>("velocity"),
  };
};

template <>
struct Table<Overrides> {
  static constexpr std::string_view kName = "Overrides";
  template <RecordRules R>
  static constexpr std::array kFields{
      optional<&Overrides::strips, R>("strips"),
      optional<&Overrides::notes, R>("notes"),
      optional<&Overrides::added, R>("added"),
  };
};

// The table of a record as written (by the engine's rules).
template <typename Record>
constexpr const auto& kWrittenFields = Table<Record>::template kFields<RecordRules{}>;

template <typename Record, RecordRules Rules>
[[nodiscard]] std::expected<Record, std::string> read_one(JsonValue v) {
  static constexpr auto kRows = rows_of(Table<Record>::template kFields<Rules>);
  return tonvel_base::read_record(v, Table<Record>::kName, kRows, Rules);
}

template <typename Record>
void write_one(JsonWriter& w, const Record& record) {
  w.begin_object();
  for (const Field<Record>& f : kWrittenFields<Record>) {
    if (!f.present(record)) continue;
    w.key(f.json.name);
    f.write(w, record);
  }
  w.end_object();
}

template <typename Record>
std::string_view non_finite_in(const Record& record) {
  for (const Field<Record>& f : kWrittenFields<Record>) {
    const std::string_view key = f.non_finite(record, f.json.name);
    if (!key.empty()) return key;
  }
  return {};
}

// Whether every time of the lists has a reduced form.
bool all_times_reduce(const Overrides& o) {
  auto fits = [](const std::optional<RationalValue>& t) { return !t || t->reduced(); };
  for (const NoteOverride& n : o.notes) {
    if (!fits(n.original_start) || !fits(n.start) || !fits(n.duration)) return false;
  }
  for (const AddedNote& a : o.added) {
    if (!fits(a.start) || !fits(a.duration)) return false;
  }
  return true;
}

// Every time in its reduced form.
void reduce_times(Overrides& o) {
  auto reduce = [](RationalValue& t) { t = *t.reduced(); };
  for (NoteOverride& n : o.notes) {
    reduce(n.original_start);
    if (n.start) reduce(*n.start);
    if (n.duration) reduce(*n.duration);
  }
  for (AddedNote& a : o.added) {
    reduce(a.start);
    reduce(a.duration);
  }
}

}  // namespace

std::expected<Overrides, std::string> read_stored_overrides(JsonValue document) {
  return read_one<Overrides, kStudioFileRules>(document);
}

std::expected<Overrides, std::string> read_overrides(JsonValue document) {
  auto read = read_one<Overrides, RecordRules{}>(document);
  if (!read) return read;
  if (!all_times_reduce(*read)) return std::unexpected("rational with a zero denominator or out of range");
  reduce_times(*read);
  return read;
}

std::expected<Overrides, std::string> read_overrides(std::string_view json_text) {
  auto doc = tonvel_base::JsonDocument::parse(json_text);
  if (!doc) return std::unexpected(std::move(doc.error()));
  return read_overrides(doc->root());
}

void write_overrides(JsonWriter& w, const Overrides& overrides) { write_one(w, overrides); }

std::expected<std::string, std::string> overrides_json(const Overrides& overrides) {
  const std::string_view key = non_finite_in(overrides);
  if (!key.empty()) return std::unexpected(fmt::format("\"{}\" is not a finite number", key));
  std::string out;
  JsonWriter w(out, tonvel_base::JsonLayout::Compact);
  write_overrides(w, overrides);
  return out;
}

std::string unreadable_overrides_message(std::string_view reader_error) {
  return "the studio overrides could not be read and were ignored: " + std::string(reader_error);
}

void write_conflicts(JsonWriter& w, const std::vector<OverrideConflict>& conflicts) {
  tonvel_base::write_array(w, conflicts, [](JsonWriter& ww, const OverrideConflict& c) {
    ww.begin_object();
    ww.key("index");
    ww.unsigned_integer(c.index);
    ww.key("kind");
    ww.string(c.kind);
    ww.key("reason");
    ww.string(c.reason);
    ww.end_object();
  });
}

std::string conflicts_json(const std::vector<OverrideConflict>& conflicts) {
  std::string out;
  JsonWriter w(out, tonvel_base::JsonLayout::Compact);
  write_conflicts(w, conflicts);
  return out;
}

}  // namespace tonvel_ir::overrides
