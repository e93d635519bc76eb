/*
 * Flattens parsed Markdown inline runs into styled text pieces and maps link targets to and from
 * an address form. inline_append walks the run tree recursively: strong and emphasis change the
 * weight or italic passed to their children, and a link recolours and tags every piece its
 * children produced. address percent-encodes a target behind a fixed prefix, and target reads it
 * back from the "t" query item. Because every '&', '#' and '%' in a target is encoded,
 * target(address(x)) gives x back.
 */
#include "tonvel_ui/core/documentation/inline_text.hpp"

#include "tonvel_ui/core/design_names.hpp"

namespace tonvel_ui::core {

namespace {

constexpr std::string_view kDocAddressPrefix = "tonvel-doc://link?t=";

void inline_append(std::vector<InlinePiece>& out, const MarkdownInline& run, double size, td::FontWeight weight,
                   bool italic) {
  using Kind = MarkdownInline::Kind;
  switch (run.kind) {
    case Kind::text:
      out.push_back({run.text, {size, weight, td::FontDesign::standard, italic}, td::ColorToken::text, std::nullopt});
      return;
    case Kind::code: {
      // Code text goes one step heavier than its surroundings: regular becomes medium and other
      // weights stay. It is never italic and is set half a point smaller.
      const td::FontWeight w = weight == td::FontWeight::regular ? td::FontWeight::medium : weight;
      out.push_back({run.text, {size - 0.5, w, td::FontDesign::monospaced, false}, td::ColorToken::accent,
                     std::nullopt});
      return;
    }
    case Kind::strong:
      // Strong forces semibold on every nested child, whatever weight came in.
      for (const auto& child : run.children) inline_append(out, child, size, td::FontWeight::semibold, italic);
      return;
    case Kind::emphasis:
      for (const auto& child : run.children) inline_append(out, child, size, weight, true);
      return;
    case Kind::link: {
      // Remembers where this link's pieces begin, so only they get the link colour and address,
      // including pieces from nested strong, emphasis or code.
      const std::size_t first = out.size();
      for (const auto& child : run.children) inline_append(out, child, size, weight, italic);
      // The link run's text is its target, encoded once and shared by all of its pieces.
      const std::string link = InlineText::address(run.text);
      for (std::size_t i = first; i < out.size(); ++i) {
        out[i].color = td::ColorToken::wave;
        out[i].link = link;
      }
      return;
    }
  }
}

// The unreserved set of URI syntax. address passes these bytes through and percent-encodes every
// other byte.
bool doc_unreserved(unsigned char c) {
  return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '-' || c == '.' ||
         c == '_' || c == '~';
}

// The value of one hex digit in either case, or -1 for anything else.
int doc_hex(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  return -1;
}

// "%XY" becomes its byte; a "%" without two hex digits stays as it is.
std::string doc_percent_decode(std::string_view text) {
  std::string out;
  out.reserve(text.size());
  for (std::size_t i = 0; i < text.size(); ++i) {
    // The check i + 2 < size makes sure both digits exist, so a trailing "%2" or "%" is copied as
    // it is.
    if (text[i] == '%' && i + 2 < text.size() && doc_hex(text[i + 1]) >= 0 && doc_hex(text[i + 2]) >= 0) {
      out.push_back(static_cast<char>(doc_hex(text[i + 1]) * 16 + doc_hex(text[i + 2])));
      i += 2;
    } else {
      out.push_back(text[i]);
    }
  }
  return out;
}

}  // namespace

std::vector<InlinePiece> InlineText::piece(const MarkdownInline& run, double size, td::FontWeight weight, bool italic) {
  std::vector<InlinePiece> out;
  inline_append(out, run, size, weight, italic);
  return out;
}

std::vector<InlinePiece> InlineText::pieces(const MarkdownRuns& runs, double size, td::FontWeight weight, bool italic) {
  std::vector<InlinePiece> out;
  for (const auto& run : runs) inline_append(out, run, size, weight, italic);
  return out;
}

std::string InlineText::address(std::string_view target) {
  // Upper-case digits, high nibble first, so a space is written as "%20".
  static constexpr char kHex[] = "0123456789ABCDEF";
  std::string out(kDocAddressPrefix);
  for (const char ch : target) {
    const auto c = static_cast<unsigned char>(ch);
    if (doc_unreserved(c)) {
      out.push_back(ch);
    } else {
      out.push_back('%');
      out.push_back(kHex[c >> 4]);
      out.push_back(kHex[c & 0xF]);
    }
  }
  return out;
}

std::optional<std::string> InlineText::target(std::string_view address) {
  // Any "tonvel-doc:" address is accepted. The host and path after it are not checked against what
  // address writes.
  if (!address.starts_with("tonvel-doc:")) return std::nullopt;
  // The query runs from the first "?" to a fragment mark.
  const std::size_t question = address.find('?');
  if (question == std::string_view::npos) return std::nullopt;
  std::string_view query = address.substr(question + 1);
  // With no '#', find returns npos and the whole query is kept.
  query = query.substr(0, query.find('#'));
  while (true) {
    const std::size_t amp = query.find('&');
    const std::string_view item = query.substr(0, amp);
    const std::size_t eq = item.find('=');
    // The first item named "t" decides; one without a value carries none.
    if (item.substr(0, eq) == "t") {
      // A "t" with no "=" yields nothing rather than an empty target, and the items after it are
      // not looked at.
      if (eq == std::string_view::npos) return std::nullopt;
      return doc_percent_decode(item.substr(eq + 1));
    }
    if (amp == std::string_view::npos) return std::nullopt;
    // Skips past the '&' to the next item. The loop ends when an item has no '&' after it.
    query.remove_prefix(amp + 1);
  }
}

std::string doc_list_marker(bool ordered, std::size_t index) {
  // Ordered markers count from 1, so index 0 gives "1.". Unordered items all get a bullet.
  return ordered ? std::to_string(index + 1) + "." : std::string("\u2022");
}

}  // namespace tonvel_ui::core
