#include "tonvel_bridge/render_export.hpp"

#include <array>
#include <cmath>

#include "tonvel_bridge/json_readers.hpp"
#include "tonvel_ir/util/json_writer.hpp"

namespace tonvel_bridge {

using namespace json;

namespace {

bool finite_or_absent(const std::optional<double>& v) { return !v || std::isfinite(*v); }

Read<RenderedFile> read_rendered_file(JsonValue v) {
  using F = RenderedFile;
  static constexpr std::array fields{
      required_field<&F::path, read_string>("path"),
      required_field<&F::frames, read_i64>("frames"),
      required_field<&F::sample_rate, read_i64>("sample_rate"),
      required_field<&F::channels, read_i64>("channels"),
      required_field<&F::peak_db, read_number>("peak_db"),
      required_field<&F::true_peak_db, read_number>("true_peak_db"),
      required_field<&F::lufs, read_number>("lufs"),
  };
  return read_record(v, "RenderedFile", fields);
}

}  // namespace

std::string RenderOptions::json() const {
  if (!finite_or_absent(start_sec) || !finite_or_absent(end_sec) || !finite_or_absent(target)) return "{}";
  using tonvel_ir::util::JsonLayout;
  using tonvel_ir::util::JsonWriter;
  std::string out;
  JsonWriter w(out, JsonLayout::Compact);
  auto optional_number = [&w](const char* key, const std::optional<double>& v) {
    if (!v) return;
    w.key(key);
    w.number(*v);
  };
  w.begin_object();
  w.key("path");
  w.string(path);
  w.key("format");
  w.string(format);
  w.key("bit_depth");
  w.integer(bit_depth);
  w.key("float");
  w.boolean(floating_point);
  if (sample_rate) {
    w.key("sample_rate");
    w.integer(*sample_rate);
  }
  optional_number("start_sec", start_sec);
  optional_number("end_sec", end_sec);
  w.key("tail");
  w.boolean(tail);
  w.key("dither");
  w.boolean(dither);
  w.key("normalize");
  w.string(normalize);
  optional_number("target", target);
  w.key("stems");
  w.boolean(stems);
  w.key("overwrite");
  w.boolean(overwrite);
  w.end_object();
  return out;
}

std::expected<RenderResult, std::string> read_render_result(JsonValue v) {
  using R = RenderResult;
  static constexpr std::array fields{
      required_field<&R::ok, read_bool>("ok"),
      required_field<&R::files, read_list<read_rendered_file>>("files"),
      required_field<&R::seconds, read_number>("seconds"),
      required_field<&R::realtime_factor, read_number>("realtime_factor"),
      required_field<&R::cancelled, read_bool>("cancelled"),
      optional_field<&R::error, read_string>("error"),
  };
  return read_record(v, "RenderResult", fields);
}

std::expected<ExportResult, std::string> read_export_result(JsonValue v) {
  static constexpr std::array fields{
      required_field<&ExportResult::ok, read_bool>("ok"),
      required_field<&ExportResult::warnings, read_list<read_string>>("warnings"),
      optional_field<&ExportResult::error, read_string>("error"),
  };
  return read_record(v, "ExportResult", fields);
}

}  // namespace tonvel_bridge
