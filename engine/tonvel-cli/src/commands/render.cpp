/*
 * Renders a composition to an audio file and reports on it. cmd_render first reads and checks
 * every option into a RenderRequest: the format comes from --format or the output's extension, and
 * the bit depth, rate, normalisation, range and flags are filled in. Only then does it compile the
 * input. It takes the sample rate from the composition when --rate is absent and checks the range
 * against the program. Then it renders and reports each file and the speed, either as text or as
 * JSON when --json is given.
 */
#include "tonvel_cli/commands/render.hpp"

#include <fmt/format.h>

#include <cctype>
#include <cstdint>
#include <limits>
#include <filesystem>

#include <nlohmann/json.hpp>

#include "input.hpp"
#include "json_text.hpp"
#include "text.hpp"
#include "tonvel_base/saturate.hpp"
#include "tonvel_cli/output.hpp"
#include "tonvel_cli/render/do_render.hpp"

namespace tonvel_cli {
namespace {

using tonvel_driver::RenderRequest;

// The format named by the output's extension: none is WAV; an extension no
// format has is refused rather than written as WAV under a misleading name.
[[nodiscard]] std::expected<std::string, Failure> format_of(const std::string& output) {
  // Examples: "mix.FLAC" gives "flac", "mix" gives "wav", and "mix.mp3" is refused.
  std::string ext = lossy_utf8(std::filesystem::path(output).extension().string());
  if (!ext.empty()) ext.erase(0, 1);
  for (char& c : ext) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  if (ext.empty() || ext == "wav") return "wav";
  if (ext == "aif" || ext == "aiff") return "aiff";
  if (ext == "flac") return "flac";
  return std::unexpected(
      Usage{fmt::format("cannot render to '.{}': use .wav, .aiff or .flac, or name the format with --format", ext)});
}

// Fills the options that take numbers or flags, in the order they are read,
// and refuses a normalisation the renderer does not know and a target
// without a normalisation, so that nothing is compiled or rendered for a
// request that would fail at its end.
[[nodiscard]] std::expected<void, Failure> fill_request(const Args& args, RenderRequest& request) {
  // An unreadable number becomes a Usage error, and an absent one leaves the request's value
  // unchanged.
  auto rate = args.number("rate");
  if (!rate) return std::unexpected(Usage{std::move(rate.error())});
  if (*rate) request.sample_rate = tonvel_base::saturating_cast<std::uint32_t>(**rate);
  // Without --normalize the mode is "none"; normalize_target checks the mode now rather than at
  // the end of rendering.
  request.normalize = args.value("normalize").value_or("none");
  if (auto mode = tonvel_driver::normalize_target(request); !mode) {
    return std::unexpected(Usage{std::move(mode.error())});
  }
  request.float_samples = args.has("float");
  if (auto range = read_range(args, request); !range) return range;
  // Tail and dither are on unless turned off by a flag.
  request.tail = !args.has("no-tail");
  request.dither = !args.has("no-dither");
  auto target = args.number("target");
  if (!target) return std::unexpected(Usage{std::move(target.error())});
  request.target = *target;
  if (request.target && request.normalize == "none") {
    return std::unexpected(Usage{"--target needs --normalize peak or --normalize lufs"});
  }
  request.stems = args.has("stems");
  request.overwrite = args.has("force");
  return {};
}

// One line per file with its measurements, then a line with the render time and speed.
std::string text_report(const Rendered& rendered, double factor) {
  std::string text;
  for (const auto& file : rendered.files) {
    text += fmt::format("{}: {:.3f} s, {} Hz, {} ch, peak {:.2f} dBFS, true peak {:.2f} dBTP, {:.1f} LUFS\n",
                        file.path.string(), duration_seconds(file), file.sample_rate, file.channels, file.peak_db,
                        file.true_peak_db, file.lufs);
  }
  text += fmt::format("rendered in {:.2f} s ({:.0f}x real time)\n", rendered.seconds, factor);
  return text;
}

std::string json_report(const Rendered& rendered, double factor) {
  nlohmann::json files = nlohmann::json::array();
  for (const auto& file : rendered.files) {
    files.push_back({{"path", file.path.string()},
                     {"frames", file.frames},
                     {"sample_rate", file.sample_rate},
                     {"channels", file.channels},
                     {"peak_db", file.peak_db},
                     {"true_peak_db", file.true_peak_db},
                     {"lufs", file.lufs}});
  }
  return json_text({{"ok", true}, {"files", files}, {"seconds", rendered.seconds}, {"realtime_factor", factor}});
}

}  // namespace

Outcome cmd_render(const Args& args) {
  const std::optional<std::string> output = args.value("output");
  if (!output) return std::unexpected(Usage{"tonvel render: --output <path> is required"});
  auto path = one_input(args, "render");
  if (!path) return std::unexpected(std::move(path.error()));

  // Every option is read and checked before the file is compiled.
  RenderRequest request;
  request.path = *output;
  // A given --format is taken as it is, and the output's extension is not examined.
  if (std::optional<std::string> format = args.value("format")) {
    request.format = std::move(*format);
  } else {
    auto derived = format_of(*output);
    if (!derived) return std::unexpected(std::move(derived.error()));
    request.format = std::move(*derived);
  }
  const std::optional<std::string> bits = args.value("bits");
  // The default depth is 32 with --float and 24 otherwise, and --bits overrides both.
  request.bit_depth = args.has("float") ? 32 : 24;
  if (bits) {
    const std::optional<std::uint64_t> depth = read_unsigned(*bits);
    // Values that do not fit in 32 bits are refused here, before the cast narrows them.
    if (!depth || *depth > std::numeric_limits<std::uint32_t>::max()) return std::unexpected(Usage{fmt::format("--bits {}: expected 16, 24, 32 or 64", *bits)});
    request.bit_depth = static_cast<std::uint32_t>(*depth);
  }
  if (auto filled = fill_request(args, request); !filled) return std::unexpected(std::move(filled.error()));

  auto unit = compile_composition(args, *path, "render");
  if (!unit) return std::unexpected(std::move(unit.error()));
  const tonvel_ir::music::Program& program = *unit->compiled.program();
  // Only when --rate is absent does the composition's rate replace the one fill_request may have
  // left.
  if (!args.value("rate")) request.sample_rate = program.master.sample_rate;
  if (auto range = check_range(request, program); !range) return range;

  const bool json = args.has("json");
  auto rendered = do_render(*unit, request, json);
  if (!rendered) return std::unexpected(std::move(rendered.error()));
  // The factor is audio length over render time: 60 s rendered in 0.5 s gives 120. With no files,
  // or a time that is zero, negative or NaN (!(x > 0.0) catches NaN), the factor is 0.
  const double factor = rendered->files.empty() || !(rendered->seconds > 0.0)
                            ? 0.0
                            : duration_seconds(rendered->files.front()) / rendered->seconds;
  // The JSON report goes through write_stdout and the text report through write_stdout_shown.
  return json ? write_stdout(json_report(*rendered, factor)) : write_stdout_shown(text_report(*rendered, factor));
}

}  // namespace tonvel_cli
