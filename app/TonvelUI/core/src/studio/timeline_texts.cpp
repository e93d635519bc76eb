/*
 * Produces the display and accessibility strings for the track headers and the timeline. Also
 * builds the track context menu, filtered from a fixed four-row table so the reset and discard
 * rows appear only when there is something to reset or discard.
 */
#include "tonvel_ui/core/studio/timeline_texts.hpp"

#include <array>

#include "tonvel_design/core/format.hpp"

namespace tonvel_ui::core {

namespace format = tonvel_design::core::format;

namespace {
constexpr double kGainFloor = -60;
constexpr std::array<TrackMenuRow, 4> kTrackMenu{{
    {TrackMenuItem::showInCode, "Show in Code"},
    {TrackMenuItem::colour, "Colour"},
    {TrackMenuItem::resetMixer, "Reset Mixer Settings to Code"},
    {TrackMenuItem::discardNoteEdits, "Discard Note Edits of This Track"},
}};
}  // namespace

std::string track_subtitle(const tonvel_bridge::TimelineTrack& track) {
  // Falls back to the track's kind when no instrument is set.
  return track.instrument.empty() ? track.kind : track.instrument;
}

std::string track_gain_text(double gain_db) { return format::db(gain_db, kGainFloor, 1); }

std::string track_accessible_name(const tonvel_bridge::TimelineTrack& track) { return "Track " + track.name; }
std::string mute_help(const tonvel_bridge::TimelineTrack& track) { return "Mute " + track.name; }
std::string solo_help(const tonvel_bridge::TimelineTrack& track) { return "Solo " + track.name; }
// Names extend the help text, e.g. "Mute Bass in the timeline".
std::string mute_name(const tonvel_bridge::TimelineTrack& track) { return mute_help(track) + " in the timeline"; }
std::string solo_name(const tonvel_bridge::TimelineTrack& track) { return solo_help(track) + " in the timeline"; }

std::vector<TrackMenuRow> track_menu(bool has_mixer_override, std::int64_t note_edits) {
  std::vector<TrackMenuRow> rows;
  // The table's order is kept; rows are only removed.
  for (const TrackMenuRow& row : kTrackMenu) {
    if (row.item == TrackMenuItem::resetMixer && !has_mixer_override) continue;
    // An edit count of zero or below hides the discard row.
    if (row.item == TrackMenuItem::discardNoteEdits && note_edits < 1) continue;
    rows.push_back(row);
  }
  return rows;
}

// Palette indices start at 0 and titles at 1, so index 0 gives "Colour 1".
std::string colour_item_title(std::int64_t palette_index) { return "Colour " + std::to_string(palette_index + 1); }

std::string ruler_accessible_value(double position) { return "playhead at " + format::time(position); }

std::string lanes_accessible_value(std::size_t tracks, double duration) {
  return std::to_string(tracks) + " tracks, " + format::time(duration);
}

}  // namespace tonvel_ui::core
