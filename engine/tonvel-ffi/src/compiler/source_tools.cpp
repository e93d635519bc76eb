// The source tools that need no session: the canonical formatter, syntax
// highlighting and MIDI import.

#include <algorithm>
#include <cerrno>
#include <span>
#include <system_error>

#include "tonvel_base/json_writer.hpp"
#include "tonvel_base/read_file.hpp"
#include "tonvel_compiler/services/highlight.hpp"
#include "tonvel_driver/diagnostic_json.hpp"
#include "tonvel_ffi/tonvel.h"
#include "tonvel_ffi/util/guard.hpp"
#include "tonvel_interop/midi/import.hpp"
#include "tonvel_interop/midi/parse.hpp"
#include "tonvel_parser/format.hpp"

namespace {

using tonvel_base::JsonWriter;

// The largest MIDI file read: far beyond any real score, small enough to
// hold in memory.
inline constexpr std::uintmax_t kMaxMidiBytes = 67108864;
inline constexpr char kDefaultInstrument[] = "GrandPiano";

// On success the diagnostics are empty and "text" is the formatted source. On failure the original
// text is returned unchanged, with diagnostics placed against a one-file source list named "main".
std::string format_document(std::string_view source) {
  std::expected<std::string, std::vector<tonvel_ir::diag::Diagnostic>> formatted =
      tonvel_parser::format::format(source);
  std::string out;
  JsonWriter w(out, tonvel_base::JsonLayout::Compact);
  w.begin_object();
  w.key("diagnostics");
  w.begin_array();
  if (!formatted) {
    const tonvel_driver::SourceList sources{{"main", std::string(source)}};
    for (const auto& d : formatted.error()) tonvel_driver::diagnostic_json(w, d, sources);
  }
  w.end_array();
  w.key("ok");
  w.boolean(formatted.has_value());
  w.key("text");
  w.string(formatted ? std::string_view(*formatted) : source);
  w.end_object();
  return out;
}

// Only ASCII letters, digits and underscore are allowed, and empty is rejected: "Grand Piano"
// fails because of its space.
bool plain_name(std::string_view name) {
  return !name.empty() && std::all_of(name.begin(), name.end(), [](char c) {
    return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '_';
  });
}

// Exactly one of error and source is non-null in each call, so "ok" and the non-null member always
// agree.
std::string import_document(const std::string* error, const std::string* source) {
  std::string out;
  JsonWriter w(out, tonvel_base::JsonLayout::Compact);
  w.begin_object();
  w.key("error");
  if (error != nullptr) w.string(*error); else w.null();
  w.key("ok");
  w.boolean(error == nullptr);
  w.key("source");
  if (source != nullptr) w.string(*source); else w.null();
  w.end_object();
  return out;
}

[[nodiscard]] std::expected<std::string, std::string> import_midi(const std::filesystem::path& path,
                                                                  std::string_view instrument) {
  // The read is capped at kMaxMidiBytes, which is 64 MiB; a larger file fails with TooLarge before
  // any parsing.
  std::expected<std::string, tonvel_base::ReadFailure> read = tonvel_base::read_whole_file(path, kMaxMidiBytes);
  if (!read) {
    if (read.error().step == tonvel_base::ReadStep::TooLarge) {
      return std::unexpected("the file is too large to be a MIDI file this version accepts");
    }
    // A pipe or a device reads as "Operation not supported", as the file
    // size query this message was first written for answered.
    const int code = read.error().step == tonvel_base::ReadStep::NotRegular && read.error().error != EISDIR
                         ? ENOTSUP
                         : read.error().error;
    return std::unexpected("cannot read the file: " + std::generic_category().message(code));
  }
  // The file's chars are viewed as unsigned bytes in place for the parser, with no copy.
  const std::span<const std::uint8_t> bytes(reinterpret_cast<const std::uint8_t*>(read->data()), read->size());
  std::expected<tonvel_interop::midi::MidiFile, std::string> midi = tonvel_interop::midi::parse_midi(bytes);
  if (!midi) return std::unexpected(std::move(midi.error()));
  return tonvel_interop::midi::midi_to_tonvel(*midi, instrument);
}

}  // namespace

extern "C" {

char* tonvel_format(const char* source) noexcept {
  std::optional<std::string_view> text = tonvel_ffi::util::text_in(source);
  if (!text) return tonvel_ffi::util::give(tonvel_ffi::util::error_json("null pointer or invalid UTF-8"));
  return tonvel_ffi::util::guard_json([&] { return format_document(*text); });
}

// Returns the total span count even when capacity is smaller, so the caller can size its buffer.
// With 10 spans and capacity 4, the call writes 12 values and returns 10. triples must hold 3 *
// capacity values. A fault inside highlight yields zero spans.
size_t tonvel_highlight(const char* source, uint32_t* triples, size_t capacity) noexcept {
  std::optional<std::string_view> text = tonvel_ffi::util::text_in(source);
  if (!text) return 0;
  const std::vector<tonvel_compiler::services::HighlightSpan> spans =
      tonvel_ffi::util::guard<std::vector<tonvel_compiler::services::HighlightSpan>>(
          {}, [&] { return tonvel_compiler::services::highlight(*text); });
  if (triples != nullptr && capacity > 0) {
    const std::size_t n = std::min(spans.size(), capacity);
    for (std::size_t i = 0; i < n; ++i) {
      triples[3 * i] = spans[i].start;
      triples[3 * i + 1] = spans[i].length;
      triples[3 * i + 2] = static_cast<uint32_t>(spans[i].cls);
    }
  }
  return spans.size();
}

char* tonvel_import_midi(const char* path, const char* instrument) noexcept {
  std::optional<std::string_view> path_text = tonvel_ffi::util::text_in(path);
  if (!path_text) return tonvel_ffi::util::give(tonvel_ffi::util::error_json("null pointer"));
  std::optional<std::string_view> name = tonvel_ffi::util::text_in(instrument);
  // A null, refused or non-plain instrument name falls back to GrandPiano.
  const std::string_view used = name && plain_name(*name) ? *name : std::string_view(kDefaultInstrument);
  return tonvel_ffi::util::guard_json([&] {
    std::expected<std::string, std::string> source = import_midi(std::string(*path_text), used);
    return source ? import_document(nullptr, &*source) : import_document(&source.error(), nullptr);
  });
}

}  // extern "C"
