/*
 * Builds what the mixer shows for each strip. Tracks, buses and the master each become a
 * StripValues whose absent fields mark controls that strip lacks, and the helpers write control
 * names for accessibility, effect rows and tooltips, the count of hidden effects, and the
 * peak-hold readout with its colour.
 */
#include "tonvel_ui/core/studio/mixer_strips.hpp"

#include <cmath>
#include <cstdint>
#include <limits>

#include "tonvel_base/number_text.hpp"
#include "tonvel_base/saturate.hpp"
#include "tonvel_design/core/format.hpp"
#include "tonvel_ui/core/design_names.hpp"
#include "tonvel_ui/core/studio/timeline_texts.hpp"

namespace tonvel_ui::core {

namespace format = tonvel_design::core::format;
using tonvel_bridge::StripID;
using tonvel_bridge::StripKind;

namespace {
// The master's limiter ceiling is written down to -120 dB.
constexpr double kLimiterFloor = -120;
// The peak hold is written down to -90 dB.
constexpr double kPeakHoldFloor = -90;
// The significant digits of a parameter value ("%g").
constexpr int kParamDigits = 6;
}  // namespace

bool StripValues::operator==(const StripValues& o) const {
  // A colour is compared through its light and dark values; a change to any field makes the strips
  // differ.
  return strip == o.strip && name == o.name && subtitle == o.subtitle && color.light == o.color.light &&
         color.dark == o.color.dark && gain_db == o.gain_db && pan == o.pan && mute == o.mute && solo == o.solo &&
         effects == o.effects && output == o.output;
}

std::optional<StripID> strip_id(StripKind kind, std::int64_t id) {
  // Ids outside 0 to the largest uint32 get no strip, so a bad id from the document is never
  // narrowed into a wrong one.
  if (id < 0 || id > std::int64_t{std::numeric_limits<std::uint32_t>::max()}) return std::nullopt;
  return StripID{kind, static_cast<std::uint32_t>(id)};
}

StripValues track_strip(const tonvel_bridge::TimelineTrack& track, StripID id, std::int64_t color_index) {
  return StripValues{id,          track.name, track_subtitle(track), td::track_color(color_index),
                     track.gain_db, track.pan,  track.mute,            track.solo,
                     track.effects, track.output};
}

StripValues bus_strip(const tonvel_bridge::TimelineBus& bus, StripID id) {
  // A bus has no solo, so that field stays empty.
  return StripValues{id,          bus.name, std::string(mixer_text::kBusSubtitle),
                     td::dynamic_color(td::ColorToken::textSecondary),
                     bus.gain_db, bus.pan,  bus.mute,
                     std::nullopt, bus.effects, bus.output};
}

StripValues master_strip(const tonvel_bridge::TimelineMaster& master) {
  // The master has no pan, mute or solo and routes to no output, so it gets an empty output
  // string.
  return StripValues{StripID::master(), std::string(mixer_text::kMasterName), master_subtitle(master.peak_limit_db),
                     td::dynamic_color(td::ColorToken::accent),
                     master.gain_db, std::nullopt, std::nullopt, std::nullopt, master.effects, std::string()};
}

std::string master_subtitle(std::optional<double> peak_limit_db) {
  if (!peak_limit_db) return "No limiter";
  return "Limiter " + format::db(*peak_limit_db, kLimiterFloor, 1);
}

// An empty output gives a single space rather than an empty string.
std::string output_text(const std::string& output) { return output.empty() ? std::string(" ") : "→ " + output; }

StripControlNames strip_control_names(const std::string& strip) {
  return {strip + " gain", strip + " pan", std::string(mixer_text::kMuteHelp) + " " + strip + " in the mixer",
          std::string(mixer_text::kSoloHelp) + " " + strip + " in the mixer", "Reset " + strip + " to code"};
}

std::string effect_row_text(const tonvel_bridge::TimelineEffect& effect) {
  // For example, kind "reverb" with preset "hall" reads "reverb hall".
  return effect.preset ? effect.kind + " " + *effect.preset : effect.kind;
}

std::string effect_help(const tonvel_bridge::TimelineEffect& effect) {
  // The parameters are held in name order already.
  std::string help;
  // Writes one "name = value" line per parameter with six significant digits, then a last line for
  // the mix: a mix of 0.255 reads "mix 25 %", and a NaN or infinite mix reads "mix – %".
  for (const auto& [name, value] : effect.params) {
    if (!help.empty()) help += '\n';
    help += name + " = " + tonvel_base::general_number_text(value, kParamDigits);
  }
  help += "\nmix ";
  // A whole percentage, truncated toward zero as the product stands.
  help += std::isfinite(effect.mix)
              ? std::to_string(tonvel_base::saturating_cast<std::int64_t>(std::trunc(effect.mix * 100)))
              : std::string("–");
  help += " %";
  return help;
}

std::optional<std::string> hidden_effects_text(std::size_t effect_count) {
  // Only the effects beyond kShownEffects are counted, so two more than that gives "+2 more".
  if (effect_count <= kShownEffects) return std::nullopt;
  return "+" + std::to_string(effect_count - kShownEffects) + " more";
}

PeakHold peak_hold(const td::MeterLevel* level) {
  // Takes the louder of the two channel holds, or 0 without a level; a hold at or above linear 1.0
  // takes the danger colour.
  const double hold = level ? std::fmax(level->holdLeft, level->holdRight) : 0;
  return PeakHold{format::db(format::linear_to_db(hold), kPeakHoldFloor, 1),
                  hold >= 1.0 ? td::ColorToken::danger : td::ColorToken::textTertiary};
}

}  // namespace tonvel_ui::core
