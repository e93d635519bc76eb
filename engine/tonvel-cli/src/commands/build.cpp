#include "tonvel_cli/commands/build.hpp"

#include <fmt/format.h>

#include <nlohmann/json.hpp>

#include "artefact_text.hpp"
#include "input.hpp"
#include "tonvel_cli/compile_file.hpp"
#include "tonvel_cli/output.hpp"
#include "tonvel_cli/report.hpp"
#include "tonvel_driver/timeline/timeline_json.hpp"
#include "tonvel_interop/score/build.hpp"
#include "tonvel_interop/score/score_json.hpp"
#include "tonvel_ir/graph/graph_json.hpp"
#include "tonvel_ir/music/program_json.hpp"

namespace tonvel_cli {
namespace {

using tonvel_ir::music::Program;
using tonvel_base::JsonLayout;
using tonvel_base::JsonWriter;

// An artefact of the compiled program as pretty JSON text, or the failure
// that stopped it.
using Artefact = std::expected<std::string, Failure>;

[[nodiscard]] Artefact program_artefact(Unit& unit) {
  return artefact_text([&] { return tonvel_ir::music::program_json(*unit.compiled.program(), JsonLayout::Pretty); });
}

[[nodiscard]] Artefact graph_artefact(Unit& unit) {
  tonvel_driver::Compiled& compiled = unit.compiled;
  auto built = tonvel_driver::ensure_graph(compiled, compiled.program()->master.sample_rate);
  if (!built) return std::unexpected(Internal{std::move(built.error())});
  return artefact_text([&] { return tonvel_ir::graph::graph_json(*compiled.output.graph, JsonLayout::Pretty); });
}

[[nodiscard]] Artefact score_artefact(Unit& unit) {
  const tonvel_interop::score::Score score = tonvel_interop::score::build_score(*unit.compiled.program());
  return artefact_text([&] {
    std::string text;
    JsonWriter w(text, JsonLayout::Pretty);
    tonvel_interop::score::serialize(score, w);
    return text;
  });
}

// Each note's source span names its file by the compiled source's name.
[[nodiscard]] Artefact timeline_artefact(Unit& unit) {
  return artefact_text([&] {
    return tonvel_driver::timeline::timeline_json(*unit.compiled.program(),
                                                  tonvel_driver::timeline::source_list_names(unit.compiled.sources),
                                                  JsonLayout::Pretty);
  });
}

struct EmitKind {
  std::string_view name;
  Artefact (*make)(Unit&);
};

// The artefacts that need a program ("ast" is written from the compile's
// syntax tree and works for any module).
constexpr EmitKind kEmitKinds[] = {
    {"ir", program_artefact},
    {"graph", graph_artefact},
    {"timeline", timeline_artefact},
    {"score", score_artefact},
};

}  // namespace

Outcome cmd_build(const Args& args) {
  auto path = one_input(args, "build");
  if (!path) return std::unexpected(std::move(path.error()));
  auto unit = compile_file(*path, args.value("composition"));
  if (!unit) return std::unexpected(std::move(unit.error()));
  auto errors = report(*unit, false, nlohmann::json());
  if (!errors) return std::unexpected(std::move(errors.error()));
  if (*errors != 0) return std::unexpected(Failed{});

  const std::string emit = args.value("emit").value_or("ir");
  if (emit == "ast") return output_text(args, unit->compiled.ast_json());
  // A module without a composition is reported before the emit value is
  // looked at.
  if (unit->compiled.program() == nullptr) {
    return std::unexpected(Usage{fmt::format("{}: the file has no composition to build", unit->name)});
  }
  for (const EmitKind& kind : kEmitKinds) {
    if (kind.name != emit) continue;
    Artefact text = kind.make(*unit);
    if (!text) return std::unexpected(std::move(text.error()));
    return output_text(args, *text);
  }
  return std::unexpected(Usage{fmt::format("--emit {}: expected ast, ir, graph, timeline or score", emit)});
}

}  // namespace tonvel_cli
