/*
 * Interprets the info string of a fenced code block in the manual, for example "tonvel,
 * fragment=track". It decides the kind of block, whether the block may be played, and how to wrap
 * fragments into a whole composition so they can be compiled. It also derives an example file base
 * name from a title: characters that are neither letters, digits nor spaces become hyphens.
 */
#include "tonvel_ui/core/manual/doc_code_tag.hpp"

#include "tonvel_ui/core/manual/manual_text.hpp"
#include "tonvel_ui/core/source_names.hpp"
#include "tonvel_ui/core/unicode_text.hpp"

#include <unicode/utf8.h>

#include <vector>

namespace tonvel_ui::core {
namespace {

// The text split at the first `separator` into at most two pieces, empty
// pieces dropped: ",a" is one piece, "a,,b" is "a" and ",b".
std::vector<std::string_view> split_once(std::string_view text, char separator) {
  std::vector<std::string_view> out;
  std::size_t start = 0;
  for (std::size_t i = 0; i < text.size() && out.empty(); ++i) {
    if (text[i] != separator) continue;
    if (i > start) out.push_back(text.substr(start, i - start));
    start = i + 1;
  }
  if (start < text.size()) out.push_back(text.substr(start));
  return out;
}

// Every non-empty line of the text with `spaces` spaces in front.
std::string indented(std::string_view text, std::size_t spaces) {
  std::string out;
  std::size_t start = 0;
  for (;;) {
    const std::size_t stop = text.find('\n', start);
    const std::string_view line = text.substr(start, stop == std::string_view::npos ? stop : stop - start);
    if (!line.empty()) out.append(spaces, ' ');
    out.append(line);
    if (stop == std::string_view::npos) return out;
    out.push_back('\n');
    start = stop + 1;
  }
}

}  // namespace

std::optional<DocCodeTag> DocCodeTag::parse(std::string_view info) {
  // Only the first comma splits. In "tonvel, module=a,b" the second part is "module=a,b", and
  // splitting that at '=' gives the key "module" and the value "a,b".
  std::vector<std::string_view> parts = split_once(info, ',');
  for (std::string_view& part : parts) part = trim_whitespace(part);
  if (parts.empty() || parts.front() != "tonvel") return std::nullopt;
  // A bare "tonvel" tag, like any unknown key further down, means a whole program.
  if (parts.size() == 1) return DocCodeTag{Kind::program, {}};
  const std::vector<std::string_view> pieces = split_once(parts[1], '=');
  const std::string_view key = pieces.empty() ? std::string_view() : pieces[0];
  const std::string value(pieces.size() > 1 ? pieces[1] : std::string_view());
  if (key == "error") return DocCodeTag{Kind::expected_error, value};
  if (key == "warning") return DocCodeTag{Kind::expected_warning, value};
  if (key == "fragment") {
    // Any fragment value other than "composition", including none, means a track fragment.
    return DocCodeTag{value == "composition" ? Kind::composition_fragment : Kind::track_fragment, {}};
  }
  // A module tag without a name falls through to a plain program.
  if (key == "module" && !value.empty()) return DocCodeTag{Kind::module, value};
  return DocCodeTag{Kind::program, {}};
}

bool DocCodeTag::is_playable() const { return kind != Kind::expected_error && kind != Kind::module; }

// Track fragments are nested inside one instrument named fragment on GrandPiano, so their lines
// get eight spaces. Composition fragments sit directly in the composition at four. Other kinds
// pass through, with a final newline added when missing.
std::string DocCodeTag::program(std::string_view text) const {
  switch (kind) {
    case Kind::composition_fragment:
      return "composition \"Fragment\" {\n" + indented(text, 4) + "\n}\n";
    case Kind::track_fragment:
      return "composition \"Fragment\" {\n    instrument fragment: GrandPiano {\n" + indented(text, 8) +
             "\n    }\n}\n";
    default:
      return text.ends_with('\n') ? std::string(text) : std::string(text) + "\n";
  }
}

std::string example_base_name(std::string_view title) {
  std::string out;
  // Each character is decoded to its first code point. A sequence that does not decode leaves c
  // below zero and becomes a hyphen, so "Two voices!" gives "Two voices-".
  for (std::string_view ch : characters(title)) {
    UChar32 c = -1;
    int32_t i = 0;
    U8_NEXT(reinterpret_cast<const uint8_t*>(ch.data()), i, static_cast<int32_t>(ch.size()), c);
    const bool keep = ch == " " || (c >= 0 && (is_letter_scalar(static_cast<char32_t>(c)) ||
                                               is_number_scalar(static_cast<char32_t>(c))));
    if (keep) {
      out.append(ch);
    } else {
      out.push_back('-');
    }
  }
  std::string base(trim_whitespace(out));
  // "Example" is used only when nothing is left after trimming.
  return base.empty() ? std::string("Example") : base;
}

}  // namespace tonvel_ui::core
