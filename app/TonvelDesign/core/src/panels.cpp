/*
 * Lays out and draws small pieces of panel chrome: a titled panel with a header band, a toggle
 * chip, a status badge with a dot or spinner, a caption-over-value readout, and a centred
 * empty-state column. Each display function returns a DisplayList in the view's own coordinates.
 * The size helpers add up the constants these layouts use; status_badge::display calls its width
 * helper directly. Text sizes such as text_width and title_height come from the caller, as text is
 * only placed here and never measured.
 */
#include "tonvel_design/core/panels.hpp"

#include <algorithm>

namespace tonvel_design::core {

namespace panel {

// Returns the accessory box, right-aligned in the header and inside the right padding, and then
// the content box below the header and its 1-unit hairline. Example: width 300 with accessory 40
// puts the box at x 300 - kHeaderPadding - 40. The content height is clamped to 0 for short
// panels.
Layout layout(double width, double height, double accessory_width) {
  const double accessory_w = std::max(0.0, accessory_width);
  return {{width - kHeaderPadding - accessory_w, 0, accessory_w, kHeaderHeight},
          {0, kHeaderHeight + 1, width, std::max(0.0, height - kHeaderHeight - 1)}};
}

double header_width(double title_width, bool has_symbol, double accessory_width) {
  // The narrowest header that fits padding, title, spacing, a minimum spacer and padding. A symbol
  // and an accessory each add their own size plus one spacing.
  double w = kHeaderPadding + std::max(0.0, title_width) + kHeaderSpacing + kMinSpacer + kHeaderPadding;
  if (has_symbol) w += kSymbolSize + kHeaderSpacing;
  // A zero or negative accessory width adds nothing, not even spacing.
  if (accessory_width > 0) w += kHeaderSpacing + accessory_width;
  return w;
}

DisplayList display(const std::string& title, const std::string& symbol, double width,
                    double height, Appearance ap) {
  // One rounded outline serves both as the clip for the fills and as the stroke at the end.
  const Shape outline{{0, 0, width, height}, ShapeKind::rounded, metrics::corner};
  DisplayList out;
  out.push_back(PushClipOp{outline});
  out.push_back(FillOp{outline, color(ColorToken::panel, ap)});
  out.push_back(FillOp{{{0, 0, width, kHeaderHeight}}, color(ColorToken::well, ap)});
  double x = kHeaderPadding;
  const Rgba secondary = color(ColorToken::textSecondary, ap);
  // With a symbol the title starts further right by the symbol size plus spacing.
  if (!symbol.empty()) {
    out.push_back(SymbolOp{{x, (kHeaderHeight - kSymbolSize) / 2, kSymbolSize, kSymbolSize}, symbol,
                           secondary});
    x += kSymbolSize + kHeaderSpacing;
  }
  // The title box runs to the right padding and is clamped to 0 width. Long titles are elided and
  // drawn in capitals.
  TextOp t{{x, 0, std::max(0.0, width - x - kHeaderPadding), kHeaderHeight}, title, fonts::label,
           secondary};
  t.letterSpacing = kTitleKerning;
  t.upperCase = true;
  t.elide = true;
  out.push_back(std::move(t));
  // The hairline fills the one unit between the header and the content box from layout.
  out.push_back(FillOp{{{0, kHeaderHeight, width, 1}}, color(ColorToken::hairline, ap)});
  // The clip is popped before the outline is stroked, so the full stroke shows.
  out.push_back(PopClipOp{});
  out.push_back(StrokeOp{outline, color(ColorToken::hairline, ap), 1});
  return out;
}

}  // namespace panel

namespace toggle_chip {

// A chip of fixed kWidth by kHeight. When on, it fills with the caller's tint and draws black text
// at 85 % opacity; when off, it uses the well fill and secondary text.
DisplayList display(const std::string& text, bool on, Rgba tint, Appearance ap) {
  const Shape shape{{0, 0, kWidth, kHeight}, ShapeKind::rounded, 4};
  DisplayList out;
  out.push_back(FillOp{shape, on ? tint : color(ColorToken::well, ap)});
  out.push_back(StrokeOp{shape, color(ColorToken::hairline, ap), 1});
  TextOp t{shape.rect, text, kFont,
           on ? hex(0x000000, 0.85) : color(ColorToken::textSecondary, ap), TextAlign::center};
  out.push_back(std::move(t));
  return out;
}

}  // namespace toggle_chip

namespace status_badge {

// Padding, mark (spinner or dot), spacing, text and padding; display uses this for its capsule
// width.
double width(double text_width, bool busy) {
  return kPadding + (busy ? kSpinner : kDot) + kSpacing + text_width + kPadding;
}

DisplayList display(const std::string& text, double text_width, Rgba dot, bool busy,
                    Appearance ap) {
  const double w = width(text_width, busy);
  DisplayList out;
  out.push_back(FillOp{{{0, 0, w, kHeight}, ShapeKind::capsule}, color(ColorToken::well, ap)});
  const double mark = busy ? kSpinner : kDot;
  // The mark is centred vertically in the badge.
  const RectF mark_box{kPadding, (kHeight - mark) / 2, mark, mark};
  if (busy)
    out.push_back(SpinnerOp{mark_box, color(ColorToken::textSecondary, ap)});
  else
    out.push_back(FillOp{{mark_box, ShapeKind::capsule}, dot});
  // The text box starts after the mark and spacing and is exactly text_width wide.
  out.push_back(TextOp{{kPadding + mark + kSpacing, 0, text_width, kHeight}, text, fonts::label,
                       color(ColorToken::textSecondary, ap)});
  return out;
}

}  // namespace status_badge

namespace readout {

// Matches display's stack: caption box, spacing, value box.
double height() { return kCaptionHeight + kSpacing + kValueHeight; }

DisplayList display(const std::string& caption, const std::string& value, double width,
                    Appearance ap) {
  DisplayList out;
  out.push_back(TextOp{{0, 0, width, kCaptionHeight}, caption, fonts::caption,
                       color(ColorToken::textTertiary, ap)});
  TextOp v{{0, kCaptionHeight + kSpacing, width, kValueHeight}, value, fonts::value,
           color(ColorToken::text, ap)};
  // Only the value is elided; the caption box has no elide set.
  v.elide = true;
  out.push_back(std::move(v));
  return out;
}

}  // namespace readout

namespace empty_state {

// The message column is at most kMessageWidth, no wider than the view minus both paddings, and
// never negative.
double message_width(double width) {
  return std::max(0.0, std::min(kMessageWidth, width - 2 * kPadding));
}

DisplayList display(const std::string& title, const std::string& message, const std::string& symbol,
                    double title_height, double message_height, double width, double height,
                    Appearance ap) {
  // Total height of symbol, title and message with spacing between them.
  const double column = kSymbolSize + kSpacing + title_height + kSpacing + message_height;
  // The column is centred vertically. When it is taller than the view, y goes negative and the
  // symbol starts above the top.
  double y = (height - column) / 2;
  const double inner = std::max(0.0, width - 2 * kPadding);
  const double mw = message_width(width);
  DisplayList out;
  out.push_back(SymbolOp{{(width - kSymbolSize) / 2, y, kSymbolSize, kSymbolSize}, symbol,
                         color(ColorToken::textTertiary, ap)});
  y += kSymbolSize + kSpacing;
  out.push_back(TextOp{{kPadding, y, inner, title_height}, title, fonts::title,
                       color(ColorToken::text, ap), TextAlign::center});
  y += title_height + kSpacing;
  // The message is centred horizontally in its narrower column and wraps within it.
  TextOp m{{(width - mw) / 2, y, mw, message_height}, message, kMessageFont,
           color(ColorToken::textSecondary, ap), TextAlign::center};
  m.wrap = true;
  out.push_back(std::move(m));
  return out;
}

}  // namespace empty_state

}  // namespace tonvel_design::core
