#pragma once
// The evaluator of one composition: all the state evaluation needs, the
// evaluation of expressions into Values, names through nested scopes and
// lazily evaluated top-level constants, argument binding, user functions,
// the step and nesting limits, the seeded random stream and the time
// signature in force.
//
// Every operation that can fail reports one coded diagnostic and then gives
// `Stop`; callers only pass `Stop` on, never report a second message for it.

#include <cstdint>
#include <expected>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <variant>
#include <vector>

#include "tonvel_ir/diag/diagnostic.hpp"
#include "tonvel_ir/music/instrument.hpp"
#include "tonvel_ir/music/key.hpp"
#include "tonvel_ir/registry.hpp"
#include "tonvel_ir/time/rational.hpp"
#include "tonvel_parser/ast.hpp"
#include "exec/state.hpp"
#include "tonvel_semantics/globals.hpp"
#include "tonvel_semantics/limits.hpp"
#include "tonvel_semantics/modules.hpp"
#include "eval/split_mix.hpp"
#include "tonvel_semantics/value.hpp"

namespace tonvel_semantics::eval {

namespace ast = tonvel_parser::ast;
using tonvel_ir::diag::Diagnostic;
using tonvel_ir::diag::Span;
using tonvel_ir::time::Rational;
using value::Value;

// The unit failure: a diagnostic has already been reported.
struct Stop {};

template <typename T>
using Result = std::expected<T, Stop>;
using Status = std::expected<void, Stop>;

inline constexpr std::unexpected<Stop> kStop{Stop{}};

// Nesting of blocks, calls and expressions. It bounds the native recursion of
// the evaluator, which runs on the compiler's large-stack worker thread.
inline constexpr uint32_t kMaxNesting = 4096;

// The value of a name in a scope.
struct Var {
  Value value;
  bool constant = false;
};

using Scope = std::unordered_map<std::string, Var>;

// The evaluation state of a top-level constant.
struct InProgress {};
struct Ready {
  Value value;
};
struct Failed {};
using GlobalState = std::variant<InProgress, Ready, Failed>;

// The outcome of running the statements of a function body.
struct Normal {};
struct Return {
  Value value;
  Span span;  // the returned expression, or the return statement without one
};
using Flow = std::variant<Normal, Return>;

struct SignatureAt {
  Rational position;
  uint32_t numerator = 4;
  uint32_t denominator = 4;
  Span span;
};

// A positional argument of a built-in: its value and where it was written.
struct ArgValue {
  Value value;
  Span span;
};

class Analyzer {
 public:
  // Both the modules and the registry must outlive the analyzer.
  Analyzer(const modules::ModuleSet& modules, const tonvel_ir::registry::Registry& registry,
           Limits limits);

  // ---- Evaluation (expressions, names, calls) ----
  Result<Value> eval(const ast::Expr& e);
  Result<Value> call(const ast::CallExpr& c, Span span);
  Result<Scope> bind(std::string_view kind_word, std::string_view callee,
                     const std::vector<ast::Param>& params, const std::vector<ast::Arg>& args,
                     Span call_span);
  Result<Value> lookup(const std::string& name, Span span);
  // An argument or parameter value: a plain name that names no value
  // arrives as a String of itself, so a choice can be written as a bare word.
  Result<Value> eval_word(const ast::Expr& e);

  // ---- Scopes ----
  void push_scope() { scopes.emplace_back(); }
  void pop_scope() {
    if (!scopes.empty()) scopes.pop_back();
  }
  void declare(const std::string& name, Value v, bool constant);
  // The innermost local variable of that name, or null.
  Var* local(const std::string& name);

  // ---- Function bodies ----
  Status exec_let(const ast::LetDecl& decl);
  Status exec_assign(const ast::Ident& target, const ast::Expr& value);
  Result<Flow> exec_fn_block(const ast::Block& block);
  Result<Flow> exec_fn_stmts(const std::vector<ast::Stmt>& stmts);
  // Raises call_depth for a pattern call, or aborts with Q6003 (false).
  bool enter_call(Span span);

  // ---- Conversions used by statements ----
  Result<bool> truth(const ast::Expr& e);
  Result<uint64_t> count(const ast::Expr& e);
  Result<value::SharedList> iterable(const ast::Expr& e);

  // Q6003 when the nesting of blocks, calls and expressions is at its limit.
  Status check_nesting(Span span);

  // Counts one evaluation step; over max_steps aborts with Q6002 at `span`.
  Status step(Span span);

