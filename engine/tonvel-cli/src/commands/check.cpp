/*
 * Compiles one input file, writes its diagnostics through report, and fails with Failed when any
 * of them is an error. On success it prints a one-line confirmation, or with --json leaves all
 * output to report, passing it a summary object to include. The interrupt check sits between
 * compiling and reporting, so an interrupted run prints nothing.
 */
#include "tonvel_cli/commands/check.hpp"

#include <fmt/format.h>

#include <nlohmann/json.hpp>

#include "input.hpp"
#include "text.hpp"
#include "tonvel_cli/compile_file.hpp"
#include "tonvel_cli/flags.hpp"
#include "tonvel_cli/output.hpp"
#include "tonvel_cli/report.hpp"

namespace tonvel_cli {
namespace {

// The composition's counts and settings for the JSON report; bus and track counts are vector
// sizes, the rest comes from stats, master and the program itself.
nlohmann::json summary(const tonvel_ir::music::Program& program) {
  return nlohmann::json{
      {"buses", program.buses.size()},
      {"duration_sec", program.stats.duration_sec},
      {"max_polyphony", program.stats.max_polyphony},
      {"notes", program.stats.notes},
      {"sample_rate", program.master.sample_rate},
      {"seed", program.seed},
      {"title", program.title},
      {"tracks", program.tracks.size()},
  };
}

std::string ok_line(const Unit& unit) {
  // A module can compile cleanly with no composition; it still passes the check and gets its own
  // wording.
  if (unit.compiled.program() == nullptr) return fmt::format("{}: ok — module without a composition\n", unit.name);
  const tonvel_ir::music::Program& program = *unit.compiled.program();
  return fmt::format("{}: ok — \"{}\", {}, {}, {:.3f} s\n", unit.name, program.title,
                     counted(program.tracks.size(), "track"), counted(program.stats.notes, "note"),
                     program.stats.duration_sec);
}

}  // namespace

Outcome cmd_check(const Args& args) {
  auto path = one_input(args, "check");
  if (!path) return std::unexpected(std::move(path.error()));
  auto unit = compile_file(*path, args.value("composition"));
  if (!unit) return std::unexpected(std::move(unit.error()));
  // A compile cannot be stopped midway; an interrupt during it ends the
  // command before anything is reported, as render stops before rendering.
  if (INTERRUPTED.load(std::memory_order_acquire)) return std::unexpected(Interrupted{});

  nlohmann::json extra;
  // The summary is added only when there is a program and no diagnostic is an error, so a failing
  // check never carries one.
  if (unit->compiled.program() != nullptr && !tonvel_ir::diag::has_errors(unit->compiled.diagnostics())) {
    extra["summary"] = summary(*unit->compiled.program());
  }
  const bool json = args.has("json");
  auto errors = report(*unit, json, extra);
  if (!errors) return std::unexpected(std::move(errors.error()));
  if (*errors != 0) return std::unexpected(Failed{});
  // With --json, report has already written everything, so nothing more goes to standard output.
  if (json) return {};
  return write_stdout_shown(ok_line(*unit));
}

}  // namespace tonvel_cli
