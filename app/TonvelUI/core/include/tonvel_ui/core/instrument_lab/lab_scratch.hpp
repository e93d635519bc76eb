#pragma once
// The instrument lab's scratch folder, where each refresh renders its test
// note: a models::ScratchFolder named "tonvel-instrument-lab-" and a fresh
// UUID, and how the note is written into it.

#include <filesystem>
#include <string_view>

#include "tonvel_bridge/render_export.hpp"

namespace tonvel_ui::core {

inline constexpr std::string_view kScratchFolderPrefix = "tonvel-instrument-lab-";
// The rendered test note inside the folder.
inline constexpr std::string_view kScratchNoteFile = "note.wav";

// How each refresh renders its test note into the folder: kScratchNoteFile
// as 32-bit float WAV without dither, replacing the last note.
tonvel_bridge::RenderOptions test_note_render_options(const std::filesystem::path& folder);

}  // namespace tonvel_ui::core
