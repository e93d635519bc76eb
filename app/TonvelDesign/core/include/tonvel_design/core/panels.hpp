#pragma once
// The small shared views that give the workspaces one look: the titled
// panel, the on/off chip, the status badge, the caption-and-value readout
// and the empty state. Texts are measured by the caller (the widget knows
// the fonts); everything else is laid out here.

#include <string>

#include "tonvel_design/core/display_list.hpp"

namespace tonvel_design::core {

namespace panel {
inline constexpr double kHeaderHeight = 28;
inline constexpr double kHeaderPadding = 10;
inline constexpr double kHeaderSpacing = 6;
inline constexpr double kSymbolSize = 12;
inline constexpr double kTitleKerning = 0.4;
inline constexpr double kMinSpacer = 8;  // the flexible space before the accessory

struct Layout {
  RectF accessory;  // trailing in the header, as wide as the accessory asks
  RectF content;    // below the header and its divider
};

Layout layout(double width, double height, double accessory_width);

// The least width of the header row: its padding, then the symbol (when
// shown), the title, the flexible space at its least and the accessory
// (when given), spaced as the row spaces them.
double header_width(double title_width, bool has_symbol, double accessory_width);

// The panel's own drawing: background, header with symbol (when a name is
// given) and upper-cased title, divider, and the border over everything.
DisplayList display(const std::string& title, const std::string& symbol, double width,
                    double height, Appearance appearance);
}  // namespace panel

namespace toggle_chip {
inline constexpr double kWidth = 20;
inline constexpr double kHeight = 18;
inline constexpr FontSpec kFont{10, FontWeight::bold, FontDesign::standard};

DisplayList display(const std::string& text, bool on, Rgba tint, Appearance appearance);
}  // namespace toggle_chip

namespace status_badge {
inline constexpr double kHeight = 22;
inline constexpr double kDot = 7;
inline constexpr double kSpinner = 12;  // the mini progress indicator
inline constexpr double kSpacing = 5;
inline constexpr double kPadding = 8;

double width(double text_width, bool busy);
DisplayList display(const std::string& text, double text_width, Rgba dot, bool busy,
                    Appearance appearance);
}  // namespace status_badge

namespace readout {
inline constexpr double kSpacing = 1;
inline constexpr double kCaptionHeight = 13;
inline constexpr double kValueHeight = 14;

double height();
DisplayList display(const std::string& caption, const std::string& value, double width,
                    Appearance appearance);
}  // namespace readout

namespace empty_state {
inline constexpr double kSpacing = 8;
inline constexpr double kPadding = 24;
inline constexpr double kMessageWidth = 360;
inline constexpr double kSymbolSize = 28;
inline constexpr FontSpec kMessageFont{12, FontWeight::regular, FontDesign::standard};

// The message's wrapping width in a view of the given width.
double message_width(double width);

// The column centred in the view; title and message heights are measured
// by the caller (the message at message_width()).
DisplayList display(const std::string& title, const std::string& message, const std::string& symbol,
                    double title_height, double message_height, double width, double height,
                    Appearance appearance);
}  // namespace empty_state

}  // namespace tonvel_design::core
