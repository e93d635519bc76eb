#pragma once
// One offline render of a compiled unit, shared by render, play, test and
// benchmark: the project's assets, a progress line on a terminal, stopping
// on an interrupt, and the wall-clock time it took.

#include <expected>
#include <string>
#include <string_view>
#include <vector>

#include "tonvel_cli/args.hpp"
#include "tonvel_cli/compile_file.hpp"
#include "tonvel_cli/failure.hpp"
#include "tonvel_driver/render.hpp"

namespace tonvel_cli {

struct Rendered {
  // In the renderer's order: the mix, then the stems.
  std::vector<tonvel_driver::RenderedFile> files;
  // Wall-clock seconds of the render call.
  double seconds = 0.0;
};

// The unit must hold a program. `quiet` suppresses every progress text.
// Renderer failures are Io (an existing output gets a hint about --force);
// an interrupt is Interrupted and leaves no file.
[[nodiscard]] std::expected<Rendered, Failure> do_render(const Unit& unit, const tonvel_driver::RenderRequest& request,
                                                         bool quiet);

// Seconds of audio in a written file.
double duration_seconds(const tonvel_driver::RenderedFile& file);

}  // namespace tonvel_cli

namespace tonvel_cli {

// Compiles the file with --composition, prints its diagnostics as text on
// standard error, and gives the unit when it has no errors and holds a
// program; otherwise Failed, or Usage "{name}: the file has no composition
// to {verb}".
// --from and --to into the request's range; a value that is not a number
// is that option's Usage failure.
[[nodiscard]] std::expected<void, Failure> read_range(const Args& args, tonvel_driver::RenderRequest& request);

// Usage when the request's range holds nothing of the program: --from at or
// past its end, or --to not after the range's start (--from, or 0). The
// message names the option and the piece's length. A --to past the end is
// allowed: the render then runs on into silence and the tail.
[[nodiscard]] std::expected<void, Failure> check_range(const tonvel_driver::RenderRequest& request,
                                                       const tonvel_ir::music::Program& program);

[[nodiscard]] std::expected<Unit, Failure> compile_composition(const Args& args, const std::string& path,
                                                               std::string_view verb);

}  // namespace tonvel_cli
