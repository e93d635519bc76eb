/*
 * Converts compositions to MIDI or MusicXML files, and MIDI files back into composition source.
 * cmd_export compiles the input and picks a writer from kExportFormats by the output's lowercased
 * extension. It writes the writer's bytes, then prints the writer's warnings and a byte count.
 * cmd_import reads a size-capped MIDI file, parses it, converts it to source text for one named
 * instrument, and writes that text only if it is within the source limit. In both commands,
 * warnings are printed only after the write has succeeded.
 */
#include "tonvel_cli/commands/interchange.hpp"

#include <fmt/format.h>

#include <cstdint>
#include <filesystem>
#include <span>
#include <string>
#include <vector>

#include "input.hpp"
#include "text.hpp"
#include "tonvel_cli/output.hpp"
#include "tonvel_cli/read_source.hpp"
#include "tonvel_cli/render/do_render.hpp"
#include "tonvel_interop/midi/import.hpp"
#include "tonvel_interop/midi/parse.hpp"
#include "tonvel_interop/midi/write.hpp"
#include "tonvel_interop/musicxml/musicxml.hpp"

namespace tonvel_cli {
namespace {

// MIDI files larger than this are refused unread: a long orchestral file
// is a few MiB.
constexpr std::uintmax_t kMaxMidiBytes = 67108864;

// Instrument used when --instrument is not given.
constexpr std::string_view kDefaultInstrument = "GrandPiano";

// One writer's result: the file content held in a string, whatever the format, plus its warnings,
// so both formats share the same write and report path.
struct Exported {
  std::string data;
  std::vector<std::string> warnings;
};

Exported midi_export(const tonvel_ir::music::Program& program) {
  auto out = tonvel_interop::midi::program_to_midi(program);
  // The MIDI byte vector is copied into a string so that it goes through the same
  // write_output_file call as the MusicXML text.
  return {std::string(out.bytes.begin(), out.bytes.end()), std::move(out.warnings)};
}

Exported musicxml_export(const tonvel_ir::music::Program& program) {
  auto out = tonvel_interop::musicxml::program_to_musicxml(program);
  return {std::move(out.text), std::move(out.warnings)};
}

struct ExportFormat {
  std::string_view extension;
  Exported (*write)(const tonvel_ir::music::Program&);
};

// Keys are lowercase extensions without the dot, and each format is listed under two spellings, so
// "song.MID" lowers to "mid" and selects midi_export.
constexpr ExportFormat kExportFormats[] = {
    {"mid", midi_export},
    {"midi", midi_export},
    {"xml", musicxml_export},
    {"musicxml", musicxml_export},
};

// Accepts only a non-empty run of ASCII letters, digits and underscores, so "Grand Piano" fails on
// the space and "" fails at once; it is checked before the name is handed to the conversion.
bool instrument_name(std::string_view name) {
  if (name.empty()) return false;
  for (char c : name) {
    const bool ok = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '_';
    if (!ok) return false;
  }
  return true;
}

}  // namespace

Outcome cmd_export(const Args& args) {
  const std::optional<std::string> output = args.value("output");
  // --output is checked before anything is compiled, so a missing flag costs no compile.
  if (!output) return std::unexpected(Usage{"tonvel export: --output <path> is required"});
  auto path = one_input(args, "export");
  if (!path) return std::unexpected(std::move(path.error()));
  auto unit = compile_composition(args, *path, "export");
  if (!unit) return std::unexpected(std::move(unit.error()));

  // extension() keeps the leading dot (".mid"), which is erased; a path without an extension gives
  // "", which matches no entry and ends in the usage error.
  std::string extension = lossy_utf8(std::filesystem::path(*output).extension().string());
  if (!extension.empty()) extension.erase(0, 1);
  for (char& c : extension) {
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
  }
  const ExportFormat* format = nullptr;
  for (const ExportFormat& f : kExportFormats) {
    // There is no break, but no two entries share an extension, so at most one entry matches.
    if (f.extension == extension) format = &f;
  }
  if (!format) {
    return std::unexpected(Usage{fmt::format("cannot export to '.{}': use .mid or .musicxml", extension)});
  }
  const Exported exported = format->write(*unit->compiled.program());
  // A failed write returns at once, so no warnings are printed for a file that was not written.
  if (auto written = write_output_file(*output, exported.data, args.has("force")); !written) return written;
  for (const std::string& warning : exported.warnings) write_warning(warning);
  // Reports the size of what was written, e.g. "out.mid: 1834 bytes".
  return write_stdout_shown(fmt::format("{}: {} bytes\n", *output, exported.data.size()));
}

Outcome cmd_import(const Args& args) {
  auto path = one_input(args, "import");
  if (!path) return std::unexpected(std::move(path.error()));
  // read_limited refuses files over kMaxMidiBytes with the text "too large".
  auto bytes = read_limited(*path, kMaxMidiBytes, "too large");
  if (!bytes) return std::unexpected(std::move(bytes.error()));
  // The string's chars are viewed as unsigned bytes so that the parser gets a span of std::uint8_t
  // without a copy.
  const auto* data = reinterpret_cast<const std::uint8_t*>(bytes->data());
  auto midi = tonvel_interop::midi::parse_midi(std::span(data, bytes->size()));
  // Parse errors are prefixed with the input path.
  if (!midi) return std::unexpected(Io{fmt::format("{}: {}", *path, midi.error())});
  const std::string instrument = args.value("instrument").value_or(std::string(kDefaultInstrument));
  // The instrument is checked only after parsing succeeds, so a bad MIDI file is reported before a
  // bad --instrument.
  if (!instrument_name(instrument)) return std::unexpected(Usage{"--instrument must be an instrument name"});
  std::vector<std::string> warnings;
  const std::string source = tonvel_interop::midi::midi_to_tonvel(*midi, instrument, warnings);
  // A source over the limit would be refused by every command that reads
  // it (a file of tens of thousands of tracks comes to that), so none is
  // written.
  if (source.size() > kMaxSourceBytes) {
    return std::unexpected(
        Io{fmt::format("{}: the imported source would be {} bytes, larger than 4 MiB; nothing was written", *path,
                       source.size())});
  }
  // output_text takes the destination from args.
  if (Outcome written = output_text(args, source); !written) return written;
  // As export does: the warnings follow a successful write.
  for (const std::string& warning : warnings) write_warning(warning);
  // Success prints no summary line, unlike export.
  return {};
}

}  // namespace tonvel_cli
