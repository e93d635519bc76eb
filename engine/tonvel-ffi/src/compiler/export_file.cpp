// The file exports of a compiler session: MIDI and MusicXML.

#include <fmt/format.h>

#include "compiler/session.hpp"
#include "tonvel_base/json_writer.hpp"
#include "tonvel_driver/write_atomic.hpp"
#include "tonvel_ffi/util/guard.hpp"
#include "tonvel_interop/midi/write.hpp"
#include "tonvel_interop/musicxml/musicxml.hpp"

namespace {

// Keys come out in ascending order. "ok" is true exactly when error is null, and "warnings" can be
// non-empty even when the write failed, because export_file passes the converter's warnings along
// with a write error.
std::string export_document(const std::string* error, const std::vector<std::string>& warnings) {
  std::string out;
  tonvel_base::JsonWriter w(out, tonvel_base::JsonLayout::Compact);
  w.begin_object();
  w.key("error");
  if (error != nullptr) {
    w.string(*error);
  } else {
    w.null();
  }
  w.key("ok");
  w.boolean(error == nullptr);
  w.key("warnings");
  w.begin_array();
  for (const std::string& warning : warnings) w.string(warning);
  w.end_array();
  w.end_object();
  return out;
}

// Only the exact texts "midi" and "musicxml" are accepted. A missing program or an unknown format
// answers before any file is touched. Otherwise the chosen converter runs and its bytes go to
// write_atomic.
std::string export_file(const TonvelCompiler& session, std::string_view format, const std::filesystem::path& path,
                        bool overwrite) {
  if (!session.program) {
    const std::string message = "there is no compiled program";
    return export_document(&message, {});
  }
  std::string bytes;
  std::vector<std::string> warnings;
  if (format == "midi") {
    tonvel_interop::midi::MidiOutput midi = tonvel_interop::midi::program_to_midi(*session.program);
    // The MIDI bytes are copied into a std::string so both formats share one write step.
    bytes.assign(midi.bytes.begin(), midi.bytes.end());
    warnings = std::move(midi.warnings);
  } else if (format == "musicxml") {
    tonvel_interop::musicxml::MusicXmlExport xml = tonvel_interop::musicxml::program_to_musicxml(*session.program);
    bytes = std::move(xml.text);
    warnings = std::move(xml.warnings);
  } else {
    const std::string message = fmt::format("unknown format '{}'", format);
    return export_document(&message, {});
  }
  // The overwrite flag reaches write_atomic unchanged, and its error text becomes the document's
  // "error".
  std::expected<void, std::string> written = tonvel_driver::write_atomic(path, bytes, overwrite);
  return export_document(written ? nullptr : &written.error(), warnings);
}

}  // namespace

extern "C" {

// A null session, or a format or path that text_in refuses, answers the "null pointer" error
// before the guard is entered; guard_json turns later faults into an error document.
char* tonvel_compiler_export_file(TonvelCompiler* session, const char* format, const char* path,
                                  bool overwrite) noexcept {
  std::optional<std::string_view> format_text = tonvel_ffi::util::text_in(format);
  std::optional<std::string_view> path_text = tonvel_ffi::util::text_in(path);
  if (session == nullptr || !format_text || !path_text) {
    return tonvel_ffi::util::give(tonvel_ffi::util::error_json("null pointer"));
  }
  return tonvel_ffi::util::guard_json([&] {
    return export_file(*session, *format_text, std::filesystem::path(std::string(*path_text)), overwrite);
  });
}

}  // extern "C"
