#pragma once
// Running one composition into a Program: the two-pass composition run, the
// track runs, the statement dispatcher and the statement handlers, and the
// small conversions of values into musical quantities they share.

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <utility>
#include <vector>

#include "eval/evaluator.hpp"
#include "exec/builder.hpp"
#include "exec/state.hpp"
#include "tonvel_ir/music/program.hpp"

namespace tonvel_semantics::exec {

namespace ast = tonvel_parser::ast;
using eval::Evaluator;
using eval::Result;
using eval::Status;

// Runs the composition's body and assembles its program. Nothing when the
// run was aborted or the tempo map could not be built; the reasons are in
// the evaluator's diagnostics.
std::optional<tonvel_ir::music::Program> run_composition(Builder& b,
                                                         const ast::CompositionItem& comp);

// ---- Statements ----
void exec_stmts(Builder& b, const ast::NodeList<ast::Stmt>& stmts, ExecContext ctx, Cursor& cur);
void exec_stmt(Builder& b, const ast::Stmt& s, ExecContext ctx, Cursor& cur);
// Runs a block in a new scope; the cursor keeps the position it reached but
// gets its swing, transposition, time scale and voice back.
void block(Builder& b, const ast::Block& body, ExecContext ctx, Cursor& cur);

// ---- Quantities ----
// A musical duration in whole notes (Duration, or an exact Number).
[[nodiscard]] Result<Rational> duration(Evaluator& a, const ast::Expr& e, std::string_view label);
// A velocity in [0, 1].
[[nodiscard]] Result<double> velocity(Evaluator& a, const ast::Expr& e);
// A non-negative number of seconds.
[[nodiscard]] Result<double> time(Evaluator& a, const ast::Expr& e, std::string_view label);
// Exact sum and product; an overflow aborts the run (Q6005 at `span`).
[[nodiscard]] Result<Rational> add(Evaluator& a, Rational x, Rational y, Span span);
[[nodiscard]] Result<Rational> mul(Evaluator& a, Rational x, Rational y, Span span);
// n/d, or 1/1 when that is not a rational.
Rational rat(int64_t n, int64_t d);
using tonvel_ir::music::Articulation;
// Every articulation of the program model, in its order; Tremolo is the
// enum's last value.
inline constexpr auto kArticulations = [] {
  std::array<Articulation, static_cast<size_t>(Articulation::Tremolo) + 1> out{};
  for (size_t i = 0; i < out.size(); ++i) out[i] = static_cast<Articulation>(i);
  return out;
}();
// The articulation of that name (the program model's names).
std::optional<Articulation> articulation_by_name(std::string_view name);
// All the names, for suggestions.
std::vector<std::string_view> articulation_names();

// The pitch order of the note sort: numbers ascending, NaN after every
// number, so the order stays a strict weak ordering whatever the pitches.
bool pitch_before(double x, double y);

// ---- Assets ----
// The first problem of an asset path, or nothing when the path is safe.
[[nodiscard]] std::optional<std::string_view> asset_path_problem(std::string_view path);

// ---- Routing ----
struct Routing {
  std::vector<tonvel_ir::music::Send> sends;
  std::optional<uint32_t> output;
};
Routing routing(Evaluator& a, const Strip& strip,
                const std::unordered_map<std::string, uint32_t>& buses, bool is_bus,
                uint32_t own_index);

}  // namespace tonvel_semantics::exec
