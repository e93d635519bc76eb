/*
 * Connects the library's C calls to typed results. Each call's text answer is wrapped in Answer
 * and decoded by ffi::decode with a reader built from a field table. The same table drives
 * write_json, so reading and writing share one list of keys. Import answers carry their own "ok"
 * flag and are turned into a source or a library error in library_protocol. Highlighting goes
 * through highlight_tokens, which asks again with a larger buffer when the first one is too small.
 */
#include "tonvel_bridge/library.hpp"

#include "library_protocol.hpp"
#include "record_fields.hpp"
#include "tonvel_base/utf8.hpp"
#include "tonvel_bridge/decode.hpp"

namespace tonvel_bridge {

namespace {

using namespace json;

using FR = FormatResult;
// Each key is listed once here and used both for reading (through kFormatRows) and for writing
// (write_json), so a key added or renamed here changes both.
constexpr std::array kFormatFields{
    field::required<&FR::ok, read_bool>("ok"),
    field::required<&FR::text, read_string>("text"),
    field::required<&FR::diagnostics, read_list<read_diagnostic>>("diagnostics"),
};
constexpr auto kFormatRows = field::rows(kFormatFields);

using V = TonvelVersion;
constexpr std::array kVersionFields{
    field::required<&V::version, read_string>("version"),
    field::required<&V::language_version, read_string>("language_version"),
    field::required<&V::ir_version, read_i64>("ir_version"),
    field::required<&V::build, read_string>("build"),
};
constexpr auto kVersionRows = field::rows(kVersionFields);

// The answer of a MIDI import.
struct ImportAnswer {
  bool ok = false;
  std::optional<std::string> source;
  std::optional<std::string> error;
};

// Only "ok" is required, so an answer with ok false and neither "source" nor "error" still reads
// and is judged by imported_source.
Read<ImportAnswer> read_import_answer(JsonValue v) {
  static constexpr std::array fields{
      required_field<&ImportAnswer::ok, read_bool>("ok"),
      optional_field<&ImportAnswer::source, read_string>("source"),
      optional_field<&ImportAnswer::error, read_string>("error"),
  };
  return read_record(v, "Answer", fields);
}

}  // namespace

namespace library_protocol {

// Any difference from kABIVersion, older or newer, is a mismatch, and the error carries both the
// expected and the found number.
std::expected<void, TonvelError> check_abi(std::uint32_t found) {
  if (found == TonvelLibrary::kABIVersion) return {};
  return std::unexpected(TonvelError::abi_mismatch(TonvelLibrary::kABIVersion, found));
}

std::expected<std::string, TonvelError> imported_source(Answer answer) {
  std::expected<ImportAnswer, TonvelError> read = ffi::decode<read_import_answer>(std::move(answer));
  if (!read) return std::unexpected(std::move(read.error()));
  // A source only counts with ok true; ok true without a source, or any ok false, becomes a
  // library error, with the fixed message when the answer gave no "error" text.
  if (read->ok && read->source) return std::move(*read->source);
  return std::unexpected(TonvelError::library(read->error.value_or("The MIDI file could not be imported.")));
}

}  // namespace library_protocol

// Raw values up to Error's are cast as they stand; anything above gives nothing, which
// highlight_tokens turns into Identifier.
std::optional<SyntaxClass> syntax_class_from_raw(std::uint32_t raw) {
  if (raw > static_cast<std::uint32_t>(SyntaxClass::Error)) return std::nullopt;
  return static_cast<SyntaxClass>(raw);
}

std::expected<FormatResult, std::string> read_format_result(JsonValue v) {
  return read_record(v, "FormatResult", kFormatRows);
}
std::expected<TonvelVersion, std::string> read_version(JsonValue v) {
  return read_record(v, "TonvelVersion", kVersionRows);
}

void write_json(JsonWriter& w, const FormatResult& r) { field::write(w, r, kFormatFields); }
void write_json(JsonWriter& w, const TonvelVersion& r) { field::write(w, r, kVersionFields); }

// Hashed by hand rather than from a field table: seed 3, then start, length and kind in that
// order; changing the order changes every hash.
std::size_t hash_value(const SyntaxToken& r) {
  std::size_t seed = 3;
  hash_into(seed, r.start);
  hash_into(seed, r.length);
  hash_into(seed, r.kind);
  return seed;
}

std::expected<void, TonvelError> TonvelLibrary::check_abi() {
  return library_protocol::check_abi(tonvel_abi_version());
}

std::expected<TonvelVersion, TonvelError> TonvelLibrary::version() {
  return ffi::decode<read_version>(Answer(tonvel_version_json()));
}

const TonvelRegistry& TonvelLibrary::registry() {
  // Initialised once, thread-safely; a failure keeps the empty registry.
  static const TonvelRegistry kept =
      ffi::decode<read_registry>(Answer(tonvel_registry_json())).value_or(TonvelRegistry{});
  return kept;
}

// Unlike registry(), this asks the library again on each call and returns the raw text undecoded,
// with invalid UTF-8 replaced so it can be passed on as a string.
std::string TonvelLibrary::registry_json() {
  return tonvel_base::replace_invalid_utf8(answer_text(Answer(tonvel_registry_json())));
}

std::expected<FormatResult, TonvelError> TonvelLibrary::format(const std::string& source) {
  return ffi::decode<read_format_result>(Answer(tonvel_format(source.c_str())));
}

// The lambda captures source by reference, and highlight_tokens may call it twice; both calls pass
// the same text.
std::vector<SyntaxToken> TonvelLibrary::highlight(const std::string& source) {
  return library_protocol::highlight_tokens([&source](std::uint32_t* triples, std::size_t capacity) {
    return tonvel_highlight(source.c_str(), triples, capacity);
  });
}

std::expected<std::string, TonvelError> TonvelLibrary::import_midi(const std::string& path,
                                                                  const std::string& instrument) {
  return library_protocol::imported_source(Answer(tonvel_import_midi(path.c_str(), instrument.c_str())));
}

}  // namespace tonvel_bridge
