/*
 * Turns a compile into the compile export's JSON answer. read_export_options reads the caller's
 * option text. compile_result starts the clock and runs the driver. compile_answer then applies
 * any sample-rate change and overrides to the program, builds its graph, and on success moves the
 * program, sources and modules into the session. The answer holds the conflicts, the compile's
 * diagnostics followed by the export's own, the ok flag, the stats, and the timeline, which is
 * null on failure.
 */
#include "compiler/compile_result.hpp"

#include <chrono>

#include "tonvel_base/json_read.hpp"
#include "tonvel_driver/diagnostic_json.hpp"
#include "tonvel_driver/timeline/timeline_json.hpp"
#include "tonvel_ir/overrides/overrides_json.hpp"

namespace tonvel_ffi::compiler {

namespace {

using Clock = std::chrono::steady_clock;
using tonvel_base::JsonKind;
using tonvel_base::JsonValue;
using tonvel_base::JsonWriter;

double microseconds_since(Clock::time_point start) {
  // The elapsed time as fractional microseconds on the steady clock.
  return std::chrono::duration<double, std::micro>(Clock::now() - start).count();
}

// The statistics of the answer; all zero for a failed compile except the
// compile's own times and cache flag.
struct Stats {
  bool cache_hit = false;
  double duration_sec = 0.0;
  std::uint64_t estimated_memory_bytes = 0;
  std::uint64_t events = 0;
  double graph_us = 0.0;
  double lex_us = 0.0;
  std::uint32_t max_polyphony = 0;
  std::uint64_t nodes = 0;
  double parse_us = 0.0;
  double sema_us = 0.0;
  double total_us = 0.0;
  std::uint32_t tracks = 0;
};

// Writes the stats with their keys in alphabetical order.
void write_stats(JsonWriter& w, const Stats& s) {
  w.begin_object();
  w.key("cache_hit");
  w.boolean(s.cache_hit);
  w.key("duration_sec");
  w.number(s.duration_sec);
  w.key("estimated_memory_bytes");
  w.unsigned_integer(s.estimated_memory_bytes);
  w.key("events");
  w.unsigned_integer(s.events);
  w.key("graph_us");
  w.number(s.graph_us);
  w.key("lex_us");
  w.number(s.lex_us);
  w.key("max_polyphony");
  w.unsigned_integer(s.max_polyphony);
  w.key("nodes");
  w.unsigned_integer(s.nodes);
  w.key("parse_us");
  w.number(s.parse_us);
  w.key("sema_us");
  w.number(s.sema_us);
  w.key("total_us");
  w.number(s.total_us);
  w.key("tracks");
  w.unsigned_integer(s.tracks);
  w.end_object();
}

// A diagnostic of the compile export itself: it belongs to no source
// position, so it is placed at the start of the main module.
tonvel_ir::diag::Diagnostic export_diagnostic(tonvel_ir::diag::Severity severity, std::string code,
                                              std::string message) {
  return tonvel_ir::diag::Diagnostic::make(severity, std::move(code), tonvel_ir::diag::Span{}, std::move(message));
}

}  // namespace

// Absent or unparsable text, or a root that is not an object, leaves every option at its default.
// Each recognised key first clears its option, so a later duplicate replaces an earlier one, and
// an invalid value leaves the option empty.
ExportOptions read_export_options(std::optional<std::string_view> text) {
  ExportOptions options;
  if (!text) return options;
  auto parsed = tonvel_base::JsonDocument::parse(*text);
  if (!parsed || parsed->root().kind() != JsonKind::Object) return options;
  // The parsed document is kept in options, together with the overrides value read from it.
  options.document = std::make_unique<tonvel_base::JsonDocument>(std::move(*parsed));
  for (JsonValue member : options.document->root().children()) {
    if (member.key() == "composition") {
      options.composition.reset();
      if (member.kind() == JsonKind::String) options.composition = std::string(member.text());
    } else if (member.key() == "sample_rate") {
      options.sample_rate.reset();
      // The unsigned field is read before the kind check but used only when the member is unsigned
      // and within kMinSampleRate..kMaxSampleRate.
      const std::uint64_t rate = member.node().unsigned_integer;
      if (member.kind() == JsonKind::Unsigned && rate >= kMinSampleRate && rate <= kMaxSampleRate) {
        options.sample_rate = static_cast<std::uint32_t>(rate);
      }
    } else if (member.key() == "overrides") {
      options.overrides = member;
    }
  }
  return options;
}

std::string compile_result(TonvelCompiler& session, std::string_view name, std::string_view source,
                           std::optional<std::string_view> options_text) {
  const Clock::time_point start = Clock::now();
  const ExportOptions options = read_export_options(options_text);
  // Modules are looked up from the main module's base folder, the session's overlays and the
  // session's root.
  tonvel_driver::ModuleSource modules(tonvel_driver::ModuleSource::base_folder(name), session.overlays, session.root);
  tonvel_driver::Compiled compiled = tonvel_driver::compile(session.session, name, source, modules, options.composition);
  return compile_answer(session, name, std::move(compiled), options, start);
}

std::string compile_answer(TonvelCompiler& session, std::string_view name, tonvel_driver::Compiled compiled,
                           const ExportOptions& options, Clock::time_point start) {
  // The export's own diagnostics are measured against the main module alone.
  const tonvel_driver::SourceList main_only{{std::string(name), std::string()}};
  std::vector<tonvel_ir::diag::Diagnostic> extra;
  std::vector<tonvel_ir::overrides::OverrideConflict> conflicts;
  Stats stats;
  const tonvel_compiler::CompileOutput& output = compiled.output;
  stats.cache_hit = output.cache_hit;
  stats.lex_us = output.lex_us;
  stats.parse_us = output.parse_us;
  stats.sema_us = output.sema_us;

  bool ok = false;
  // The export's own steps run only for a program without error diagnostics.
  if (compiled.program() != nullptr && !tonvel_ir::diag::has_errors(compiled.diagnostics())) {
    std::optional<tonvel_ir::overrides::Overrides> overrides;
    if (options.overrides) {
      auto read = tonvel_ir::overrides::read_overrides(*options.overrides);
      if (read) {
        overrides = std::move(*read);
      } else {
        // Unreadable overrides give warning X0002, and the compile continues without them.
        extra.push_back(export_diagnostic(tonvel_ir::diag::Severity::Warning, "X0002",
                                          tonvel_ir::overrides::unreadable_overrides_message(read.error())));
      }
    }
    // The driver's program is shared with its cache: a change is made to a
    // copy, and only when there is one to make.
    const bool new_rate = options.sample_rate && *options.sample_rate != compiled.program()->master.sample_rate;
    if (new_rate || overrides) {
      tonvel_driver::edit_program(compiled, [&](tonvel_ir::music::Program& program) {
        if (options.sample_rate) program.master.sample_rate = *options.sample_rate;
        if (overrides) conflicts = overrides->apply(program);
      });
    }
    const tonvel_ir::music::Program& program = *compiled.program();
    // The graph is built at the program's final sample rate, after any change above.
    auto graph = tonvel_driver::ensure_graph(compiled, program.master.sample_rate);
    if (graph) {
      stats.graph_us = output.graph_us;
      stats.nodes = output.nodes;
      stats.events = output.events;
      stats.tracks = output.tracks;
      stats.max_polyphony = output.max_polyphony;
      stats.duration_sec = program.stats.duration_sec;
      stats.estimated_memory_bytes = output.estimated_memory_bytes;
      // The session changes only here. A failed compile leaves the previous program, sources and
      // modules in place.
      session.program = output.program;
      session.sources = std::move(compiled.sources);
      session.modules = output.modules;
      ok = true;
    } else {
      // A graph failure becomes error G5000 and keeps ok false.
      extra.push_back(export_diagnostic(tonvel_ir::diag::Severity::Error, "G5000", std::move(graph.error())));
    }
  }

  std::string out;
  // On success, the buffer is reserved for the timeline's size hint.
  if (ok) out.reserve(tonvel_driver::timeline::timeline_size_hint(*session.program));
  JsonWriter w(out, tonvel_base::JsonLayout::Compact);
  w.begin_object();
  w.key("conflicts");
  tonvel_ir::overrides::write_conflicts(w, conflicts);
  w.key("diagnostics");
  w.begin_array();
  // On success the session holds the compile's sources now.
  const tonvel_driver::SourceList& sources = ok ? session.sources : compiled.sources;
  for (const tonvel_ir::diag::Diagnostic& d : compiled.diagnostics()) tonvel_driver::diagnostic_json(w, d, sources);
  // The export's own diagnostics have an empty span and are rendered against main_only.
  for (const tonvel_ir::diag::Diagnostic& d : extra) tonvel_driver::diagnostic_json(w, d, main_only);
  w.end_array();
  w.key("ok");
  w.boolean(ok);
  w.key("stats");
  // The total is taken just before the stats are written, so it excludes writing the timeline.
  stats.total_us = microseconds_since(start);
  write_stats(w, stats);
  w.key("timeline");
  if (ok) {
    tonvel_driver::timeline::timeline_json(w, *session.program,
                                           tonvel_driver::timeline::source_list_names(session.sources));
  } else {
    // A failed compile answers with a null timeline.
    w.null();
  }
  w.end_object();
  return out;
}

}  // namespace tonvel_ffi::compiler
