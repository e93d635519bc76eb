/*
 * Builds render options that write the scratch test note into the given folder as 32-bit
 * floating-point audio, undithered, replacing any earlier file.
 */
#include "tonvel_ui/core/instrument_lab/lab_scratch.hpp"

namespace tonvel_ui::core {

tonvel_bridge::RenderOptions test_note_render_options(const std::filesystem::path& folder) {
  tonvel_bridge::RenderOptions options((folder / kScratchNoteFile).string());
  options.bit_depth = 32;
  options.floating_point = true;
  options.dither = false;
  options.overwrite = true;
  return options;
}

}  // namespace tonvel_ui::core
