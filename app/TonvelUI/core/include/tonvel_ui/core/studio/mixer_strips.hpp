#pragma once
// What the mixer shows of a compiled timeline: one strip per track and bus
// and the master strip, each with the values its controls read, and the
// texts of a strip (effect rows and their tooltips, the peak hold, the
// output line). Names, effect kinds and presets are data: the views show
// them as plain text.

#include <cstddef>
#include <optional>
#include <string>
#include <vector>

#include "tonvel_bridge/engine_records.hpp"
#include "tonvel_bridge/timeline.hpp"
#include "tonvel_design/core/color.hpp"
#include "tonvel_design/core/meter_level.hpp"
#include "tonvel_design/core/tokens.hpp"

namespace tonvel_ui::core {

namespace mixer_text {
inline constexpr std::string_view kEmptyTitle = "No mixer yet";
inline constexpr std::string_view kEmptyMessage = "Compile the composition to get its tracks, buses and master.";
inline constexpr std::string_view kEmptySymbol = "slider.vertical.3";
inline constexpr std::string_view kMasterName = "Master";
inline constexpr std::string_view kBusSubtitle = "Bus";
inline constexpr std::string_view kMuteText = "M";
inline constexpr std::string_view kMuteHelp = "Mute";
inline constexpr std::string_view kSoloText = "S";
inline constexpr std::string_view kSoloHelp = "Solo";
inline constexpr std::string_view kPeakHoldHelp = "Peak hold";
inline constexpr std::string_view kResetTitle = "Reset to code";
inline constexpr std::string_view kResetHelp =
    "Remove the studio's changes: the code's gain, pan, mute and solo apply again";
}  // namespace mixer_text

// The fader's range, dB.
inline constexpr double kStripGainLow = -60;
inline constexpr double kStripGainHigh = 12;
// Effects that get a row of their own; the rest are counted.
inline constexpr std::size_t kShownEffects = 2;

// A track's or bus's strip address; none for an id outside 0 … 2^32 − 1,
// which gets no strip.
std::optional<tonvel_bridge::StripID> strip_id(tonvel_bridge::StripKind kind, std::int64_t id);

// One strip as its controls show it. An absent pan, mute or solo means the
// strip has no such control.
struct StripValues {
  tonvel_bridge::StripID strip;
  std::string name;
  std::string subtitle;
  tonvel_design::core::DynamicColor color;
  double gain_db = 0;
  std::optional<double> pan;
  std::optional<bool> mute;
  std::optional<bool> solo;
  std::vector<tonvel_bridge::TimelineEffect> effects;
  std::string output;

  bool operator==(const StripValues& other) const;
};

// The strips of a timeline, left to right: its tracks, its buses, then the
// master. `color_index` is the studio's palette index of each track.
template <typename ColorIndex>
std::vector<StripValues> mixer_strips(const tonvel_bridge::Timeline& timeline, ColorIndex color_index);

StripValues track_strip(const tonvel_bridge::TimelineTrack& track, tonvel_bridge::StripID id, std::int64_t color_index);
StripValues bus_strip(const tonvel_bridge::TimelineBus& bus, tonvel_bridge::StripID id);
StripValues master_strip(const tonvel_bridge::TimelineMaster& master);

// "No limiter", or "Limiter -1.0 dB".
std::string master_subtitle(std::optional<double> peak_limit_db);
// "→ Drums", or a single space for no output.
std::string output_text(const std::string& output);

// What assistive technologies call a strip's controls, each whole on its
// own: "keys gain", "keys pan", "Mute keys in the mixer", "Solo keys in the
// mixer" (a track's header has its own mute and solo, "… in the
// timeline"), "Reset keys to code" (the button shows "Reset to code").
struct StripControlNames {
  std::string gain;
  std::string pan;
  std::string mute;
  std::string solo;
  std::string reset;
};
StripControlNames strip_control_names(const std::string& strip);

// "reverb", or "reverb hall" when a preset is named.
std::string effect_row_text(const tonvel_bridge::TimelineEffect& effect);
// One "name = value" line per parameter in name order, then "mix 50 %"
// after a line break ("mix – %" for a mix that is not a number).
std::string effect_help(const tonvel_bridge::TimelineEffect& effect);
// "+1 more" under the shown rows; none while every effect has a row.
std::optional<std::string> hidden_effects_text(std::size_t effect_count);

// The peak hold line: the louder hold of the two channels in dB (floor
// -90), in the danger colour at or above full scale. No meter entry reads
// as silence.
struct PeakHold {
  std::string text;
  tonvel_design::core::ColorToken color = tonvel_design::core::ColorToken::textTertiary;

  bool operator==(const PeakHold&) const = default;
};
PeakHold peak_hold(const tonvel_design::core::MeterLevel* level);

template <typename ColorIndex>
std::vector<StripValues> mixer_strips(const tonvel_bridge::Timeline& timeline, ColorIndex color_index) {
  std::vector<StripValues> strips;
  strips.reserve(timeline.tracks.size() + timeline.buses.size() + 1);
  for (const auto& track : timeline.tracks) {
    if (auto id = strip_id(tonvel_bridge::StripKind::track, track.id))
      strips.push_back(track_strip(track, *id, color_index(track)));
  }
  for (const auto& bus : timeline.buses) {
    if (auto id = strip_id(tonvel_bridge::StripKind::bus, bus.id)) strips.push_back(bus_strip(bus, *id));
  }
  strips.push_back(master_strip(timeline.master));
  return strips;
}

}  // namespace tonvel_ui::core
