/*
 * Keeps the fixed colour tables and the lookups over them: every named token and every track
 * palette slot holds a DynamicColor pair, which resolve() turns into one Rgba for an Appearance.
 * color_tokens and track_palette return function-local constexpr arrays by reference, so every
 * caller shares one table that lasts for the whole program. dynamic_color and color read token
 * rows by position, while track_color first folds any signed index onto the palette.
 */
#include "tonvel_design/core/tokens.hpp"

namespace tonvel_design::core {

const std::array<ColorTokenRow, 18>& color_tokens() {
  static constexpr std::array<ColorTokenRow, 18> rows{{
      {ColorToken::accent, "accent", {hex(0x5B47E0), hex(0x9D8EFF)}},
      {ColorToken::wave, "wave", {hex(0x0E86B8), hex(0x6BDBFF)}},
      {ColorToken::bloom, "bloom", {hex(0xC2379A), hex(0xFA80DB)}},
      {ColorToken::canvas, "canvas", {hex(0xF3F3F7), hex(0x131318)}},
      {ColorToken::panel, "panel", {hex(0xFFFFFF), hex(0x1B1B22)}},
      {ColorToken::well, "well", {hex(0xEDEDF2), hex(0x24242D)}},
      {ColorToken::hairline, "hairline", {hex(0x000000, 0.12), hex(0xFFFFFF, 0.10)}},
      {ColorToken::gridMajor, "gridMajor", {hex(0x000000, 0.16), hex(0xFFFFFF, 0.16)}},
      {ColorToken::gridMinor, "gridMinor", {hex(0x000000, 0.06), hex(0xFFFFFF, 0.06)}},
      {ColorToken::text, "text", {hex(0x16161C), hex(0xECECF2)}},
      {ColorToken::textSecondary, "textSecondary", {hex(0x55555F), hex(0xA4A4B2)}},
      {ColorToken::textTertiary, "textTertiary", {hex(0x6E6E7A), hex(0x8A8A98)}},
      {ColorToken::ok, "ok", {hex(0x1E8E4E), hex(0x4ADE80)}},
      {ColorToken::warning, "warning", {hex(0xA86400), hex(0xFBBF24)}},
      {ColorToken::danger, "danger", {hex(0xC92A2A), hex(0xFF6B6B)}},
      {ColorToken::meterLow, "meterLow", {hex(0x1E9E5A), hex(0x3DDC84)}},
      {ColorToken::meterMid, "meterMid", {hex(0xC08A00), hex(0xF5C542)}},
      {ColorToken::meterHigh, "meterHigh", {hex(0xD23B3B), hex(0xFF5A5A)}},
  }};
  return rows;
}

DynamicColor dynamic_color(ColorToken token) {
  // Indexes by the enum's numeric value rather than searching the token field, so row i must hold
  // the token whose value is i, and the value must stay below 18.
  return color_tokens()[static_cast<std::size_t>(token)].color;
}

Rgba color(ColorToken token, Appearance appearance) {
  return dynamic_color(token).resolve(appearance);
}

const std::array<DynamicColor, kTrackPaletteSize>& track_palette() {
  static constexpr std::array<DynamicColor, kTrackPaletteSize> palette{{
      {hex(0x5B47E0), hex(0x9D8EFF)},
      {hex(0x0E86B8), hex(0x6BDBFF)},
      {hex(0xC2379A), hex(0xFA80DB)},
      {hex(0x1E8E4E), hex(0x4ADE80)},
      {hex(0xB45309), hex(0xFDBA74)},
      {hex(0x0F766E), hex(0x5EEAD4)},
      {hex(0xBE123C), hex(0xFDA4AF)},
      {hex(0x4D7C0F), hex(0xBEF264)},
      {hex(0x1D4ED8), hex(0x93C5FD)},
      {hex(0x86198F), hex(0xE879F9)},
      {hex(0x854D0E), hex(0xFDE047)},
      {hex(0x475569), hex(0xCBD5E1)},
  }};
  return palette;
}

std::size_t track_palette_index(std::int64_t index) {
  // Truncating remainder first, so the smallest integer never overflows.
  constexpr auto n = static_cast<std::int64_t>(kTrackPaletteSize);
  // Example with n = 12: index -1 gives -1 % 12 = -1, plus 12 is 11, and 11 % 12 = 11; index 25
  // gives 1, then 13, then 1, so negative indices wrap from the end of the palette.
  return static_cast<std::size_t>((index % n + n) % n);
}

DynamicColor track_color(std::int64_t index) { return track_palette()[track_palette_index(index)]; }

}  // namespace tonvel_design::core
