#pragma once
// What the pipeline page says about the last compile: its state, the time of
// each of the four compiler phases with proportional bars, the wall-clock
// total and the part outside the phases, the counters of the compiled
// program, and the diagnostics counted and grouped by code.

#include <array>
#include <cstdint>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "tonvel_bridge/compile_result.hpp"
#include "tonvel_design/core/display_list.hpp"

namespace tonvel_ui::core {

struct Phase {
  std::string_view name;
  double us = 0;
  std::string_view description;
};

// Lexer, Parser, Semantics and Graph, in pipeline order.
std::array<Phase, 4> phases(const tonvel_bridge::CompileStats& stats);
double phase_sum(const tonvel_bridge::CompileStats& stats);
// The time a full bar stands for: the phase sum, at least 1 µs.
double bar_scale(double phase_sum);
// The wall-clock time of the compile the phases do not cover; never negative.
double outside_time(const tonvel_bridge::CompileStats& stats);
// A phase's bar in a space `width` × `height`: its well-coloured track,
// then the accent fill of the phase's share (at least a 2 pt sliver).
tonvel_design::core::DisplayList phase_bar(double us, double scale, double width, double height,
                                           tonvel_design::core::Appearance ap);
// "1.5 ms wall clock, of which 500 µs outside the four phases (…)".
std::string total_text(const tonvel_bridge::CompileStats& stats);

// The state badge of the header.
struct PipelineBadge {
  std::string_view text;
  tonvel_design::core::ColorToken color;
};
PipelineBadge pipeline_badge(std::int64_t compiled_revision, std::int64_t revision, bool last_compile_succeeded);

// The seven counters as (caption, value).
std::array<std::pair<std::string_view, std::string>, 7> pipeline_counters(const tonvel_bridge::CompileStats& stats);

// The diagnostics of one code: how many, and the first in the model's order
// (the one a click reveals).
struct CodeGroup {
  std::string code;
  std::size_t count = 0;
  const tonvel_bridge::TonvelDiagnostic* first = nullptr;
};
// By code in ascending byte order.
std::vector<CodeGroup> code_groups(const std::vector<tonvel_bridge::TonvelDiagnostic>& diagnostics);

// Errors and warnings; infos and hints count in neither.
std::size_t count_of(const std::vector<tonvel_bridge::TonvelDiagnostic>& diagnostics,
                     tonvel_bridge::DiagnosticSeverity severity);

}  // namespace tonvel_ui::core
