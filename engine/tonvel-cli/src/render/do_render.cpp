/*
 * do_render runs the driver's renderer over a compiled unit with its project's assets. It shows a
 * percentage on standard error only when that is a terminal and quiet is off, and it polls the
 * interrupt flag to cancel. compile_composition compiles a file and reports its diagnostics,
 * refusing a unit with errors or without a program. read_range copies --from and --to into the
 * request, and check_range then compares them with the program's length.
 */
#include "tonvel_cli/render/do_render.hpp"

#include <fmt/format.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdint>
#include <memory>

#include <nlohmann/json.hpp>

#include "tonvel_base/number_text.hpp"
#include "tonvel_base/saturate.hpp"
#include "tonvel_base/saturate.hpp"
#include "tonvel_cli/flags.hpp"
#include "tonvel_cli/output.hpp"
#include "tonvel_cli/report.hpp"
#include "tonvel_driver/project_assets.hpp"

namespace tonvel_cli {

using tonvel_driver::RenderedFile;
using tonvel_driver::RenderRequest;

std::expected<Rendered, Failure> do_render(const Unit& unit, const RenderRequest& request, bool quiet) {
  // Each render starts with a fresh, empty asset cache.
  tonvel_driver::ProjectAssets assets(unit.root, std::make_shared<tonvel_driver::AssetCache>());
  const auto start = std::chrono::steady_clock::now();
  const bool show = !quiet && isatty(STDERR_FILENO) == 1;
  // -1 matches no percent, so the first callback, even at 0 %, always prints.
  std::int64_t last = -1;

  auto progress = [&](double fraction) {
    if (!show) return;
    const auto percent = tonvel_base::saturating_cast<std::int64_t>(fraction * 100.0);
    // Many callbacks within the same whole percent print only once.
    if (percent == last) return;
    last = percent;
    // The leading \r returns to the line start, so each update overwrites the last.
    write_stderr(fmt::format("\rrendering {:3} %", percent));
  };
  auto cancelled = [] { return INTERRUPTED.load(std::memory_order_acquire); };

  auto outcome = tonvel_driver::render(*unit.compiled.program(), assets, request, progress, cancelled);
  if (!outcome) {
    // Ends the progress line, so the error message starts on a line of its own.
    if (show) write_stderr("\n");
    return std::unexpected(Io{with_force_hint(std::move(outcome.error()))});
  }
  // The 17 spaces cover "rendering 100 %" (15 characters) before the cursor returns.
  if (show) write_stderr("\r                 \r");
  // Cancellation is checked after the progress line is cleared, so the interrupted message is not
  // printed over it.
  if (outcome->cancelled) return std::unexpected(Interrupted{});
  const std::chrono::duration<double> took = std::chrono::steady_clock::now() - start;
  return Rendered{std::move(outcome->files), took.count()};
}

double duration_seconds(const RenderedFile& file) {
  // For example, 96000 frames at 48000 Hz give 2.0 s; a sample rate of 0 divides by 1 instead.
  return static_cast<double>(file.frames) / static_cast<double>(std::max<std::uint32_t>(file.sample_rate, 1));
}

}  // namespace tonvel_cli

namespace tonvel_cli {

std::expected<Unit, Failure> compile_composition(const Args& args, const std::string& path, std::string_view verb) {
  auto unit = compile_file(path, args.value("composition"));
  if (!unit) return std::unexpected(std::move(unit.error()));
  // Text mode with no extra members, so diagnostics go to standard error.
  auto errors = report(*unit, false, nlohmann::json());
  if (!errors) return std::unexpected(std::move(errors.error()));
  // The diagnostics have already been shown, so Failed adds only exit code 1.
  if (*errors != 0) return std::unexpected(Failed{});
  // An error-free unit can still lack a program; that is a usage problem for this verb.
  if (unit->compiled.program() == nullptr) {
    return std::unexpected(Usage{fmt::format("{}: the file has no composition to {}", unit->name, verb)});
  }
  return unit;
}

std::expected<void, Failure> read_range(const Args& args, RenderRequest& request) {
  auto from = args.number("from");
  // A malformed --from value becomes a Usage failure before --to is read.
  if (!from) return std::unexpected(Usage{std::move(from.error())});
  request.start_sec = *from;
  auto to = args.number("to");
  if (!to) return std::unexpected(Usage{std::move(to.error())});
  request.end_sec = *to;
  return {};
}

std::expected<void, Failure> check_range(const RenderRequest& request, const tonvel_ir::music::Program& program) {
  using tonvel_base::message_number_text;
  const double length = program.end_sec;
  // The renderer starts a negative --from at 0.
  const double start = std::fmax(request.start_sec.value_or(0.0), 0.0);
  // In a 10 s piece, --from 12 is rejected, while --from -3 starts at 0 and passes.
  if (request.start_sec && !(start < length)) {
    return std::unexpected(Usage{fmt::format("--from {} s is not before the end of the piece, which is {:.3f} s long",
                                             message_number_text(*request.start_sec), length)});
  }
  // --to is compared with the clamped start, so --from -3 --to 0 fails because 0 is not after 0.
  if (request.end_sec && !(*request.end_sec > start)) {
    if (request.start_sec) {
      return std::unexpected(Usage{fmt::format("--to {} s is not after --from {} s (the piece is {:.3f} s long)",
                                               message_number_text(*request.end_sec),
                                               message_number_text(*request.start_sec), length)});
    }
    return std::unexpected(Usage{fmt::format("--to {} s is not after the start of the piece, which is {:.3f} s long",
                                             message_number_text(*request.end_sec), length)});
  }
  return {};
}

}  // namespace tonvel_cli
