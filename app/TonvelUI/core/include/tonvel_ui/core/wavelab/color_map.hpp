#pragma once
// The colour maps of the spectrogram and the waterfall: a normalised level
// (0 at the display floor, 1 at full scale) to an sRGB colour, blended
// linearly between evenly spaced control points, and the same map sampled
// at 256 levels as the table an image is painted through.

#include <array>
#include <cstdint>
#include <optional>
#include <string_view>

namespace tonvel_ui::core {

// In the order every picker lists them.
enum class ColorMap { viridis, magma, cividis, gray };

inline constexpr std::array<ColorMap, 4> kColorMaps{ColorMap::viridis, ColorMap::magma, ColorMap::cividis,
                                                    ColorMap::gray};

struct MapColor {
  double r = 0;
  double g = 0;
  double b = 0;

  bool operator==(const MapColor&) const = default;
};

// The stored name: "viridis", "magma", "cividis", "gray".
std::string_view color_map_raw(ColorMap map);
// The name pickers show: "Viridis", "Magma", "Cividis (colour-blind safe)",
// "Grey".
std::string_view color_map_title(ColorMap map);
// Exactly a stored name (case matters), else none.
std::optional<ColorMap> color_map_from_raw(std::string_view raw);
// A stored name that names no map reads as viridis.
ColorMap color_map_or_viridis(std::string_view raw);

// The colour of a level; a level that is not finite or not above 0 takes
// the first colour, one from 1 up the last.
MapColor color_map_rgb(ColorMap map, double level);

// 256 entries of red, green, blue and 255, entry i the colour of i/255.
using ColorTable = std::array<std::uint8_t, 1024>;
ColorTable color_map_table(ColorMap map);

}  // namespace tonvel_ui::core
