#pragma once
// The words of the studio timeline: track header texts, the header's
// context menu, and what the ruler and the lanes say to assistive
// technology. Data (track names, instruments) is plain text wherever it is
// shown.

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "tonvel_bridge/timeline.hpp"

namespace tonvel_ui::core {

namespace timeline_text {
inline constexpr std::string_view kEmptyTitle = "Nothing on the timeline yet";
inline constexpr std::string_view kEmptyMessage = "Compile the composition: its tracks and notes appear here.";
inline constexpr std::string_view kEmptySymbol = "slider.horizontal.3";
inline constexpr std::string_view kRulerHelp =
    "Click or drag to move the playhead. Shift-drag to set the cycle range.";
inline constexpr std::string_view kRulerName = "Ruler";
inline constexpr std::string_view kLanesName = "Track lanes";
}  // namespace timeline_text

// The instrument, or the kind when the track names none.
std::string track_subtitle(const tonvel_bridge::TimelineTrack& track);
// "-3.5 dB", "-∞ dB" at or below -60 dB.
std::string track_gain_text(double gain_db);
// "Track Bass".
std::string track_accessible_name(const tonvel_bridge::TimelineTrack& track);
// "Mute Bass", "Solo Bass".
std::string mute_help(const tonvel_bridge::TimelineTrack& track);
std::string solo_help(const tonvel_bridge::TimelineTrack& track);
// What assistive technologies call the header's chips: "Mute Bass in the
// timeline", "Solo Bass in the timeline" (the strip's are "… in the
// mixer").
std::string mute_name(const tonvel_bridge::TimelineTrack& track);
std::string solo_name(const tonvel_bridge::TimelineTrack& track);

// The header's context menu, top to bottom. The two resets are offered only
// while there is something to reset.
enum class TrackMenuItem { showInCode, colour, resetMixer, discardNoteEdits };
struct TrackMenuRow {
  TrackMenuItem item;
  std::string_view title;
};
std::vector<TrackMenuRow> track_menu(bool has_mixer_override, std::int64_t note_edits);
// "Colour 3" for palette index 2: the submenu's items count from 1.
std::string colour_item_title(std::int64_t palette_index);

// "playhead at 0:01.500".
std::string ruler_accessible_value(double position);
// "3 tracks, 0:12.000".
std::string lanes_accessible_value(std::size_t tracks, double duration);

}  // namespace tonvel_ui::core
