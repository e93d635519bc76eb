/*
 * Turns compile statistics and diagnostics into the parts of a pipeline page. It gives four timed
 * phase rows with their bars, a wall-clock total with the time spent outside the phases, and a
 * status badge chosen by revision. It also gives counter rows and diagnostics grouped by code.
 */
#include "tonvel_ui/core/pipeline_page.hpp"

#include <cmath>
#include <map>

#include "tonvel_design/core/format.hpp"
#include "tonvel_ui/core/design_names.hpp"

namespace tonvel_ui::core {
namespace {

// The bars' rounded ends, and the sliver a phase that took no time keeps.
constexpr double kBarRadius = 3;
constexpr double kMinBarWidth = 2;

}  // namespace

std::array<Phase, 4> phases(const tonvel_bridge::CompileStats& s) {
  return {{
      {"Lexer", s.lex_us, "UTF-8 source to tokens with spans"},
      {"Parser", s.parse_us, "tokens to AST, with error recovery"},
      {"Semantics", s.sema_us, "symbols, types and units, musical validation, evaluation to Musical IR"},
      {"Graph", s.graph_us, "Musical IR to DSP IR: strips, sends, buses, latency compensation"},
  }};
}

double phase_sum(const tonvel_bridge::CompileStats& s) { return s.lex_us + s.parse_us + s.sema_us + s.graph_us; }

// A sum of one microsecond or less scales as 1, so a bar never divides by zero.
double bar_scale(double sum) { return sum > 1 ? sum : 1; }

// Clamped at zero when the phases add up to more than the wall-clock total.
double outside_time(const tonvel_bridge::CompileStats& s) {
  const double outside = s.total_us - phase_sum(s);
  return outside >= 0 ? outside : 0;
}

// The track is drawn first so the accent fill lies on top of it. The fill is us / scale × width,
// at least kMinBarWidth and not capped at width. For example, 50 µs of 200 in a width of 120 fills
// 30.
td::DisplayList phase_bar(double us, double scale, double width, double height, td::Appearance ap) {
  const double fill = std::fmax(us / scale * width, kMinBarWidth);
  return {
      td::FillOp{{{0, 0, width, height}, td::ShapeKind::rounded, kBarRadius}, td::color(td::ColorToken::well, ap)},
      td::FillOp{{{0, 0, fill, height}, td::ShapeKind::rounded, kBarRadius}, td::color(td::ColorToken::accent, ap)},
  };
}

std::string total_text(const tonvel_bridge::CompileStats& s) {
  return td::format::micros(s.total_us) + " wall clock, of which " + td::format::micros(outside_time(s)) +
         " outside the four phases (overrides, JSON, cache lookup)";
}

// A negative compiled revision means nothing has been compiled yet. A success is current only when
// the revisions are equal. A failure is reported whatever the revisions are.
PipelineBadge pipeline_badge(std::int64_t compiled_revision, std::int64_t revision, bool last_compile_succeeded) {
  if (compiled_revision < 0) return {"Not compiled", td::ColorToken::textTertiary};
  if (last_compile_succeeded) {
    if (compiled_revision == revision) return {"Succeeded", td::ColorToken::ok};
    return {"Succeeded (source edited since)", td::ColorToken::warning};
  }
  return {"Failed \u2014 the previous program is kept", td::ColorToken::danger};
}

std::array<std::pair<std::string_view, std::string>, 7> pipeline_counters(const tonvel_bridge::CompileStats& s) {
  return {{
      {"Note events", std::to_string(s.events)},
      {"Tracks", std::to_string(s.tracks)},
      {"Maximum polyphony", std::to_string(s.max_polyphony) + " voices"},
      {"DSP nodes", std::to_string(s.nodes)},
      {"Estimated memory", "\u2248 " + td::format::bytes(s.estimated_memory_bytes)},
      {"Duration", td::format::time(s.duration_sec)},
      {"Result cache", s.cache_hit ? "hit" : "miss"},
  }};
}

// One group per code, ordered by code string. `first` points into `diagnostics`, which must
// outlive the groups.
std::vector<CodeGroup> code_groups(const std::vector<tonvel_bridge::TonvelDiagnostic>& diagnostics) {
  std::map<std::string, CodeGroup, std::less<>> by_code;
  for (const auto& d : diagnostics) {
    CodeGroup& g = by_code[d.code];
    // The post-increment makes only the first diagnostic with a given code set the group's code
    // and `first`.
    if (g.count++ == 0) {
      g.code = d.code;
      g.first = &d;
    }
  }
  std::vector<CodeGroup> out;
  out.reserve(by_code.size());
  for (auto& [code, g] : by_code) out.push_back(std::move(g));
  return out;
}

std::size_t count_of(const std::vector<tonvel_bridge::TonvelDiagnostic>& diagnostics,
                     tonvel_bridge::DiagnosticSeverity severity) {
  std::size_t n = 0;
  // The comparison adds 1 for each match and 0 otherwise.
  for (const auto& d : diagnostics) n += d.severity == severity;
  return n;
}

}  // namespace tonvel_ui::core
