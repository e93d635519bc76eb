#pragma once
// The overrides document: reading and writing it, and the conflicts left
// after applying it.

#include <expected>
#include <string>
#include <string_view>
#include <vector>

#include "tonvel_base/json_read.hpp"
#include "tonvel_base/json_writer.hpp"
#include "tonvel_ir/overrides/overrides.hpp"

namespace tonvel_ir::overrides {

// Reads the overrides document. Any problem fails the whole document with the
// JSON readers' message; nothing of a failed document is used. Times are
// reduced ([2, 4] reads as 1/2); one that cannot be (a zero denominator)
// fails the document.
[[nodiscard]] std::expected<Overrides, std::string> read_overrides(std::string_view json_text);
[[nodiscard]] std::expected<Overrides, std::string> read_overrides(tonvel_base::JsonValue document);

// The rules the studio reads the overrides of its own file by. Every record
// must be an object (the engine also takes an array of its values); a note
// must give "deleted" (the engine reads it as false); a repeated key does
// not fail, its last value counts (the engine refuses it); whole numbers may
// be written 2.0.
inline constexpr tonvel_base::RecordRules kStudioFileRules{
    .array_form = false,
    .repeated_key_fails = false,
    .defaulted_fields_required = true,
    .integral_floats = true,
};
// Reads the overrides by kStudioFileRules. Times are kept as written, zero
// denominators included, for a store that writes them back unchanged and
// decides itself what to do with a time that does not reduce.
[[nodiscard]] std::expected<Overrides, std::string> read_stored_overrides(tonvel_base::JsonValue document);

// The document as one object of the three lists; absent optional fields are
// left out, times are written as held. A number that is not finite is
// written as null: use overrides_json to refuse it instead.
void write_overrides(tonvel_base::JsonWriter& w, const Overrides& overrides);
// The compact document, or a message naming the first field whose number is
// not finite (JSON cannot hold it, and null would read back as absent).
[[nodiscard]] std::expected<std::string, std::string> overrides_json(const Overrides& overrides);

// The conflicts as a compact JSON array of {"index", "kind", "reason"}
// objects (keys in byte order).
std::string conflicts_json(const std::vector<OverrideConflict>& conflicts);
// The same array written into a larger document.
void write_conflicts(tonvel_base::JsonWriter& w, const std::vector<OverrideConflict>& conflicts);

// What the engine reports when the overrides cannot be read.
std::string unreadable_overrides_message(std::string_view reader_error);

}  // namespace tonvel_ir::overrides
