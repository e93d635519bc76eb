#pragma once
// The evaluator of one analysis: expressions into Values, names through
// nested scopes and lazily evaluated top-level constants, argument binding,
// user functions, the step, call and nesting limits, the seeded random
// stream and the diagnostic list. It reads the musical context of the
// composition being built but never builds anything itself.
//
// Every operation that can fail reports one coded diagnostic and then gives
// `Stop`; callers only pass `Stop` on, never report a second message for it.

#include <cstdint>
#include <expected>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <utility>
#include <variant>
#include <vector>

#include "eval/call_sites.hpp"
#include "tonvel_base/string_map.hpp"
#include "eval/music_context.hpp"
#include "eval/scopes.hpp"
#include "eval/split_mix.hpp"
#include "eval/suggest.hpp"
#include "tonvel_ir/diag/diagnostic.hpp"
#include "tonvel_ir/time/rational.hpp"
#include "tonvel_parser/ast.hpp"
#include "tonvel_semantics/globals.hpp"
#include "tonvel_semantics/limits.hpp"
#include "tonvel_semantics/modules.hpp"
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

// The evaluation state of a top-level constant.
struct InProgress {};
struct Ready {
  Value value;
};
struct Failed {};
using GlobalState = std::variant<InProgress, Ready, Failed>;

// How the statements of a function body ended: on to what follows, or at a
// `return`, whose value waits in the evaluator (a Returned) until the call
// takes it. A plain enum keeps the usual outcome, Normal, a register's worth.
enum class Flow : uint8_t { Normal, Return };

// The value of the `return` that ended a function body.
struct Returned {
  Value value;
  Span span;  // the returned expression, or the return statement without one
};

// A positional argument of a built-in: its value and where it was written.
struct ArgValue {
  Value value;
  Span span;
};

class NestingGuard;
class ScopeSwap;
class SlotFrame;
class CallFrame;
class BlockScope;
// Reaches the state behind the interface, for the evaluator's own tests.
struct TestSeam;

class Evaluator {
 public:
  // The modules must outlive the evaluator; `globals` are the top-level
  // definitions of those modules.
  Evaluator(const modules::ModuleSet& modules, resolve::Globals globals, Limits limits);

  // ---- Evaluation (expressions, names, calls) ----
  [[nodiscard]] Result<Value> eval(const ast::Expr& e);
  [[nodiscard]] Result<Value> call(const ast::CallExpr& c, Span span);
  [[nodiscard]] Result<Scope> bind(std::string_view kind_word, std::string_view callee,
                                   const ast::NodeList<ast::Param>& params, const ast::NodeList<ast::Arg>& args,
                                   Span call_span);
  // A name outside the bodies of functions laid out in slots.
  [[nodiscard]] Result<Value> lookup(std::string_view name, Span span);
  // An argument or parameter value: a plain name that names no value
  // arrives as a String of itself, so a choice can be written as a bare word.
  [[nodiscard]] Result<Value> eval_word(const ast::Expr& e);

  // ---- Scopes ----
  void push_scope() { scopes_.push(); }
  // Nothing when the running body has no scope left.
  void pop_scope() { scopes_.pop(); }
  // Binds the name in the innermost scope. The binding views the name's
  // text, which must outlive it: a name of the syntax tree (scopes.hpp).
  void declare(std::string_view name, Value v, bool constant);
  // Whether a scope of the running body declares the name.
  bool is_local(std::string_view name) const { return scopes_.find(name) != nullptr; }
  // The innermost local variable of that name, or null; the pointer holds
  // until the next declaration.
  Var* local(std::string_view name) { return scopes_.find(name); }

  // ---- Declarations and assignments (in bodies of all kinds) ----
  [[nodiscard]] Status exec_let(const ast::LetDecl& decl);
  // Inline: the counters of loops take the shortcut without a call's setup
  // for the general path.
  [[nodiscard]] Status exec_assign(const ast::AssignStmt& as) {
    if (assign_exact(as)) [[likely]] return {};
    return assign_evaluated(as);
  }

  // ---- Conversions used by statements ----
  [[nodiscard]] Result<bool> truth(const ast::Expr& e);
  [[nodiscard]] Result<uint64_t> count(const ast::Expr& e);
  [[nodiscard]] Result<value::SharedList> iterable(const ast::Expr& e);

  // Q6003 when the nesting of blocks, calls and expressions is at its limit.
  // Inline, like step: both run for every expression or statement, and the
  // passing case is a single compare.
  [[nodiscard]] Status check_nesting(Span span) {
    if (nesting_ < kMaxNesting) [[likely]] return {};
    return nesting_too_deep(span);
  }

