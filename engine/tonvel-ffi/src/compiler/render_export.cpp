// The render export: render options read into a request, the session's
// program rendered through the render adapter, and the render document.

#include <algorithm>
#include <chrono>
#include <cmath>
#include <limits>

#include "compiler/session.hpp"
#include "tonvel_base/json_read.hpp"
#include "tonvel_base/json_writer.hpp"
#include "tonvel_driver/project_assets.hpp"
#include "tonvel_driver/render.hpp"
#include "tonvel_driver/stem_names.hpp"
#include "tonvel_ffi/util/guard.hpp"

namespace {

using tonvel_driver::RenderOutcome;
using tonvel_driver::RenderRequest;
using tonvel_base::JsonKind;
using tonvel_base::JsonValue;
using tonvel_base::JsonWriter;

// Keys come out in ascending order. "ok" is passed separately from error, so a cancelled render
// can have no error and still have ok false.
std::string render_document(bool cancelled, const std::string* error,
                            const std::vector<tonvel_driver::RenderedFile>& files, bool ok,
                            double realtime_factor, double seconds) {
  std::string out;
  JsonWriter w(out, tonvel_base::JsonLayout::Compact);
  w.begin_object();
  w.key("cancelled");
  w.boolean(cancelled);
  w.key("error");
  if (error != nullptr) {
    w.string(*error);
  } else {
    w.null();
  }
  w.key("files");
  w.begin_array();
  for (const auto& file : files) tonvel_driver::write_rendered_file(w, file);
  w.end_array();
  w.key("ok");
  w.boolean(ok);
  w.key("realtime_factor");
  w.number(realtime_factor);
  w.key("seconds");
  w.number(seconds);
  w.end_object();
  return out;
}

// Used for every failure: not cancelled, no files, and zero timings.
std::string failure_document(const std::string& message) {
  return render_document(false, &message, {}, false, 0.0, 0.0);
}

// A key holding a value of another kind keeps the default.
std::optional<std::uint32_t> u32_of(JsonValue v) {
  // Only a non-negative integer that fits in 32 bits is taken. A negative number, a float such as
  // 44100.0, or 4294967296 all give nullopt; 48000 gives 48000.
  if (v.kind() != JsonKind::Unsigned || v.node().unsigned_integer > std::numeric_limits<std::uint32_t>::max()) {
    return std::nullopt;
  }
  return static_cast<std::uint32_t>(v.node().unsigned_integer);
}

// Any numeric kind is accepted. A big integer comes through as its double value.
std::optional<double> number_of(JsonValue v) {
  switch (v.kind()) {
    case JsonKind::Integer: return static_cast<double>(v.node().integer);
    case JsonKind::Unsigned: return static_cast<double>(v.node().unsigned_integer);
    case JsonKind::Float:
    case JsonKind::BigInteger: return v.node().number;
    default: return std::nullopt;
  }
}

// A value of another kind leaves out untouched.
void read_bool(JsonValue v, bool& out) {
  if (v.kind() == JsonKind::Boolean) out = v.node().boolean;
}

void read_text(JsonValue v, std::string& out) {
  if (v.kind() == JsonKind::String) out = std::string(v.text());
}

// The request the options describe; the path stays empty when "path" is
// missing, not a text or empty.
RenderRequest read_request(JsonValue options, std::uint32_t program_rate) {
  // The sample rate starts at the program's rate, so a request without "sample_rate" renders at
  // that rate.
  RenderRequest r;
  r.sample_rate = program_rate;
  // Options that are not an object give a request with an empty path, which the caller then
  // rejects as "no output path".
  if (options.kind() != JsonKind::Object) return r;
  // Members are read in order, so a repeated key takes its last value. Unknown keys are skipped.
  for (JsonValue member : options.children()) {
    const std::string_view key = member.key();
    if (key == "path") {
      // A "path" that is not text resets the path to empty, even if an earlier "path" member had
      // set it.
      r.path = member.kind() == JsonKind::String ? std::filesystem::path(std::string(member.text()))
                                                 : std::filesystem::path();
    } else if (key == "format") {
      read_text(member, r.format);
    } else if (key == "bit_depth") {
      // Unlike the read_bool and read_text keys, a bit_depth of the wrong kind does not keep an
      // earlier value but sets 24; "sample_rate" likewise falls back to the program's rate.
      r.bit_depth = u32_of(member).value_or(24);
    } else if (key == "float") {
      read_bool(member, r.float_samples);
    } else if (key == "sample_rate") {
      r.sample_rate = u32_of(member).value_or(program_rate);
    } else if (key == "start_sec") {
      // number_of gives nullopt for a non-number, so a later bad value clears an earlier start,
      // end or target.
      r.start_sec = number_of(member);
    } else if (key == "end_sec") {
      r.end_sec = number_of(member);
    } else if (key == "tail") {
      read_bool(member, r.tail);
    } else if (key == "dither") {
      read_bool(member, r.dither);
    } else if (key == "normalize") {
      read_text(member, r.normalize);
    } else if (key == "target") {
      r.target = number_of(member);
    } else if (key == "stems") {
      read_bool(member, r.stems);
    } else if (key == "overwrite") {
      read_bool(member, r.overwrite);
    }
  }
  return r;
}

}  // namespace

