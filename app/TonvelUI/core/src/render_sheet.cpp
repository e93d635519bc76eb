/*
 * Supplies the render sheet's option lists and turns its settings into bridge RenderOptions and
 * into result text. The depth choices depend on the format, and `format_chosen` lowers the depth
 * when FLAC is picked, so `render_depth_index` still finds an entry. The normalize mode ("none",
 * "peak", "lufs") selects the default target, the slider range and the readout spelling. A project
 * rate of 0 stands for the project's own rate all the way to the options.
 */
#include "tonvel_ui/core/render_sheet.hpp"

#include <algorithm>
#include <span>

#include <fmt/format.h>

#include "tonvel_base/number_text.hpp"
#include "tonvel_design/core/format.hpp"

namespace tonvel_ui::core {
namespace {

namespace format = tonvel_design::core::format;

// Passed as the floor argument of every format::db call in this file.
constexpr double kLevelFloor = -120.0;

}  // namespace

std::vector<RenderChoice> render_format_choices() {
  return {{"WAV", "wav"}, {"AIFF", "aiff"}, {"FLAC", "flac"}};
}

// FLAC offers only 16 and 24 bits. Every other format also lists 32-bit integer and 32-bit float.
std::vector<RenderChoice> render_depth_choices(std::string_view format) {
  std::vector<RenderChoice> choices{{"16-bit", "16"}, {"24-bit", "24"}};
  if (format != "flac") {
    choices.push_back({"32-bit integer", "32"});
    choices.push_back({"32-bit float", std::string(kFloatDepth)});
  }
  return choices;
}

// Returns nullopt when the settings match no choice of their format, for example FLAC with depth
// 32 if `format_chosen` was bypassed.
std::optional<std::size_t> render_depth_index(const RenderSettings& settings) {
  const std::string wanted = settings.floating_point ? std::string(kFloatDepth) : std::to_string(settings.depth);
  const std::vector<RenderChoice> choices = render_depth_choices(settings.format);
  for (std::size_t i = 0; i < choices.size(); ++i) {
    if (choices[i].value == wanted) return i;
  }
  return std::nullopt;
}

// A value that names no known depth leaves the settings untouched. Picking float keeps the stored
// integer depth, so switching back can restore it.
void choose_render_depth(RenderSettings& settings, std::string_view value) {
  if (value == kFloatDepth) {
    settings.floating_point = true;
    return;
  }
  for (const std::int64_t depth : kRenderDepths) {
    if (value == std::to_string(depth)) {
      settings.floating_point = false;
      settings.depth = depth;
    }
  }
}

std::vector<RenderChoice> render_rate_choices(std::optional<std::int64_t> project_rate) {
  // The label shows 48000 when the project's rate is unknown. Its value "0" makes `render_options`
  // leave the sample rate unset.
  std::vector<RenderChoice> choices{{fmt::format("Project ({} Hz)", project_rate.value_or(48000)), "0"}};
  // After the project's own (0), the fixed rates.
  for (const std::int64_t rate : std::span(kRenderRates).subspan(1)) {
    choices.push_back({fmt::format("{} Hz", rate), std::to_string(rate)});
  }
  return choices;
}

std::vector<RenderChoice> render_normalize_choices() {
  return {{"Off (exact render)", "none"}, {"Peak", "peak"}, {"Loudness", "lufs"}};
}

void format_chosen(RenderSettings& settings, std::string_view format) {
  settings.format = std::string(format);
  // The depth choices for FLAC offer neither float nor 32 bits, so both fall back to 24.
  if (format == "flac" && (settings.floating_point || settings.depth == 32)) {
    settings.floating_point = false;
    settings.depth = 24;
  }
}

// Gives the default target: −16 for loudness, otherwise −1 (peak, and also "none").
double render_target_for(std::string_view normalize) { return normalize == "lufs" ? -16.0 : -1.0; }

// Any mode other than "peak" or "none" gets the loudness slider.
std::optional<TargetSlider> render_target_slider(std::string_view normalize) {
  if (normalize == "peak") return TargetSlider{"Peak target", -12.0, 0.0, 0.5};
  if (normalize == "none") return std::nullopt;
  return TargetSlider{"Loudness target", -30.0, -9.0, 0.5};
}

std::string render_target_readout(std::string_view normalize, double target) {
  if (normalize == "peak") return format::db(target, kLevelFloor, 1);
  return tonvel_base::fixed_number_text(target, 1) + " LUFS";
}

tonvel_bridge::RenderOptions render_options(const RenderSettings& settings, double target, const std::string& path) {
  tonvel_bridge::RenderOptions options(path);
  options.format = settings.format;
  // Float output is always 32 bits, whatever integer depth is stored.
  options.bit_depth = settings.floating_point ? 32 : settings.depth;
  options.floating_point = settings.floating_point;
  if (settings.rate != 0) options.sample_rate = settings.rate;
  options.tail = settings.tail;
  options.dither = settings.dither;
  options.normalize = settings.normalize;
  // A target is sent only when normalizing.
  if (settings.normalize != "none") options.target = target;
  options.stems = settings.stems;
  // The save dialog asked about the mix; stems of the same names are
  // replaced with it.
  options.overwrite = true;
  return options;
}

std::string render_result_title(const tonvel_bridge::RenderResult& result) {
  if (result.cancelled) return "Cancelled";
  return fmt::format("Rendered {} file(s)", result.files.size());
}

// Describes only the first file, the mix. Its length is frames divided by the rate, with the rate
// clamped to at least 1: 96000 frames at 48000 Hz gives 2 s.
std::optional<std::string> render_result_line(const tonvel_bridge::RenderResult& result) {
  if (result.cancelled || result.files.empty()) return std::nullopt;
  const tonvel_bridge::RenderedFile& mix = result.files.front();
  const double seconds =
      static_cast<double>(mix.frames) / static_cast<double>(std::max<std::int64_t>(mix.sample_rate, 1));
  return fmt::format("{} · {} Hz · peak {} · true peak {} · {} LUFS · {}× real time", format::time(seconds),
                     mix.sample_rate, format::db(mix.peak_db, kLevelFloor, 1),
                     format::db(mix.true_peak_db, kLevelFloor, 1), tonvel_base::fixed_number_text(mix.lufs, 1),
                     tonvel_base::fixed_number_text(result.realtime_factor, 0));
}

}  // namespace tonvel_ui::core
