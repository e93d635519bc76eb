#pragma once
// The studio's one visual vocabulary: named colours with a light and a dark
// value, the twelve track colours, the fonts and the metrics every view
// draws with instead of literal values.

#include <array>
#include <cstdint>
#include <string_view>

#include "tonvel_design/core/color.hpp"

namespace tonvel_design::core {

enum class ColorToken {
  accent,
  wave,
  bloom,
  canvas,
  panel,
  well,
  hairline,
  gridMajor,
  gridMinor,
  text,
  textSecondary,
  textTertiary,
  ok,
  warning,
  danger,
  meterLow,
  meterMid,
  meterHigh,
};

struct ColorTokenRow {
  ColorToken token;
  std::string_view name;
  DynamicColor color;
};

// Every colour token, in the order of the enumeration.
const std::array<ColorTokenRow, 18>& color_tokens();

DynamicColor dynamic_color(ColorToken token);
Rgba color(ColorToken token, Appearance appearance);

inline constexpr std::size_t kTrackPaletteSize = 12;
const std::array<DynamicColor, kTrackPaletteSize>& track_palette();

// Palette entry of a track's colour index; every integer maps to an entry
// (negative indices count from the end: -1 is entry 11).
std::size_t track_palette_index(std::int64_t index);
DynamicColor track_color(std::int64_t index);

// Fonts are sized in device-independent pixels (one pixel per point).
enum class FontWeight { regular, medium, semibold, bold, light };
// The UI face, the code face, a serif face for printed texts (scores) and a
// face holding the musical symbols.
enum class FontDesign { standard, monospaced, serif, musicSymbols };

struct FontSpec {
  double size = 11;
  FontWeight weight = FontWeight::regular;
  FontDesign design = FontDesign::standard;
  bool italic = false;

  bool operator==(const FontSpec&) const = default;
};

// The type ramp, smallest first. A text takes the style of its role; one that
// must stand out among its neighbours (a selected row, a name over its
// details) takes the same style heavier, through `weighted`.
namespace fonts {
// The smallest labels: ports on a diagram, keys of a keyboard, section heads.
inline constexpr FontSpec tiny{8, FontWeight::regular, FontDesign::standard};
// Labels on axes and pictures, badges.
inline constexpr FontSpec micro{9, FontWeight::regular, FontDesign::standard};
inline constexpr FontSpec caption{10, FontWeight::regular, FontDesign::standard};
inline constexpr FontSpec label{11, FontWeight::medium, FontDesign::standard};
// Readouts: digits keep their width as numbers change (the UI face's digits
// are tabular).
inline constexpr FontSpec value{11, FontWeight::regular, FontDesign::standard};
// Secondary text beside or below the body: notes, suggestions, list details.
inline constexpr FontSpec detail{11, FontWeight::regular, FontDesign::standard};
// Running text: messages, rows of lists, the console.
inline constexpr FontSpec body{12, FontWeight::regular, FontDesign::standard};
inline constexpr FontSpec title{13, FontWeight::semibold, FontDesign::standard};
// The head of a page or a sheet.
inline constexpr FontSpec heading{15, FontWeight::semibold, FontDesign::standard};
// The title of a page that stands alone (a library item's page).
inline constexpr FontSpec display{18, FontWeight::semibold, FontDesign::standard};
constexpr FontSpec code(double size) { return {size, FontWeight::regular, FontDesign::monospaced}; }
constexpr FontSpec weighted(FontSpec spec, FontWeight weight) {
  spec.weight = weight;
  return spec;
}
}  // namespace fonts

namespace metrics {
inline constexpr double corner = 8;        // panels and cards
inline constexpr double cornerSmall = 5;   // small elements
inline constexpr double gap = 8;           // between neighbouring elements
inline constexpr double gapSmall = 4;      // between closely related elements
inline constexpr double pad = 12;          // inner padding
inline constexpr double padSheet = 18;     // inner padding of sheets and pages
// Inset of bar rows (tool bars, status and info rows on a well) from their
// ends, and of the content of side panels and lists from their edges.
inline constexpr double inset = 10;
inline constexpr double rulerHeight = 26;  // time rulers
inline constexpr double trackHeaderWidth = 188;
}  // namespace metrics

// Read-outs laid over a plot whose picture is dark in either appearance (a
// spectrogram, a waterfall): white text straight on the picture, or on a
// dark translucent plate with rounded corners.
namespace overlay {
inline constexpr Rgba text = hex(0xFFFFFF);
inline constexpr Rgba textOnPicture = hex(0xFFFFFF, 0.8);
inline constexpr Rgba plate = hex(0x000000, 0.75);
inline constexpr double plateCorner = 4;
inline constexpr double platePadH = 6;
inline constexpr double platePadV = 3;
}  // namespace overlay

}  // namespace tonvel_design::core