  // Counts one evaluation step; over max_steps aborts with Q6002 at `span`.
  [[nodiscard]] Status step(Span span) {
    if (++steps_ <= limits_.max_steps) [[likely]] return {};
    return too_many_steps(span);
  }
  // The same in a running analysis: once it has stopped, Stop without a
  // step counted. One compare: the budget drops to 0 when it stops.
  [[nodiscard]] Status running_step(Span span) {
    if (++steps_ <= step_budget_) [[likely]] return {};
    return step_refused(span);
  }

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
  // Puts diagnostics found before evaluation (name resolution) at the front
  // of the list, so that they count against max_diagnostics too.
  void carry(std::vector<Diagnostic> earlier);
  const std::vector<Diagnostic>& diagnostics() const { return diagnostics_; }
  // Hands the list over and leaves it empty.
  std::vector<Diagnostic> take_diagnostics() { return std::exchange(diagnostics_, {}); }
  // A diagnostic aborted the analysis (or the cap was passed).
  bool stopped() const { return stopped_; }

  // ---- What evaluation reads and the builder sets ----
  const Limits& limits() const { return limits_; }
  const modules::ModuleSet& modules() const { return *modules_; }
  const resolve::Globals& globals() const { return globals_; }
  uint64_t steps() const { return steps_; }
  // The seeded random stream; the builder seeds it per composition and track.
  SplitMix64& rng() { return rng_; }
  // The composition being built, read by bars and beats, seconds(),
  // degree() and parameter durations; defaults when none is attached.
  const MusicContext& music() const;
  // Attaches the context of a composition builder (nullptr detaches it).
  void attach(const MusicContext* music) { music_ = music; }

 private:
  friend class NestingGuard;
  friend class ScopeSwap;
  friend class SlotFrame;
  friend class CallFrame;
  friend struct TestSeam;

  // The reports of check_nesting and step, out of line.
  [[gnu::cold]] std::unexpected<Stop> nesting_too_deep(Span span);
  [[gnu::cold]] std::unexpected<Stop> too_many_steps(Span span);
  // running_step past its budget, out of line.
  [[gnu::cold]] std::unexpected<Stop> step_refused(Span span);
  // Marks the analysis stopped.
  void stop() {
    stopped_ = true;
    step_budget_ = 0;
  }
  // The report of a call past max_call_depth (CallFrame), out of line.
  [[gnu::cold]] void calls_too_deep(Span span);
  // The report of an assignment to a constant (`var`) or to a name that
  // is no local variable (null), out of line.
  [[gnu::cold]] std::unexpected<Stop> assign_refused(const ast::Ident& target, const Var* var);

