// Reading the overrides document: an object (or array) of the lists
// "strips", "notes" and "added", each record an object of its fields or an
// array of them in field order. Writing the conflicts left after applying.

#include "tonvel_ir/overrides/overrides_json.hpp"

#include <array>

#include "tonvel_base/json_writer.hpp"
#include "tonvel_ir/time/rational_json.hpp"

namespace tonvel_ir::overrides {
namespace {

using tonvel_base::JsonField;
using tonvel_base::JsonValue;
using tonvel_base::optional_field;
using tonvel_base::required_field;

std::expected<StripOverride, std::string> read_strip(JsonValue v) {
  static constexpr std::array<JsonField<StripOverride>, 5> kFields{
      required_field<&StripOverride::strip, tonvel_base::read_string>("strip"),
      optional_field<&StripOverride::gain_db, tonvel_base::read_f64>("gain_db"),
      optional_field<&StripOverride::pan, tonvel_base::read_f64>("pan"),
      optional_field<&StripOverride::mute, tonvel_base::read_bool>("mute"),
      optional_field<&StripOverride::solo, tonvel_base::read_bool>("solo"),
  };
  return tonvel_base::read_record(v, "StripOverride", kFields);
}

std::expected<NoteOverride, std::string> read_note(JsonValue v) {
  static constexpr std::array<JsonField<NoteOverride>, 9> kFields{
      required_field<&NoteOverride::track, tonvel_base::read_string>("track"),
      required_field<&NoteOverride::index, tonvel_base::read_u32>("index"),
      required_field<&NoteOverride::original_start, time::read_rational>("original_start"),
      required_field<&NoteOverride::original_pitch, tonvel_base::read_f64>("original_pitch"),
      optional_field<&NoteOverride::start, time::read_rational>("start"),
      optional_field<&NoteOverride::duration, time::read_rational>("duration"),
      optional_field<&NoteOverride::pitch, tonvel_base::read_f64>("pitch"),
      optional_field<&NoteOverride::velocity, tonvel_base::read_f32>("velocity"),
      optional_field<&NoteOverride::deleted, tonvel_base::read_bool>("deleted"),
  };
  return tonvel_base::read_record(v, "NoteOverride", kFields);
}

std::expected<AddedNote, std::string> read_added(JsonValue v) {
  static constexpr std::array<JsonField<AddedNote>, 5> kFields{
      required_field<&AddedNote::track, tonvel_base::read_string>("track"),
      required_field<&AddedNote::start, time::read_rational>("start"),
      required_field<&AddedNote::duration, time::read_rational>("duration"),
      required_field<&AddedNote::pitch, tonvel_base::read_f64>("pitch"),
      required_field<&AddedNote::velocity, tonvel_base::read_f32>("velocity"),
  };
  return tonvel_base::read_record(v, "AddedNote", kFields);
}

}  // namespace

std::expected<Overrides, std::string> read_overrides(JsonValue document) {
  static constexpr std::array<JsonField<Overrides>, 3> kFields{
      optional_field<&Overrides::strips, tonvel_base::read_list<read_strip>>("strips"),
      optional_field<&Overrides::notes, tonvel_base::read_list<read_note>>("notes"),
      optional_field<&Overrides::added, tonvel_base::read_list<read_added>>("added"),
  };
  return tonvel_base::read_record(document, "Overrides", kFields);
}

std::expected<Overrides, std::string> read_overrides(std::string_view json_text) {
  auto doc = tonvel_base::JsonDocument::parse(json_text);
  if (!doc) return std::unexpected(std::move(doc.error()));
  return read_overrides(doc->root());
}

std::string unreadable_overrides_message(std::string_view reader_error) {
  return "the studio overrides could not be read and were ignored: " + std::string(reader_error);
}

void write_conflicts(tonvel_base::JsonWriter& w, const std::vector<OverrideConflict>& conflicts) {
  tonvel_base::write_array(w, conflicts, [](tonvel_base::JsonWriter& ww, const OverrideConflict& c) {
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
  tonvel_base::JsonWriter w(out, tonvel_base::JsonLayout::Compact);
  write_conflicts(w, conflicts);
  return out;
}

}  // namespace tonvel_ir::overrides
