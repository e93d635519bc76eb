#pragma once
// The instrument lab's scratch folder, where each refresh renders its test
// note: "tonvel-instrument-lab-" and a fresh UUID inside the system's
// temporary folder, made private to the user (0700) and never adopted when
// something already exists under that name.

#include <expected>
#include <filesystem>
#include <functional>
#include <string>
#include <string_view>

#include "tonvel_bridge/render_export.hpp"

namespace tonvel_ui::core {

inline constexpr std::string_view kScratchFolderPrefix = "tonvel-instrument-lab-";
// The rendered test note inside the folder.
inline constexpr std::string_view kScratchNoteFile = "note.wav";

// Makes the folder under `temp_root` with the text of `new_uuid()`,
// drawing a new UUID while the name is taken (a few times at most). The
// error is the system's description of the last failure.
std::expected<std::filesystem::path, std::string> create_scratch_folder(const std::filesystem::path& temp_root,
                                                                        const std::function<std::string()>& new_uuid);

// How each refresh renders its test note into the folder: kScratchNoteFile
// as 32-bit float WAV without dither, replacing the last note.
tonvel_bridge::RenderOptions test_note_render_options(const std::filesystem::path& folder);

}  // namespace tonvel_ui::core