  // The denominator of the time signature in force at a position (4 when none).
  uint32_t signature_at(const Rational& position) const;
  // The signature point in force at a position, if any.
  const SignatureAt* signature_point_at(const Rational& position) const;

  // ---- Declared types ----
  Result<Value> check_type(const ast::TypeExpr& ty, const Value& v, Span span);
  std::unexpected<Stop> type_mismatch(const ast::TypeExpr& ty, const Value& v, Span span);

  // ---- Diagnostics ----
  // The single way a diagnostic enters the list: drops it once the analysis
  // has stopped or when an identical one (code, message, span) is there;
  // past max_diagnostics appends Q6008 and stops the analysis.
  void report(Diagnostic d);
  std::unexpected<Stop> err(std::string_view code, Span span, std::string message);
  std::unexpected<Stop> err_hint(std::string_view code, Span span, std::string message,
                                 std::string help);
  void warn(std::string_view code, Span span, std::string message);
  // Adds an error bypassing the cap and the duplicate check, and stops the
  // analysis; nothing happens when it has already stopped.
  std::unexpected<Stop> abort(std::string_view code, Span span, std::string message);
  // Q6005: exact musical time left the 64-bit rational range.
  std::unexpected<Stop> overflow(Span span);
  // The unknown-name report with a did-you-mean suggestion and fix.
  std::unexpected<Stop> unknown(std::string_view code, std::string_view kind_word,
                                std::string_view name, Span span,
                                const std::vector<std::string_view>& candidates);

  // ---- State (fields named as the rest of the evaluator uses them) ----
  std::vector<Diagnostic> diagnostics;
  std::vector<Scope> scopes;
  std::vector<SignatureAt> signatures;
  const modules::ModuleSet* modules;
  const tonvel_ir::registry::Registry* registry;
  std::unordered_map<std::string, Global> globals;
  std::unordered_map<std::string, GlobalState> global_values;
  Limits limits;
  uint64_t steps = 0;
  uint64_t notes_produced = 0;
  uint32_t call_depth = 0;
  uint32_t nesting = 0;
  SplitMix64 rng;
  Rational position;
  double tempo = 120.0;
  // The key of the composition; none until a key statement runs.
  std::optional<tonvel_ir::music::Key> key;
  bool stopped = false;
  bool names_as_text = false;
  // The `name + x` of an assignment `name = name + x` that is being
  // evaluated: its join may take the variable's value over (eval_binary).
  const ast::BinaryExpr* join_onto_variable = nullptr;

  // ---- Instruments (instr/) ----
  // The outcome of every instrument name resolved so far: the shared
  // `InstrumentSpec`, or nullptr when resolving it failed (later uses stay
  // silent). The names of the definitions being resolved, innermost last.
  std::unordered_map<std::string, std::shared_ptr<const tonvel_ir::music::InstrumentSpec>>
      instrument_cache;
  std::vector<std::string> instrument_stack;

  // ---- The composition under construction (see exec/state.hpp) ----
  exec::Comp comp;
  // The track whose body is running, if any.
  std::optional<exec::TrackBuild> track;
  // The strip that effects, sends, settings and automation write to.
  exec::Strip strip;
  // ---- end of the composition under construction ----

 private:
  Result<Value> eval_inner(const ast::Expr& e);
  Result<Value> eval_number(const ast::NumberExpr& n, Span span);
  Result<Value> eval_range(const ast::RangeExpr& r, Span span);
  Result<Value> eval_unary(const ast::UnaryExpr& u, Span span);
  Result<Value> eval_binary(const ast::BinaryExpr& b, Span span);
  Result<Value> eval_index(const ast::IndexExpr& ix);
  Result<Value> eval_member(const ast::MemberExpr& m, Span span);
  Result<Value> lookup_global(const std::string& name, const Global& g, Span span);
  Result<Value> call_function(const ast::FnItem& fn, const ast::CallExpr& c, Span span);
  Result<Value> call_builtin(const ast::CallExpr& c, Span span);
  Result<Flow> exec_fn_stmt(const ast::Stmt& s);
  std::vector<std::string_view> name_candidates() const;
};

// The suggestion rule: among the candidates within an edit distance of a
// third of the name's length (at least 1, at most 3), the closest one, ties
// to the byte-wise smaller name.
std::optional<std::string_view> closest(std::string_view name,
                                        const std::vector<std::string_view>& candidates);

}  // namespace tonvel_semantics::eval
