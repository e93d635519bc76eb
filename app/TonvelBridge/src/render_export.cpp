/*
 * Reads the results the engine gives back after rendering and exporting, and writes and hashes
 * those results and the render options, each from one field table. Each read table also yields
 * constant reader rows that read_record checks against, under the name given in its messages.
 * RenderOptions::json refuses options with a non-finite optional number. stem_paths sends the
 * strip names as JSON text to tonvel_stem_paths and decodes the answer as a list of strings.
 */
#include "tonvel_bridge/render_export.hpp"

#include <array>
#include <cmath>

#include "record_fields.hpp"
#include "tonvel_bridge/answer.hpp"
#include "tonvel_bridge/decode.hpp"

namespace tonvel_bridge {

using namespace json;

namespace {

// An absent value passes; only a present NaN or infinity fails.
bool finite_or_absent(const std::optional<double>& v) { return !v || std::isfinite(*v); }

// Read only inside this file, as the item reader of a render result's files list.
constexpr std::array kRenderedFileFields{
    field::required<&RenderedFile::path, read_string>("path"),
    field::required<&RenderedFile::frames, read_i64>("frames"),
    field::required<&RenderedFile::sample_rate, read_i64>("sample_rate"),
    field::required<&RenderedFile::channels, read_i64>("channels"),
    field::required<&RenderedFile::peak_db, read_number>("peak_db"),
    field::required<&RenderedFile::true_peak_db, read_number>("true_peak_db"),
    field::required<&RenderedFile::lufs, read_number>("lufs"),
};
constexpr auto kRenderedFileRows = field::rows(kRenderedFileFields);

// A plain function so it can be named as the item reader in read_list<read_rendered_file>.
Read<RenderedFile> read_rendered_file(JsonValue v) {
  return read_record(v, "RenderedFile", kRenderedFileRows);
}

}  // namespace

// Written only: the bridge sends options and never reads them back.
constexpr std::array kRenderOptionsFields{
    field::required<&RenderOptions::path, read_string>("path"),
    field::required<&RenderOptions::format, read_string>("format"),
    field::required<&RenderOptions::bit_depth, read_i64>("bit_depth"),
    field::required<&RenderOptions::floating_point, read_bool>("float"),
    field::optional<&RenderOptions::sample_rate, read_i64>("sample_rate"),
    field::optional<&RenderOptions::start_sec, read_number>("start_sec"),
    field::optional<&RenderOptions::end_sec, read_number>("end_sec"),
    field::required<&RenderOptions::tail, read_bool>("tail"),
    field::required<&RenderOptions::dither, read_bool>("dither"),
    field::required<&RenderOptions::normalize, read_string>("normalize"),
    field::optional<&RenderOptions::target, read_number>("target"),
    field::required<&RenderOptions::stems, read_bool>("stems"),
    field::required<&RenderOptions::overwrite, read_bool>("overwrite"),
};

std::string RenderOptions::json() const {
  // JSON has no form for NaN or infinity, so if start_sec, end_sec or target holds one the whole
  // options become "{}", path and format included.
  if (!finite_or_absent(start_sec) || !finite_or_absent(end_sec) || !finite_or_absent(target)) return "{}";
  return json_text(*this);
}

// error is optional, so a result without one reads as absent and is written without the "error"
// key.
constexpr std::array kRenderResultFields{
    field::required<&RenderResult::ok, read_bool>("ok"),
    field::required<&RenderResult::files, read_list<read_rendered_file>>("files"),
    field::required<&RenderResult::seconds, read_number>("seconds"),
    field::required<&RenderResult::realtime_factor, read_number>("realtime_factor"),
    field::required<&RenderResult::cancelled, read_bool>("cancelled"),
    field::optional<&RenderResult::error, read_string>("error"),
};
constexpr auto kRenderResultRows = field::rows(kRenderResultFields);

// Missing required keys or a failing rendered-file item are reported under the names RenderResult
// and RenderedFile.
std::expected<RenderResult, std::string> read_render_result(JsonValue v) {
  return read_record(v, "RenderResult", kRenderResultRows);
}

constexpr std::array kExportResultFields{
    field::required<&ExportResult::ok, read_bool>("ok"),
    field::required<&ExportResult::warnings, read_list<read_string>>("warnings"),
    field::optional<&ExportResult::error, read_string>("error"),
};
constexpr auto kExportResultRows = field::rows(kExportResultFields);

std::expected<ExportResult, std::string> read_export_result(JsonValue v) {
  return read_record(v, "ExportResult", kExportResultRows);
}

void write_json(JsonWriter& w, const RenderOptions& r) { field::write(w, r, kRenderOptionsFields); }
void write_json(JsonWriter& w, const RenderedFile& r) { field::write(w, r, kRenderedFileFields); }
void write_json(JsonWriter& w, const RenderResult& r) { field::write(w, r, kRenderResultFields); }
void write_json(JsonWriter& w, const ExportResult& r) { field::write(w, r, kExportResultFields); }

// RenderOptions is hashed from its table though never read back; every row is mixed, absent
// optionals included, while writing skips those.
std::size_t hash_value(const RenderOptions& r) { return field::hash(r, kRenderOptionsFields); }
std::size_t hash_value(const RenderedFile& r) { return field::hash(r, kRenderedFileFields); }
std::size_t hash_value(const RenderResult& r) { return field::hash(r, kRenderResultFields); }
std::size_t hash_value(const ExportResult& r) { return field::hash(r, kExportResultFields); }

std::expected<std::vector<std::string>, TonvelError> stem_paths(const std::string& mix_path, const std::string& format,
                                                                const std::vector<std::string>& strip_names) {
  // The temporary strings behind mix_path.c_str() and the JSON text live to the end of this full
  // expression, so the pointers stay valid for the whole call; a decode failure comes back as a
  // TonvelError.
  return ffi::decode<read_list<read_string>>(
      Answer(tonvel_stem_paths(mix_path.c_str(), format.c_str(), json_text(strip_names).c_str())));
}

}  // namespace tonvel_bridge
