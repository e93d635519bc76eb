#pragma once
// The overrides document: reading it, and the conflicts left after applying it.

#include <expected>
#include <string>
#include <string_view>
#include <vector>

#include "tonvel_base/json_read.hpp"
#include "tonvel_base/json_writer.hpp"
#include "tonvel_ir/overrides/overrides.hpp"

namespace tonvel_ir::overrides {

// Reads the overrides document. Any problem fails the whole document with the
// JSON readers' message; nothing of a failed document is used.
std::expected<Overrides, std::string> read_overrides(std::string_view json_text);
std::expected<Overrides, std::string> read_overrides(tonvel_base::JsonValue document);

// The conflicts as a compact JSON array of {"index", "kind", "reason"}
// objects (keys in byte order).
std::string conflicts_json(const std::vector<OverrideConflict>& conflicts);
// The same array written into a larger document.
void write_conflicts(tonvel_base::JsonWriter& w, const std::vector<OverrideConflict>& conflicts);

// What the engine reports when the overrides cannot be read.
std::string unreadable_overrides_message(std::string_view reader_error);

}  // namespace tonvel_ir::overrides
