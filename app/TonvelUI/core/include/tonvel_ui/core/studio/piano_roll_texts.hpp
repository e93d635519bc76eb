#pragma once
// The piano roll's words: its empty state, header, buttons, hints and what
// it tells assistive technologies.

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "tonvel_ui/core/studio/snap_mode.hpp"

namespace tonvel_ui::core::piano_roll_text {

inline constexpr std::string_view kEmptyTitle = "No track to edit";
inline constexpr std::string_view kEmptyMessage = "Compile the composition and select a track.";
inline constexpr std::string_view kEmptySymbol = "pianokeys";
inline constexpr std::string_view kEditsSymbol = "pencil.circle.fill";
inline constexpr std::string_view kEditsHelp =
    "These notes differ from the code. The edits are stored in the project's studio.json, not in the source.";
inline constexpr std::string_view kDiscard = "Discard Edits";
inline constexpr std::string_view kQuantise = "Quantise";
inline constexpr std::string_view kDelete = "Delete";
inline constexpr std::string_view kHint = "Drag to move or resize · double-click to add · ⌫ to delete";
inline constexpr std::string_view kKeyboardName = "Keyboard";
inline constexpr std::string_view kKeyboardHelp = "Press a key to hear this track's instrument";
inline constexpr std::string_view kVelocityCaption = "Velocity";
inline constexpr std::string_view kVelocitiesName = "Velocities";

// "12 notes"
std::string note_count(std::size_t notes);
// "3 studio edit(s)"
std::string edit_count(std::int64_t edits);
// "Piano roll of lead"
std::string roll_name(std::string_view track);
// "12 notes, 2 selected"
std::string roll_value(std::size_t notes, std::size_t selected);
// The Quantise button's help, naming the snap grid in lower case.
std::string quantise_help(SnapMode snap);

}  // namespace tonvel_ui::core::piano_roll_text
