#pragma once
// Library items as code, and that code placed where it belongs in a source
// that need not compile: a named instrument as a track at the end of the
// composition (with its import), an engine as a definition above the
// composition, an effect or a track snippet in the last track, a
// composition snippet at the end of the composition, a top-level snippet
// above it. The places come from scanners that look only at ASCII
// delimiters; positions are UTF-8 byte offsets.

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

#include "tonvel_bridge/registry.hpp"
#include "tonvel_ui/core/library/library_item.hpp"

namespace tonvel_ui::core {

// The braces of a body: the offsets of its "{" and of the "}" closing it.
struct BraceSpan {
  std::size_t open = 0;
  std::size_t close = 0;

  friend bool operator==(const BraceSpan&, const BraceSpan&) = default;
};

struct LibraryInsertion {
  LibraryInsertion() = delete;

  // Code in the composition's body is indented by 4, in a track's by 8.
  static constexpr std::size_t kCompositionIndent = 4;
  static constexpr std::size_t kTrackIndent = 8;

  // The item's code as shown and copied: lines joined by line feeds, no
  // final line feed.
  static std::string code(const LibraryItem& item);
  // The source with the item's code in place, or none when the source has
  // no place for it (or the item is a node or an example).
  static std::optional<std::string> inserting(const LibraryItem& item, std::string_view source);

  // The call inside an `effects` block: the kind and its first preset.
  static std::string effect_call(const tonvel_bridge::EffectDescription& effect);
  // A number literal with its unit suffix: 440 hertz → "440Hz", 0.25
  // seconds → "250ms", -6 decibel → "-6dB".
  static std::string format(double value, std::string_view unit);
  // Every non-empty line of `text` indented by `spaces`.
  static std::string indent(std::string_view text, std::size_t spaces);
  // `text` as whole lines just above the line of `position` when only
  // blanks precede it there, else between line feeds at `position`.
  static std::string insert(std::string_view text, std::size_t position, std::string_view source);
  // The source with "import MODULE" added, unless that text occurs already.
  static std::string ensure_import(std::string_view module, std::string_view source);
  // A track name for the instrument that no track of the source uses yet:
  // "grandpiano", then "grandpiano2", "grandpiano3", …
  static std::string unique_track_name(std::string_view instrument, std::string_view source);

  // The "}" that closes the brace at `from`, skipping strings and comments;
  // none when the text ends first.
  static std::optional<std::size_t> matching_brace(std::string_view source, std::size_t from);
  // The composition's body, or none when there is none or it never closes.
  static std::optional<BraceSpan> composition_body(std::string_view source);
  // The body of the composition's last instrument track, or none.
  static std::optional<BraceSpan> last_track_body(std::string_view source);
};

}  // namespace tonvel_ui::core
