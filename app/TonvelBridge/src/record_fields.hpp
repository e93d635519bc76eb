#pragma once
// A record's one table of fields. Each row names a member and its JSON key,
// says whether reading requires it, and how its value is read; reading goes
// through the engine's strict read_record, while writing and hashing visit
// the same rows. The reader, the JSON form and the hash of a record
// therefore cannot drift apart.
//
//   constexpr std::array kPresetFields{
//       field::required<&PresetDescription::name, read_string>("name"), …};
//   read:  field::read(v, "PresetDescription", kPresetRows)  (kPresetRows = field::rows(kPresetFields))
//   write: field::write(w, preset, kPresetFields)
//   hash:  field::hash(preset, kPresetFields)

#include <array>
#include <cstddef>
#include <string_view>

#include "tonvel_bridge/json_readers.hpp"
#include "tonvel_bridge/record_hash.hpp"
#include "tonvel_bridge/record_json.hpp"

namespace tonvel_bridge::field {

template <typename Record>
struct Field {
  tonvel_base::JsonField<Record> json;
  // False for an absent optional member, which the JSON form leaves out.
  bool (*present)(const Record&);
  void (*write)(JsonWriter&, const Record&);
  void (*hash)(std::size_t&, const Record&);
};

namespace detail {
template <auto Member>
using RecordOf = typename tonvel_base::json_read_detail::MemberOf<decltype(Member)>::Record;

template <auto Member>
bool present(const RecordOf<Member>& record) {
  if constexpr (hash_detail::kIsOptional<std::remove_cvref_t<decltype(record.*Member)>>) {
    return (record.*Member).has_value();
  } else {
    return true;
  }
}

template <auto Member>
void write(JsonWriter& w, const RecordOf<Member>& record) {
  const auto& member = record.*Member;
  if constexpr (hash_detail::kIsOptional<std::remove_cvref_t<decltype(member)>>) {
    write_value(w, *member);
  } else {
    write_value(w, member);
  }
}

template <auto Member>
void hash(std::size_t& seed, const RecordOf<Member>& record) {
  hash_into(seed, record.*Member);
}
}  // namespace detail

// `Write` writes the member where its JSON form is not the plain one of its
// type (a map written as a list of pairs).
template <auto Member, auto Read, auto Write = &detail::write<Member>>
constexpr Field<detail::RecordOf<Member>> required(std::string_view key) {
  return {tonvel_base::required_field<Member, Read>(key), &detail::present<Member>, Write, &detail::hash<Member>};
}

// Missing and null both read as absent.
template <auto Member, auto Read, auto Write = &detail::write<Member>>
constexpr Field<detail::RecordOf<Member>> optional(std::string_view key) {
  return {tonvel_base::optional_field<Member, Read>(key), &detail::present<Member>, Write, &detail::hash<Member>};
}

// Always written; required only under rules with defaulted_fields_required,
// otherwise missing or null leaves the member's default.
template <auto Member, auto Read, auto Write = &detail::write<Member>>
constexpr Field<detail::RecordOf<Member>> defaulted(std::string_view key) {
  return {tonvel_base::defaulted_field<Member, Read>(key), &detail::present<Member>, Write, &detail::hash<Member>};
}

// The reader's rows of a table, made once per record as a constant.
template <typename Record, std::size_t N>
constexpr std::array<tonvel_base::JsonField<Record>, N> rows(const std::array<Field<Record>, N>& fields) {
  std::array<tonvel_base::JsonField<Record>, N> out{};
  for (std::size_t i = 0; i < N; ++i) out[i] = fields[i].json;
  return out;
}

template <typename Record, std::size_t N>
void write(JsonWriter& w, const Record& record, const std::array<Field<Record>, N>& fields) {
  w.begin_object();
  for (const Field<Record>& f : fields) {
    if (!f.present(record)) continue;
    w.key(f.json.name);
    f.write(w, record);
  }
  w.end_object();
}

template <typename Record, std::size_t N>
std::size_t hash(const Record& record, const std::array<Field<Record>, N>& fields) {
  std::size_t seed = N;
  for (const Field<Record>& f : fields) f.hash(seed, record);
  return seed;
}

}  // namespace tonvel_bridge::field
