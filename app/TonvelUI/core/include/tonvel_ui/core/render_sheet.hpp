#pragma once
// The render sheet's rules without Qt: its eight settings and their
// pickers, the rules that run when the user changes the format or the
// normalisation, the render options built from them, and the texts of the
// target readout and of the result.

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "tonvel_bridge/render_export.hpp"

namespace tonvel_ui::core {

struct RenderSettings {
  std::string format = "wav";  // "wav", "aiff", "flac"
  std::int64_t depth = 24;     // 16, 24, 32
  bool floating_point = false;
  std::int64_t rate = 0;  // 0: the composition's own
  bool tail = true;
  bool dither = true;
  std::string normalize = "none";  // "none", "peak", "lufs"
  bool stems = false;
  bool operator==(const RenderSettings&) const = default;
};

// The values each setting of the sheet may hold (as stored).
inline constexpr std::array<std::string_view, 3> kRenderFormats{"wav", "aiff", "flac"};
inline constexpr std::array<std::int64_t, 3> kRenderDepths{16, 24, 32};
// 0 stands for the composition's own rate.
inline constexpr std::array<std::int64_t, 7> kRenderRates{0, 44100, 48000, 88200, 96000, 176400, 192000};
inline constexpr std::array<std::string_view, 3> kRenderNormalizations{"none", "peak", "lufs"};

// One entry of a picker: its text and the value it stands for.
struct RenderChoice {
  std::string label;
  std::string value;
  bool operator==(const RenderChoice&) const = default;
};

// The value of the float entry of the bit-depth picker.
inline constexpr std::string_view kFloatDepth = "float";

std::vector<RenderChoice> render_format_choices();
// "16-bit", "24-bit", and for WAV and AIFF "32-bit integer" and "32-bit float".
std::vector<RenderChoice> render_depth_choices(std::string_view format);
// The entry shown: the float entry while floating point, else the depth's;
// none when that entry is not offered.
std::optional<std::size_t> render_depth_index(const RenderSettings& settings);
// Choosing an entry: the float entry keeps the depth; a number clears float.
void choose_render_depth(RenderSettings& settings, std::string_view value);
// "Project (48000 Hz)" (the master's rate, or 48000 without a timeline),
// then the fixed rates.
std::vector<RenderChoice> render_rate_choices(std::optional<std::int64_t> project_rate);
std::vector<RenderChoice> render_normalize_choices();

// The rules of a change the user made (never at first display).
void format_chosen(RenderSettings& settings, std::string_view format);
// The target a newly chosen normalisation starts at; also the start value
// of a sheet opened with that stored mode.
double render_target_for(std::string_view normalize);

struct TargetSlider {
  std::string label;  // "Peak target" / "Loudness target"
  double minimum = 0;
  double maximum = 0;
  double step = 0.5;
};
// None while normalisation is off.
std::optional<TargetSlider> render_target_slider(std::string_view normalize);
// "-1.0 dB" for peak, "-16.0 LUFS" for loudness.
std::string render_target_readout(std::string_view normalize, double target);

tonvel_bridge::RenderOptions render_options(const RenderSettings& settings, double target, const std::string& path);

// "Rendered 3 file(s)", or "Cancelled".
std::string render_result_title(const tonvel_bridge::RenderResult& result);
// The mix's line: duration · rate · peak · true peak · loudness · speed.
// None without files.
std::optional<std::string> render_result_line(const tonvel_bridge::RenderResult& result);

}  // namespace tonvel_ui::core
