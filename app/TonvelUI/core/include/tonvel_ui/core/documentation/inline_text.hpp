#pragma once
// The styled runs of a chapter's text: each Markdown inline run becomes
// pieces of plain text with a font, a colour and, inside a link, the
// internal address that carries the link's target. The views insert the
// pieces one by one as character formats, so no outside text is ever read
// as markup.

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "tonvel_design/core/tokens.hpp"
#include "tonvel_ui/core/manual/markdown.hpp"

namespace tonvel_ui::core {

struct InlinePiece {
  std::string text;
  tonvel_design::core::FontSpec font;
  tonvel_design::core::ColorToken color = tonvel_design::core::ColorToken::text;
  // The internal address of the link the piece belongs to (link colour,
  // underlined).
  std::optional<std::string> link;
  bool operator==(const InlinePiece&) const = default;
};

namespace InlineText {

// The pieces of one inline run at `size` and `weight`:
// - strong is semibold whatever the surrounding weight (a bold heading too);
// - emphasis is italic;
// - code is monospaced, 0.5 smaller, in the accent colour, never italic,
//   medium in regular text and the surrounding weight otherwise;
// - a link's text keeps its styles and gets the link colour and address.
std::vector<InlinePiece> piece(const MarkdownInline& run, double size, tonvel_design::core::FontWeight weight,
                               bool italic);
// The pieces of a row of runs, in order.
std::vector<InlinePiece> pieces(const MarkdownRuns& runs, double size, tonvel_design::core::FontWeight weight,
                                bool italic = false);

// The internal address of a link target: "tonvel-doc://link?t=" and the
// target percent-encoded (every byte but letters, digits and "-._~").
std::string address(std::string_view target);
// The target an internal address carries: the address must begin exactly
// "tonvel-doc:", and the first query item named "t" with a value is
// percent-decoded. None for anything else ("TONVEL-DOC:", "file:", a web
// address, "t" without "=").
std::optional<std::string> target(std::string_view address);

}  // namespace InlineText

// The marker of list item `index` (from 0): "1.", "2.", … whatever the
// source numbered, or a bullet; a nested item's marker is an en dash.
std::string doc_list_marker(bool ordered, std::size_t index);
inline constexpr std::string_view kDocChildMarker = "\u2013";

}  // namespace tonvel_ui::core
