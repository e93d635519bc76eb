#pragma once
// The library's services that need neither a compiler session nor an
// engine: the interface check at start-up, the version, the registry, and
// formatting, highlighting and MIDI import of source text. Each blocks the
// calling thread for one library call (highlighting: at most two); any
// thread may call them.

#include <cstddef>
#include <cstdint>
#include <expected>
#include <optional>
#include <string>
#include <vector>

#include "tonvel_base/json_read.hpp"
#include "tonvel_bridge/compile_result.hpp"
#include "tonvel_bridge/record_hash.hpp"
#include "tonvel_bridge/record_json.hpp"
#include "tonvel_bridge/registry.hpp"
#include "tonvel_bridge/tonvel_error.hpp"

namespace tonvel_bridge {

// The class of a highlighted token; the value is the library's class number.
enum class SyntaxClass : std::uint32_t {
  Keyword = 0,
  Identifier = 1,
  Number = 2,
  Unit = 3,
  Note = 4,
  String = 5,
  Comment = 6,
  Operator = 7,
  Punctuation = 8,
  Type = 9,
  Function = 10,
  Parameter = 11,
  Instrument = 12,
  Error = 13,
};

// Class numbers 0…13 only.
std::optional<SyntaxClass> syntax_class_from_raw(std::uint32_t raw);

// One coloured stretch of source text, in UTF-8 bytes from the start.
struct SyntaxToken {
  std::int64_t start = 0;
  std::int64_t length = 0;
  SyntaxClass kind = SyntaxClass::Identifier;

  bool operator==(const SyntaxToken&) const = default;
};

struct FormatResult {
  // False when the text does not parse; `text` is then the input unchanged
  // and `diagnostics` says why.
  bool ok = false;
  std::string text;
  std::vector<TonvelDiagnostic> diagnostics;

  bool operator==(const FormatResult&) const = default;
};

struct TonvelVersion {
  std::string version;
  std::string language_version;
  std::int64_t ir_version = 0;
  std::string build;

  bool operator==(const TonvelVersion&) const = default;
};

class TonvelLibrary {
 public:
  TonvelLibrary() = delete;

  // The interface number this application is built for.
  static constexpr std::uint32_t kABIVersion = 1;

  // An AbiMismatch error when the library's interface number is another.
  [[nodiscard]] static std::expected<void, TonvelError> check_abi();
  [[nodiscard]] static std::expected<TonvelVersion, TonvelError> version();
  // Read once per process (concurrent first readers wait for it); a
  // registry that cannot be read is three empty lists, for good.
  static const TonvelRegistry& registry();
  // The library's registry document as it wrote it, asked afresh each time;
  // invalid UTF-8 repaired, the empty text for no answer.
  static std::string registry_json();
  // A text that does not parse is a result with ok false, not an error.
  [[nodiscard]] static std::expected<FormatResult, TonvelError> format(const std::string& source);
  // Never fails: text the library cannot read has no tokens.
  static std::vector<SyntaxToken> highlight(const std::string& source);
  // Tonvel source playing the MIDI file at `path` on `instrument` (the
  // library plays "GrandPiano" for a name that is not a plain identifier).
  [[nodiscard]] static std::expected<std::string, TonvelError> import_midi(const std::string& path,
                                                            const std::string& instrument);
};

[[nodiscard]] std::expected<FormatResult, std::string> read_format_result(tonvel_base::JsonValue v);
[[nodiscard]] std::expected<TonvelVersion, std::string> read_version(tonvel_base::JsonValue v);

void write_json(JsonWriter& w, const FormatResult& r);
void write_json(JsonWriter& w, const TonvelVersion& r);

std::size_t hash_value(const SyntaxToken& r);

}  // namespace tonvel_bridge
