// The JSON exports of a compiler session: the syntax tree, the program, its
// mixing graph, its engraved score and its timeline.

#include <new>

#include <fmt/format.h>

#include "compiler/session.hpp"
#include "tonvel_base/json_writer.hpp"
#include "tonvel_driver/compile.hpp"
#include "tonvel_driver/timeline/timeline_json.hpp"
#include "tonvel_ffi/util/guard.hpp"
#include "tonvel_interop/score/build.hpp"
#include "tonvel_interop/score/score_json.hpp"
#include "tonvel_ir/graph/graph_json.hpp"
#include "tonvel_ir/music/program_json.hpp"

namespace {

// {"error": message}: the JSON exports' failures carry no "ok".
std::string error_only(std::string_view message) {
  std::string out;
  tonvel_base::JsonWriter w(out, tonvel_base::JsonLayout::Compact);
  w.begin_object();
  w.key("error");
  w.string(message);
  w.end_object();
  return out;
}

// A writer that fails answers the text null rather than a fault document.
template <typename Writer>
std::string written_or_null(Writer&& writer) {
  // Out of memory is rethrown so the outer guard reports it. Any other std::exception from the
  // writer turns the answer into the text null. Exceptions not derived from std::exception pass
  // through to the guard.
  try {
    return writer();
  } catch (const std::bad_alloc&) {
    throw;
  } catch (const std::exception&) {
    return "null";
  }
}

// "ast" is answered even with no program: it comes from the session's modules and is "null" before
// a successful compile. Every other kind needs a program, and kinds match exactly.
std::string export_of(const TonvelCompiler& session, std::string_view kind) {
  if (kind == "ast") return session.ast_json();
  if (!session.program) return error_only("there is no compiled program");
  const tonvel_ir::music::Program& program = *session.program;
  if (kind == "program") {
    return written_or_null([&] { return tonvel_ir::music::program_json(program); });
  }
  if (kind == "graph") {
    // The graph is rebuilt on each call at the program's own master sample rate. A build failure
    // gives an error document, whereas a writer failure gives null.
    std::expected<tonvel_ir::graph::DspGraph, std::string> graph =
        tonvel_driver::build_graph(program, program.master.sample_rate);
    if (!graph) return error_only(graph.error());
    return written_or_null([&] { return tonvel_ir::graph::graph_json(*graph); });
  }
  if (kind == "score") {
    return written_or_null([&] {
      std::string out;
      out.reserve(128);
      tonvel_base::JsonWriter w(out, tonvel_base::JsonLayout::Compact);
      tonvel_interop::score::serialize(tonvel_interop::score::build_score(program), w);
      return out;
    });
  }
  if (kind == "timeline") {
    // This path is not wrapped in written_or_null, so a fault here reaches guard_json and becomes
    // its error document.
    return tonvel_driver::timeline::timeline_json(program, tonvel_driver::timeline::source_list_names(session.sources));
  }
  return error_only(fmt::format("unknown export '{}'", kind));
}

}  // namespace

extern "C" {

// A null session or refused kind text answers "null pointer" without entering the guard.
char* tonvel_compiler_export_json(TonvelCompiler* session, const char* kind) noexcept {
  std::optional<std::string_view> kind_text = tonvel_ffi::util::text_in(kind);
  if (session == nullptr || !kind_text) return tonvel_ffi::util::give(tonvel_ffi::util::error_json("null pointer"));
  return tonvel_ffi::util::guard_json([&] { return export_of(*session, *kind_text); });
}

}  // extern "C"