  // ---- Frames of functions laid out in slots (frame_slots.hpp) ----
  // Whether the running body is such a function's: its names are then its
  // frame's slots and the name scopes are not consulted.
  bool in_slots() const { return frame_fn_ != nullptr; }
  // A variable of the running frame. The reference holds until the next
  // call of a function (which may grow the slot stack).
  Var& slot(uint32_t k) { return slots_[frame_base_ + k]; }
  // The local variable a name read or assigned in the running body stands
  // for, or null.
  Var* local_at(uint32_t slot_index, std::string_view name) {
    if (in_slots()) return slot_index != ast::kNoSlot ? &slot(slot_index) : nullptr;
    return scopes_.find(name);
  }
  // A name read in any body: a slot of the running frame, or else as lookup.
  [[nodiscard]] Result<Value> lookup_ident(const ast::Expr& e, const ast::IdentExpr& id) {
    if (in_slots()) {
      if (id.slot != ast::kNoSlot) [[likely]] return slot(id.slot).value;
      return lookup_outside(id.name, e.span, &e);
    }
    return lookup(id.name, e.span);
  }
  // What a name that is no local variable means: a top-level definition, a
  // built-in constant, or its own text where names may be words; else S2001.
  // `at`, the name's expression, places the suggestions in a frame of slots.
  [[nodiscard]] Result<Value> lookup_outside(std::string_view name, Span span, const ast::Expr* at);
  [[nodiscard]] Result<Value> eval_inner(const ast::Expr& e);
  [[nodiscard]] Result<Value> eval_number(const ast::NumberExpr& n, Span span);
  [[nodiscard]] Result<Value> eval_range(const ast::RangeExpr& r, Span span);
  [[nodiscard]] Result<Value> eval_unary(const ast::UnaryExpr& u, Span span);
  [[nodiscard]] Result<Value> eval_binary(const ast::BinaryExpr& b, Span span);
  // Every case of a binary operator; `target` is the assignment when this
  // is the join of one (join_onto_variable_), else null.
  [[gnu::noinline]] Result<Value> eval_binary_general(const ast::BinaryExpr& b, Span span,
                                                      const ast::AssignStmt* target);
  // An exact number read without evaluating: the value of a local variable
  // (`var` is then that variable) or a whole-number literal without unit
  // (`var` is left alone). False for any other operand. The caller makes
  // sure that evaluating the operand would not pass the nesting limit.
  bool exact_operand(const ast::Expr& e, Rational& out, Var*& var);
  // `name = a op b` between exact operands read in place whose result is
  // exact, done with one lookup when `name` is one of the operands. False,
  // with nothing changed, for every other assignment and every case that
  // reports something: the general path then runs it from the start.
  bool assign_exact(const ast::AssignStmt& as);
  // Every assignment: the value evaluated, then stored.
  [[nodiscard]] Status assign_evaluated(const ast::AssignStmt& as);
  [[nodiscard]] Result<Value> eval_index(const ast::IndexExpr& ix);
  [[nodiscard]] Result<Value> eval_member(const ast::MemberExpr& m, Span span);
  [[nodiscard]] Result<Value> lookup_global(std::string_view name, const Global& g, Span span);
  // `plain_arguments`: the call site's (call_sites.hpp).
  // A call of a function laid out in slots with plain arguments, the usual
  // call: each argument goes straight to its slot.
  [[nodiscard]] Result<Value> call_in_slots(const ast::FnItem& fn, const ast::CallExpr& c, Span span);
  // Every call that names no function: a built-in's, or a refusal.
  [[gnu::noinline]] Result<Value> call_other(const ast::CallExpr& c, Span span, const Global* g);
  // The value of a call whose body ended with `flow` (its return value in
  // returned_), checked against the declared return type.
  [[nodiscard]] Result<Value> function_result(const ast::FnItem& fn, Flow flow);
  [[nodiscard]] Result<Value> call_function(const ast::FnItem& fn, const ast::CallExpr& c, Span span,
                                            bool plain_arguments);
  [[nodiscard]] Result<Value> call_builtin(const ast::CallExpr& c, Span span);
  // Function bodies: functions are pure, so only declarations,
  // assignments, loops, conditions, returns and expressions may appear.
  // The statements run in `scope`, the scope of the block they belong to.
  [[nodiscard]] Result<Flow> exec_fn_block(const ast::Block& block);
  [[nodiscard]] Result<Flow> exec_fn_stmts(const ast::NodeList<ast::Stmt>& stmts, BlockScope& scope);
  [[nodiscard]] Result<Flow> exec_fn_stmt(const ast::Stmt& s, BlockScope& scope);
  [[nodiscard]] Result<Flow> exec_fn_if(const ast::IfStmt& s);
  // `span` is the statement's.
  [[nodiscard]] Result<Flow> exec_return(const ast::ReturnStmt& s, Span span);
  // Declared types.
  [[nodiscard]] Result<Value> check_type(const ast::TypeExpr& ty, const Value& v, Span span);
  std::unexpected<Stop> type_mismatch(const ast::TypeExpr& ty, const Value& v, Span span);
  // The names a suggestion for an unknown name chooses from; `at`, the
  // name's expression, places it in a frame of slots.
  std::vector<std::string_view> name_candidates(const ast::Expr* at) const;

  std::vector<Diagnostic> diagnostics_;
  ScopeStack scopes_;
  const modules::ModuleSet* modules_;
  resolve::Globals globals_;
  CallSites call_sites_;
  tonvel_base::StringMap<GlobalState> global_values_;
  Limits limits_;
  const MusicContext* music_ = nullptr;
  uint64_t steps_ = 0;
  // max_steps while the analysis runs, 0 once it has stopped.
  uint64_t step_budget_;
  uint32_t call_depth_ = 0;
  uint32_t nesting_ = 0;
  SplitMix64 rng_;
  bool stopped_ = false;
  bool names_as_text_ = false;
  // The `name + x` of an assignment `target = name + x` that is being
  // evaluated, and the target's name: when the two names are the same, the
  // join may take the variable's value over (eval_binary_general).
  const ast::BinaryExpr* join_onto_variable_ = nullptr;
  const ast::AssignStmt* join_target_ = nullptr;
  // The variables of the frames of running calls of functions laid out in
  // slots, innermost last; those from slots_used_ on are Nothing. The
  // running frame's start and function (null while the running body is not
  // one of those: its names are in scopes_).
  std::vector<Var> slots_;
  uint32_t slots_used_ = 0;
  uint32_t frame_base_ = 0;
  const ast::FnItem* frame_fn_ = nullptr;
  // The value of the `return` that ended the running function body.
  Returned returned_;
};

// Q6008, which ends a list of diagnostics that has reached `max` entries, at
// the span of the one that did not fit.
Diagnostic too_many_diagnostics(uint64_t max, Span span);

}  // namespace tonvel_semantics::eval
