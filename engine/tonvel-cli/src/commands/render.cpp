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

// The format named by the output's extension; anything unknown is WAV.
std::string format_of(const std::string& output) {
  std::string ext = std::filesystem::path(output).extension().string();
  if (!ext.empty()) ext.erase(0, 1);
  for (char& c : ext) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  if (ext == "aif" || ext == "aiff") return "aiff";
  if (ext == "flac") return "flac";
  return "wav";
}

// Fills the options that take numbers or flags, in the order they are read.
std::expected<void, Failure> fill_request(const Args& args, RenderRequest& request) {
  auto rate = args.number("rate");
  if (!rate) return std::unexpected(Usage{std::move(rate.error())});
  if (*rate) request.sample_rate = tonvel_base::saturating_cast<std::uint32_t>(**rate);
  request.normalize = args.value("normalize").value_or("none");
  request.float_samples = args.has("float");
  if (auto range = read_range(args, request); !range) return range;
  request.tail = !args.has("no-tail");
  request.dither = !args.has("no-dither");
  auto target = args.number("target");
  if (!target) return std::unexpected(Usage{std::move(target.error())});
  request.target = *target;
  request.stems = args.has("stems");
  request.overwrite = args.has("force");
  return {};
}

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
  auto unit = compile_composition(args, *path, "render");
  if (!unit) return std::unexpected(std::move(unit.error()));

  RenderRequest request;
  request.path = *output;
  request.format = args.value("format").value_or(format_of(*output));
  const std::optional<std::string> bits = args.value("bits");
  request.bit_depth = args.has("float") ? 32 : 24;
  if (bits) {
    const std::optional<std::uint64_t> depth = read_unsigned(*bits);
    if (!depth || *depth > std::numeric_limits<std::uint32_t>::max()) return std::unexpected(Usage{fmt::format("--bits {}: expected 16, 24, 32 or 64", *bits)});
    request.bit_depth = static_cast<std::uint32_t>(*depth);
  }
  request.sample_rate = unit->compiled.program()->master.sample_rate;
  if (auto filled = fill_request(args, request); !filled) return std::unexpected(std::move(filled.error()));

  const bool json = args.has("json");
  auto rendered = do_render(*unit, request, json);
  if (!rendered) return std::unexpected(std::move(rendered.error()));
  const double factor = rendered->files.empty() || !(rendered->seconds > 0.0)
                            ? 0.0
                            : duration_seconds(rendered->files.front()) / rendered->seconds;
  return write_stdout(json ? json_report(*rendered, factor) : text_report(*rendered, factor));
}

}  // namespace tonvel_cli
