// Reading the overrides document: an object (or array) of the lists
// "strips", "notes" and "added", each record an object of its fields or an
// array of them in field order.

#include <array>

#include "tonvel_ir/overrides/overrides.hpp"
#include "tonvel_ir/time/rational_json.hpp"

namespace tonvel_ir::overrides {
namespace {

using util::JsonField;
using util::JsonValue;
using Status = std::expected<void, std::string>;

// Stores a read value or passes the error on.
template <typename T, typename U>
Status store(std::expected<T, std::string> r, U& into) {
  // On failure the error message is moved out and `into` is left as it was; only a successful read
  // overwrites the member.
  if (!r) return std::unexpected(std::move(r.error()));
  into = std::move(*r);
  return {};
}

// A missing optional field and a null one are both absent.
template <typename T, typename Read>
Status store_optional(JsonValue v, Read read, std::optional<T>& into) {
  // A null value clears any earlier value and is never handed to `read`, so a reader that rejects
  // null still accepts an absent optional.
  if (v.is_null()) {
    into.reset();
    return {};
  }
  return store(read(v), into);
}

std::expected<StripOverride, std::string> read_strip(JsonValue v) {
  // Position in this table is the case number in the switch below, and only "strip" is flagged
  // true.
  static constexpr std::array<JsonField, 5> kFields{
      {{"strip", true}, {"gain_db", false}, {"pan", false}, {"mute", false}, {"solo", false}}};
  StripOverride s;
  // `read_record` calls back with each field's position and value; the default branch takes
  // position 4, so a new field needs its own case before it.
  auto r = util::read_record(v, "StripOverride", kFields, [&](std::size_t f, JsonValue x) -> Status {
    switch (f) {
      case 0: return store(util::read_string(x), s.strip);
      case 1: return store_optional(x, util::read_f64, s.gain_db);
      case 2: return store_optional(x, util::read_f64, s.pan);
      case 3: return store_optional(x, util::read_bool, s.mute);
      default: return store_optional(x, util::read_bool, s.solo);
    }
  });
  // The partly filled `s` is dropped and only the error goes back.
  if (!r) return std::unexpected(std::move(r.error()));
  return s;
}

std::expected<NoteOverride, std::string> read_note(JsonValue v) {
  // The first four fields are flagged true. "deleted" is flagged false but is stored with plain
  // `store`, so a null there goes to `read_bool` rather than counting as absent.
  static constexpr std::array<JsonField, 9> kFields{{{"track", true},
                                                     {"index", true},
                                                     {"original_start", true},
                                                     {"original_pitch", true},
                                                     {"start", false},
                                                     {"duration", false},
                                                     {"pitch", false},
                                                     {"velocity", false},
                                                     {"deleted", false}}};
  NoteOverride n;
  auto r = util::read_record(v, "NoteOverride", kFields, [&](std::size_t f, JsonValue x) -> Status {
    switch (f) {
      case 0: return store(util::read_string(x), n.track);
      // The index is read as an unsigned 32-bit value, while pitch stays a double and velocity a
      // float.
      case 1: return store(util::read_u32(x), n.index);
      case 2: return store(time::read_rational(x), n.original_start);
      case 3: return store(util::read_f64(x), n.original_pitch);
      case 4: return store_optional(x, time::read_rational, n.start);
      case 5: return store_optional(x, time::read_rational, n.duration);
      case 6: return store_optional(x, util::read_f64, n.pitch);
      case 7: return store_optional(x, util::read_f32, n.velocity);
      // The default branch takes position 8, "deleted".
      default: return store(util::read_bool(x), n.deleted);
    }
  });
  if (!r) return std::unexpected(std::move(r.error()));
  return n;
}

std::expected<AddedNote, std::string> read_added(JsonValue v) {
  // Every field of an added note is flagged true, and none goes through `store_optional`, so a
  // null reaches the field's own reader.
  static constexpr std::array<JsonField, 5> kFields{
      {{"track", true}, {"start", true}, {"duration", true}, {"pitch", true}, {"velocity", true}}};
  AddedNote a;
  auto r = util::read_record(v, "AddedNote", kFields, [&](std::size_t f, JsonValue x) -> Status {
    switch (f) {
      case 0: return store(util::read_string(x), a.track);
      case 1: return store(time::read_rational(x), a.start);
      case 2: return store(time::read_rational(x), a.duration);
      case 3: return store(util::read_f64(x), a.pitch);
      default: return store(util::read_f32(x), a.velocity);
    }
  });
  if (!r) return std::unexpected(std::move(r.error()));
  return a;
}

template <typename T, typename Read>
Status read_list(JsonValue v, Read read, std::vector<T>& into) {
  // The value must be a sequence whatever the element type; each element is then read by `read` in
  // order.
  auto elements = util::read_sequence(v);
  if (!elements) return std::unexpected(std::move(elements.error()));
  // Clearing first leaves the vector with only this list's records. A failing element returns at
  // once, leaving earlier elements in `into`, but `read_overrides` discards that partial record on
  // error.
  into.clear();
  into.reserve(elements->size());
  for (JsonValue e : *elements) {
    auto item = read(e);
    if (!item) return std::unexpected(std::move(item.error()));
    into.push_back(std::move(*item));
  }
  return {};
}

}  // namespace

std::expected<Overrides, std::string> read_overrides(JsonValue document) {
  // All three lists are flagged false, and each is read whole by `read_list` with its element
  // reader.
  static constexpr std::array<JsonField, 3> kFields{
      {{"strips", false}, {"notes", false}, {"added", false}}};
  Overrides o;
  auto r = util::read_record(document, "Overrides", kFields, [&](std::size_t f, JsonValue x) -> Status {
    switch (f) {
      case 0: return read_list(x, read_strip, o.strips);
      case 1: return read_list(x, read_note, o.notes);
      default: return read_list(x, read_added, o.added);
    }
  });
  if (!r) return std::unexpected(std::move(r.error()));
  return o;
}

std::expected<Overrides, std::string> read_overrides(std::string_view json_text) {
  // A parse error is passed on as it is; otherwise the document's root goes to the reader above.
  auto doc = util::JsonDocument::parse(json_text);
  if (!doc) return std::unexpected(std::move(doc.error()));
  return read_overrides(doc->root());
}

std::string unreadable_overrides_message(std::string_view reader_error) {
  return "the studio overrides could not be read and were ignored: " + std::string(reader_error);
}

}  // namespace tonvel_ir::overrides
