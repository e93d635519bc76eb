#pragma once
// Instrument files (".tonvelinstrument"): one definition under a header
// comment, written whole and atomically, read back with a bound on their
// size. The lab reads a file by compiling it inside a small probe
// composition; this header also writes that probe and finds the name of the
// instrument the file defines.

#include <cstddef>
#include <expected>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

namespace tonvel_ui::core {

inline constexpr std::string_view kInstrumentFileHeader = "// Instrument saved from ZUPH Tonvel Instrument Lab.";
inline constexpr std::string_view kInstrumentFileExtension = "tonvelinstrument";
// A definition is a few hundred bytes; anything beyond this is not one, and
// reading it would only hold memory.
inline constexpr std::size_t kInstrumentFileMaxBytes = 1'000'000;
// The composition of the probe an opened file is compiled in.
inline constexpr std::string_view kOpenProbeComposition = "Probe";

// The compiler sessions' module names: the refresh, the live audition and
// the opening of a file.
inline constexpr std::string_view kRefreshModuleName = "instrument-lab";
inline constexpr std::string_view kLiveModuleName = "instrument-lab-live";
inline constexpr std::string_view kFileModuleName = "instrument-file";

// The file's content: the header line, a line feed, the definition.
std::string instrument_file_text(std::string_view definition);

// "Lute.tonvelinstrument" for a draft named "lute": what a save dialog
// proposes.
std::string instrument_file_name(std::string_view draft_name);

// The name of the first instrument the text defines: "instrument", white
// space, an identifier, then a "{" with no ":" before it (a track that plays
// an instrument, "instrument lab: Lute {", is no definition). Found anywhere,
// comments included. None when there is no such place.
std::optional<std::string> defined_instrument_name(std::string_view text);

// The file's text followed by the composition "Probe" with one track that
// plays the instrument named `name`.
std::string open_probe_source(std::string_view text, std::string_view name);

// The text of an instrument file: a regular file of at most
// kInstrumentFileMaxBytes bytes holding UTF-8. A named pipe, a folder or a
// device is refused without being read. The error is the sentence the lab
// shows.
[[nodiscard]] std::expected<std::string, std::string> read_instrument_file(const std::filesystem::path& path);

// Writes instrument_file_text(definition) atomically, replacing a file at
// the path (the save dialog has asked). The error is the sentence the lab
// shows.
[[nodiscard]] std::expected<void, std::string> write_instrument_file(const std::filesystem::path& path,
                                                                     std::string_view definition);

}  // namespace tonvel_ui::core
