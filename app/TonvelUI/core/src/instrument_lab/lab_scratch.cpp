#include "tonvel_ui/core/instrument_lab/lab_scratch.hpp"

#include <sys/stat.h>

#include <cerrno>
#include <system_error>

namespace tonvel_ui::core {

namespace {

// A fresh UUID is taken in practice; the bound only stops a broken source
// of names from spinning.
constexpr int kScratchNameTries = 8;

}  // namespace

std::expected<std::filesystem::path, std::string> create_scratch_folder(const std::filesystem::path& temp_root,
                                                                        const std::function<std::string()>& new_uuid) {
  int error = EEXIST;
  for (int attempt = 0; attempt < kScratchNameTries && error == EEXIST; ++attempt) {
    const std::filesystem::path folder = temp_root / (std::string(kScratchFolderPrefix) + new_uuid());
    // mkdir never follows a link at the final name and fails on anything
    // already there, so the folder is always our own.
    if (::mkdir(folder.c_str(), 0700) == 0) return folder;
    error = errno;
  }
  return std::unexpected(std::generic_category().message(error));
}

tonvel_bridge::RenderOptions test_note_render_options(const std::filesystem::path& folder) {
  tonvel_bridge::RenderOptions options((folder / kScratchNoteFile).string());
  options.bit_depth = 32;
  options.floating_point = true;
  options.dither = false;
  options.overwrite = true;
  return options;
}

}  // namespace tonvel_ui::core