extern "C" {

// The checks run in this order: options parse, program present, path present, then render. Each
// failure answers a render document with ok false, not the plain error JSON.
char* tonvel_compiler_render(TonvelCompiler* session, const char* options_json, TonvelProgress progress,
                             void* context, const int32_t* cancel) noexcept {
  std::optional<std::string_view> options_text = tonvel_ffi::util::text_in(options_json);
  if (session == nullptr || !options_text) {
    return tonvel_ffi::util::give(tonvel_ffi::util::error_json("null pointer"));
  }
  return tonvel_ffi::util::guard_json([&]() -> std::string {
    std::expected<tonvel_base::JsonDocument, std::string> options =
        tonvel_base::JsonDocument::parse(*options_text);
    if (!options) return failure_document("invalid render options: " + options.error());
    if (!session->program) return failure_document("there is no compiled program to render");
    const tonvel_ir::music::Program& program = *session->program;
    const RenderRequest request = read_request(options->root(), program.master.sample_rate);
    if (request.path.empty()) return failure_document("no output path");

    tonvel_driver::ProjectAssets assets(session->root, session->assets);
    const auto started = std::chrono::steady_clock::now();
    // The fraction is clamped to [0, 1] before it reaches the caller's callback. A null callback
    // is skipped, and context is passed back untouched.
    const tonvel_driver::RenderProgress report = [&](double fraction) {
      if (progress != nullptr) progress(context, std::clamp(fraction, 0.0, 1.0));
    };
    // The caller may set the word from any thread at any time.
    const tonvel_driver::RenderCancelled cancelled = [cancel] {
      // A null cancel pointer never cancels; any nonzero word read with a relaxed atomic load
      // does.
      return cancel != nullptr && __atomic_load_n(cancel, __ATOMIC_RELAXED) != 0;
    };
    std::expected<RenderOutcome, std::string> outcome =
        tonvel_driver::render(program, assets, request, report, cancelled);
    if (!outcome) return failure_document(outcome.error());
    // Timing starts after the options are read, so it covers the render alone.
    const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - started).count();
    double realtime_factor = 0.0;
    // Audio seconds of the first file divided by wall seconds: 480000 frames at 48000 Hz rendered
    // in 2 s gives 10 / 2 = 5.0. The max with 1 keeps a zero rate from dividing by zero.
    if (!outcome->files.empty() && seconds > 0.0) {
      const auto& first = outcome->files.front();
      realtime_factor =
          static_cast<double>(first.frames) / std::max<double>(first.sample_rate, 1.0) / seconds;
    }
    // A cancelled render is not an error, but ok is false and the files the outcome lists are
    // still reported.
    return render_document(outcome->cancelled, nullptr, outcome->files, !outcome->cancelled, realtime_factor,
                           seconds);
  });
}

// Needs no session. names_json must parse to a list of strings, and the answer is a JSON array of
// the paths stem_paths returns, in its order.
char* tonvel_stem_paths(const char* mix_path, const char* format, const char* names_json) noexcept {
  std::optional<std::string_view> path_text = tonvel_ffi::util::text_in(mix_path);
  std::optional<std::string_view> format_text = tonvel_ffi::util::text_in(format);
  std::optional<std::string_view> names_text = tonvel_ffi::util::text_in(names_json);
  if (!path_text || !format_text || !names_text) {
    return tonvel_ffi::util::give(tonvel_ffi::util::error_json("null pointer"));
  }
  return tonvel_ffi::util::guard_json([&]() -> std::string {
    std::expected<tonvel_base::JsonDocument, std::string> document =
        tonvel_base::JsonDocument::parse(*names_text);
    if (!document) return tonvel_ffi::util::error_json("invalid stem names: " + document.error());
    std::expected<std::vector<std::string>, std::string> names =
        tonvel_base::read_list<tonvel_base::read_string>(document->root());
    // A list that read_list refuses answers the same "invalid stem names" error as a parse
    // failure.
    if (!names) return tonvel_ffi::util::error_json("invalid stem names: " + names.error());
    const std::vector<std::filesystem::path> paths =
        tonvel_driver::stem_paths(std::filesystem::path(*path_text), *format_text, *names);
    std::string out;
    JsonWriter w(out, tonvel_base::JsonLayout::Compact);
    w.begin_array();
    for (const std::filesystem::path& path : paths) w.string(path.string());
    w.end_array();
    return out;
  });
}

}  // extern "C"
