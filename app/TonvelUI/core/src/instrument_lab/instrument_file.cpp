/*
 * Reads and writes instrument files and builds their text. A saved file is kInstrumentFileHeader,
 * a line feed and the definition, named after the sanitised draft name. Reading caps the size at
 * kInstrumentFileMaxBytes and requires UTF-8, and each failure becomes a sentence naming the file.
 * defined_instrument_name finds the first instrument with a brace body, and open_probe_source
 * appends a composition that plays it on a track named lab.
 */
#include "tonvel_ui/core/instrument_lab/instrument_file.hpp"

#include <system_error>

#include "forward_find.hpp"
#include "source_scan.hpp"
#include "tonvel_base/atomic_file.hpp"
#include "tonvel_base/read_file.hpp"
#include "tonvel_base/utf8.hpp"
#include "tonvel_ui/core/instrument_lab/instrument_lab_texts.hpp"
#include "tonvel_ui/core/instrument_lab/instrument_source.hpp"

namespace tonvel_ui::core {

namespace {

std::string quoted_file_name(const std::filesystem::path& path) {
  return "\u201C" + path.filename().string() + "\u201D";
}

// Too-large files get a fixed message. Status and read failures share the "could not be read"
// sentence, which carries the system's error text.
std::string read_failure_text(const std::filesystem::path& path, const tonvel_base::ReadFailure& failure) {
  using tonvel_base::ReadStep;
  switch (failure.step) {
    case ReadStep::TooLarge:
      return std::string(lab_text::kTooLarge);
    case ReadStep::NotRegular:
      return "The file " + quoted_file_name(path) + " is not a regular file.";
    case ReadStep::Open:
      return "The file " + quoted_file_name(path) +
             " could not be opened: " + std::generic_category().message(failure.error) + ".";
    case ReadStep::Status:
    case ReadStep::Read:
      break;
  }
  return "The file " + quoted_file_name(path) +
         " could not be read: " + std::generic_category().message(failure.error) + ".";
}

}  // namespace

std::string instrument_file_text(std::string_view definition) {
  std::string text(kInstrumentFileHeader);
  text += "\n";
  text += definition;
  return text;
}

std::string instrument_file_name(std::string_view draft_name) {
  return InstrumentSource::sanitized_name(draft_name) + "." + std::string(kInstrumentFileExtension);
}

// Takes each "instrument" followed by white space and an identifier, then looks at the next ':' or
// '{' after that identifier. A brace marks a definition and returns the name; a colon marks a
// track use, and the scan goes on. For example, in "instrument lab: Foo {" the name lab is skipped
// because ':' comes first.
std::optional<std::string> defined_instrument_name(std::string_view text) {
  constexpr std::string_view kWord = "instrument";
  // The names that reach the search for ":" or "{" end further on each
  // time, so the searches share one pass over the text.
  ForwardFind colon_or_brace(text, ":{");
  for (std::size_t at = text.find(kWord); at != std::string_view::npos; at = text.find(kWord, at + 1)) {
    const std::size_t name_start = source_scan::skip_spaces(text, at + kWord.size());
    if (name_start == at + kWord.size()) continue;  // no white space after the word
    const std::size_t name_end = source_scan::identifier_end(text, name_start);
    if (name_end == name_start) continue;
    const std::size_t brace = colon_or_brace.next(name_end);
    if (brace == std::string_view::npos) return std::nullopt;  // none ahead for any later name either
    if (text[brace] == '{') return std::string(text.substr(name_start, name_end - name_start));
  }
  return std::nullopt;
}

// Appends a probe composition whose single track uses name with an empty body.
std::string open_probe_source(std::string_view text, std::string_view name) {
  std::string source(text);
  source += "\ncomposition \"";
  source += kOpenProbeComposition;
  source += "\" {\n    instrument lab: ";
  source += name;
  source += " {\n    }\n}\n";
  return source;
}

std::expected<std::string, std::string> read_instrument_file(const std::filesystem::path& path) {
  // On success, bytes holds the whole file; any read failure becomes a message.
  auto bytes = tonvel_base::read_whole_file(path, kInstrumentFileMaxBytes);
  if (!bytes) return std::unexpected(read_failure_text(path, bytes.error()));
  if (!tonvel_base::valid_utf8(*bytes))
    return std::unexpected("The file " + quoted_file_name(path) + " is not UTF-8 text.");
  return std::move(*bytes);
}

std::expected<void, std::string> write_instrument_file(const std::filesystem::path& path, std::string_view definition) {
  // The header is prepended before the atomic write. A path with no file name gets its own
  // message.
  auto written = tonvel_base::write_atomic(path, instrument_file_text(definition), true);
  if (written) return {};
  if (written.error().failure == tonvel_base::AtomicWriteFailure::NoFileName)
    return std::unexpected("The path \u201C" + path.string() + "\u201D names no file.");
  return std::unexpected("The file " + quoted_file_name(path) + " could not be saved: " + written.error().reason + ".");
}

}  // namespace tonvel_ui::core
