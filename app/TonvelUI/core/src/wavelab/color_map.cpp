/*
 * Maps each ColorMap value to a row holding its raw name, display title and colour points, and
 * turns a level into a colour by linear interpolation between neighbouring points. The raw name
 * round-trips through color_map_from_raw, and color_map_or_viridis falls back to viridis for a
 * name it does not know. color_map_table samples 256 evenly spaced levels through color_map_rgb
 * into a table of four bytes per entry, where the fourth byte stays 255. Every lookup goes through
 * row_of, which indexes the row table by the enum's numeric value.
 */
#include "tonvel_ui/core/wavelab/color_map.hpp"

#include <algorithm>
#include <cmath>
#include <span>

namespace tonvel_ui::core {

namespace {

// Evenly spaced over 0…1, sRGB.
constexpr std::array<MapColor, 11> kViridis{{{0.267, 0.005, 0.329},
                                             {0.283, 0.141, 0.458},
                                             {0.254, 0.265, 0.53},
                                             {0.207, 0.372, 0.553},
                                             {0.164, 0.471, 0.558},
                                             {0.128, 0.567, 0.551},
                                             {0.135, 0.659, 0.518},
                                             {0.267, 0.749, 0.441},
                                             {0.478, 0.821, 0.318},
                                             {0.741, 0.873, 0.15},
                                             {0.993, 0.906, 0.144}}};
constexpr std::array<MapColor, 11> kMagma{{{0.001, 0.0, 0.014},
                                           {0.079, 0.054, 0.212},
                                           {0.232, 0.059, 0.437},
                                           {0.39, 0.1, 0.502},
                                           {0.55, 0.161, 0.506},
                                           {0.716, 0.215, 0.475},
                                           {0.868, 0.288, 0.409},
                                           {0.967, 0.44, 0.36},
                                           {0.995, 0.624, 0.427},
                                           {0.996, 0.813, 0.573},
                                           {0.987, 0.991, 0.75}}};
constexpr std::array<MapColor, 11> kCividis{{{0.0, 0.135, 0.305},
                                             {0.0, 0.199, 0.432},
                                             {0.165, 0.259, 0.427},
                                             {0.277, 0.322, 0.423},
                                             {0.368, 0.386, 0.435},
                                             {0.455, 0.451, 0.455},
                                             {0.541, 0.518, 0.468},
                                             {0.639, 0.587, 0.448},
                                             {0.741, 0.659, 0.409},
                                             {0.848, 0.735, 0.349},
                                             {0.995, 0.909, 0.218}}};
// The grey map stops short of black, so the floor still reads as a colour.
constexpr std::array<MapColor, 2> kGray{{{0.02, 0.02, 0.02}, {1.0, 1.0, 1.0}}};

// One row per map; points views one of the constexpr arrays above, whose static storage keeps the
// span valid.
struct ColorMapRow {
  ColorMap map;
  std::string_view raw;
  std::string_view title;
  std::span<const MapColor> points;
};

// row_of uses the enum's numeric value as the index, so each row must sit at the position of its
// enumerator's value, or the names and colours of another map come back.
constexpr std::array<ColorMapRow, 4> kColorMapRows{{
    {ColorMap::viridis, "viridis", "Viridis", kViridis},
    {ColorMap::magma, "magma", "Magma", kMagma},
    {ColorMap::cividis, "cividis", "Cividis (colour-blind safe)", kCividis},
    {ColorMap::gray, "gray", "Grey", kGray},
}};

// Precondition: map is one of the four enumerators in the table, since the index is not
// range-checked.
const ColorMapRow& row_of(ColorMap map) { return kColorMapRows[static_cast<std::size_t>(map)]; }

}  // namespace

std::string_view color_map_raw(ColorMap map) { return row_of(map).raw; }

std::string_view color_map_title(ColorMap map) { return row_of(map).title; }

// Exact byte comparison against the raw names only, so a title such as "Viridis" or a differently
// cased name gives none.
std::optional<ColorMap> color_map_from_raw(std::string_view raw) {
  for (const ColorMapRow& row : kColorMapRows)
    if (row.raw == raw) return row.map;
  return std::nullopt;
}

// An unknown name such as "jet" yields viridis rather than an error.
ColorMap color_map_or_viridis(std::string_view raw) { return color_map_from_raw(raw).value_or(ColorMap::viridis); }

// Example with 11 points at level 0.37: segments is 10, x is 3.7, i is 3 and f is 0.7, so the
// result lies 70% of the way from point 3 to point 4. With the two-point grey map, i is always 0
// and f equals the clamped level.
MapColor color_map_rgb(ColorMap map, double level) {
  const std::span<const MapColor> points = row_of(map).points;
  // Positive infinity takes the first colour too.
  const double c = !std::isfinite(level) || level <= 0 ? 0.0 : std::min(level, 1.0);
  const std::size_t segments = points.size() - 1;
  const double x = c * static_cast<double>(segments);
  // At level 1, x equals segments; the min keeps i at segments - 1 with f = 1, so i + 1 stays in
  // range and the last point comes out exactly.
  const std::size_t i = std::min(segments - 1, static_cast<std::size_t>(std::floor(x)));
  const double f = x - static_cast<double>(i);
  const MapColor& a = points[i];
  const MapColor& b = points[i + 1];
  return {a.r + f * (b.r - a.r), a.g + f * (b.g - a.g), a.b + f * (b.b - a.b)};
}

ColorTable color_map_table(ColorMap map) {
  ColorTable table;
  table.fill(255);
  // Rounds to the nearest byte and clamps, so a channel slightly outside 0…1 cannot wrap.
  const auto byte = [](double v) { return static_cast<std::uint8_t>(std::clamp(std::llround(v * 255), 0LL, 255LL)); };
  for (std::size_t i = 0; i < 256; ++i) {
    // Dividing by 255 rather than 256 makes entry 0 the level-0 colour and entry 255 exactly the
    // level-1 colour.
    const MapColor c = color_map_rgb(map, static_cast<double>(i) / 255);
    table[4 * i] = byte(c.r);
    table[4 * i + 1] = byte(c.g);
    table[4 * i + 2] = byte(c.b);
  }
  return table;
}

}  // namespace tonvel_ui::core
