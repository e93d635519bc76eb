// Names, calls, argument binding and function bodies.

#include <fmt/format.h>

#include <cstddef>
#include <new>

#include "builtins/call.hpp"
#include "eval/evaluator.hpp"
#include "eval/guards.hpp"
#include "tonvel_parser/frame_slots.hpp"

namespace tonvel_semantics::eval {
namespace {

using value::Tag;

// Reads the syntax node of a global's declaration as type T; the callers pick T from the global's
// kind, FnItem for a Function and LetDecl for a Constant.
template <typename T>
const T& item_as(const Global& g) {
  return ast::get<T>(*g.item);
}

// The values of a plain call's arguments (call_sites.hpp) until the call's
// frame takes them over.
class PlainArguments {
 public:
  PlainArguments() = default;
  PlainArguments(const PlainArguments&) = delete;
  PlainArguments& operator=(const PlainArguments&) = delete;
  // Destroys exactly the count_ values that add constructed, including those whose contents were
  // moved into the callee's scope; slots never filled are left untouched.
  ~PlainArguments() {
    for (size_t i = 0; i < count_; ++i) (*this)[i].~Value();
  }

  void add(Value&& v) {
    new (storage_ + count_ * sizeof(Value)) Value(std::move(v));
    ++count_;
  }
  Value& operator[](size_t i) {
    // std::launder is needed because each Value was created by placement new inside byte storage;
    // i must be below count_.
    return *std::launder(reinterpret_cast<Value*>(storage_ + i * sizeof(Value)));
  }

 private:
  // Raw aligned bytes, so no Value is constructed until add places one at index count_; at most
  // kMaxPlainArguments values may be added.
  alignas(Value) std::byte storage_[kMaxPlainArguments * sizeof(Value)];
  size_t count_ = 0;
};

}  // namespace

// Binds in the innermost scope of the running frame and overwrites an earlier binding of the name
// in that scope; with no scope open, ScopeStack::declare drops the value.
void Evaluator::declare(std::string_view name, Value v, bool constant) {
  scopes_.declare(name, Var{std::move(v), constant});
}

// When evaluation has already stopped, steps_ is decremented and kStop returned with no new
// diagnostic; otherwise the step limit is reported through abort, which ends evaluation.
std::unexpected<Stop> Evaluator::step_refused(Span span) {
  if (stopped_) {
    --steps_;
    return kStop;
  }
  return too_many_steps(span);
}

std::unexpected<Stop> Evaluator::too_many_steps(Span span) {
  return abort("Q6002", span,
               fmt::format("the composition needs more than {} evaluation steps", limits_.max_steps));
}

void Evaluator::calls_too_deep(Span span) {
  abort("Q6003", span,
        fmt::format("calls are nested deeper than {} levels (unbounded recursion?)",
                    limits_.max_call_depth));
}

// Candidates for an unknown-name suggestion. A slotted body offers the locals its function's
// syntax has in sight of `at` (none when at is null); otherwise every name of the running frame's
// scopes is offered, shadowed ones included. Globals, built-in words and built-in functions
// follow.
std::vector<std::string_view> Evaluator::name_candidates(const ast::Expr* at) const {
  std::vector<std::string_view> out;
  if (in_slots()) {
    if (at != nullptr) out = ast::locals_seen_at(*frame_fn_, *at);
  } else {
    scopes_.append_names(out);
  }
  for (const auto& [name, g] : globals_) out.push_back(name);
  for (std::string_view w : builtins::words()) out.push_back(w);
  for (const auto& b : builtins::table()) out.push_back(b.name);
  return out;
}

// Only a bare identifier is read with names_as_text_ set, so an unknown name or an instrument name
// yields its own text as a string; Restore puts the flag back once eval returns.
Result<Value> Evaluator::eval_word(const ast::Expr& e) {
  if (!std::holds_alternative<ast::IdentExpr>(e.kind)) return eval(e);
  Restore<bool> words(names_as_text_, true);
  return eval(e);
}

// Local scopes are searched first; on a miss the lookup tries globals and then built-in constants,
// passing a null expression, so the suggestion list holds no slot locals.
Result<Value> Evaluator::lookup(std::string_view name, Span span) {
  if (const Var* var = scopes_.find(name)) return var->value;
  return lookup_outside(name, span, nullptr);
}

Result<Value> Evaluator::lookup_outside(std::string_view name, Span span, const ast::Expr* at) {
  if (auto g = globals_.find(name); g != globals_.end())
    return lookup_global(name, g->second, span);
  if (auto c = builtins::constant(name)) return *c;
  if (names_as_text_) return Value::str(name);
  return unknown("S2001", "name", name, span, name_candidates(at));
}

Result<Value> Evaluator::lookup_global(std::string_view name, const Global& g, Span span) {
  switch (g.kind) {
    case Global::Kind::Function:
      return err_hint("S2003", span, fmt::format("'{}' is a function", name),
                      fmt::format("call it: {}(…)", name));
    case Global::Kind::Pattern:
      return err_hint("S2003", span, fmt::format("'{}' is a pattern", name),
                      fmt::format("call it as a statement: {}(…)", name));
    case Global::Kind::Instrument:
      if (names_as_text_) return Value::str(name);
      return err("S2003", span, fmt::format("'{}' is an instrument, not a value", name));
    case Global::Kind::Constant:
      break;
  }
  if (auto st = global_values_.find(name); st != global_values_.end()) {
    if (const auto* ready = std::get_if<Ready>(&st->second)) return ready->value;
    // A failed global already reported its error on first use, so later uses stop without
    // repeating it.
    if (std::holds_alternative<Failed>(st->second)) return kStop;
    // The remaining state, InProgress, means the declaration is still being evaluated further up
    // the stack, so reaching it again is a cycle, as in let a = b; let b = a.
    return err("S2006", g.name_span, fmt::format("'{}' depends on itself", name));
  }
  // First use: evaluate the declaration once, in its own empty scope.
  global_values_[std::string(name)] = InProgress{};
  const auto& decl = item_as<ast::LetDecl>(g);
  Result<Value> v;
  {
    ScopeSwap swap(*this, Scope{}, true);
    v = eval(decl.value);
    if (v && decl.ty) v = check_type(*decl.ty, *v, decl.value.span);
  }
  // The outcome is cached either way, so each constant's declaration is evaluated at most once.
  if (v) {
    global_values_[std::string(name)] = Ready{*v};
  } else {
    global_values_[std::string(name)] = Failed{};
  }
  return v;
}

Result<Value> Evaluator::call(const ast::CallExpr& c, Span span) {
  // Each call costs one evaluation step before anything else; when the step is refused, the
  // diagnostic has already been made.
  if (!running_step(span)) return kStop;
  const CallSite& site = call_sites_.find(c, globals_);
  const Global* g = site.global;
  if (g != nullptr && g->kind == Global::Kind::Function) [[likely]] {
    const auto& fn = item_as<ast::FnItem>(*g);
    // Fast path: the call site found the arguments plain, so binding cannot fail, and the body is
    // laid out in frame slots.
    if (site.plain_arguments && fn.frame_slots != ast::kNoSlot) [[likely]] {
      return call_in_slots(fn, c, span);
    }
    return call_function(fn, c, span, site.plain_arguments);
  }
  return call_other(c, span, g);
}

Result<Value> Evaluator::call_other(const ast::CallExpr& c, Span span, const Global* g) {
  const std::string_view name = c.callee.name;
  if (g != nullptr) {
    switch (g->kind) {
      case Global::Kind::Pattern:
        return err_hint("S2003", c.callee.span,
                        fmt::format("pattern '{}' produces notes, not a value", name),
                        "call a pattern as a statement on its own line inside a track");
      default:
        return err("S2003", c.callee.span, fmt::format("'{}' is not a function", name));
    }
  }
  // Built-ins are reached only when the call site resolved no global, so a top-level definition of
  // the same name takes precedence over a built-in.
  if (builtins::find(name)) return call_builtin(c, span);
  std::vector<std::string_view> candidates;
  for (const auto& b : builtins::table()) candidates.push_back(b.name);
  for (const auto& [n, g] : globals_) candidates.push_back(n);
  return unknown("S2001", "function", name, c.callee.span, candidates);
}

Result<Value> Evaluator::call_builtin(const ast::CallExpr& c, Span span) {
  // Arguments are evaluated left to right; a named argument or the first failing one ends the call
  // with kStop before the built-in runs.
  std::vector<ArgValue> args;
  args.reserve(c.args.size());
  for (const ast::Arg& a : c.args) {
    if (a.name) {
      return err_hint(
          "S2005", a.span,
          fmt::format("built-in function '{}' takes positional arguments only", c.callee.name),
          "remove the argument name");
    }
    auto v = eval(a.value);
    if (!v) return kStop;
    args.push_back(ArgValue{std::move(*v), a.value.span});
  }
  auto r = builtins::call(*this, c.callee.name, args, span);
  if (!r) return kStop;
  return std::move(*r);
}

Result<Value> Evaluator::call_in_slots(const ast::FnItem& fn, const ast::CallExpr& c, Span span) {
  // Binding plain arguments cannot fail (call_sites.hpp): the frame is
  // taken first and each argument, evaluated in the caller's frame, goes
  // straight to its parameter, the frame's first slots. Calls made while
  // the arguments are evaluated take their frames above this one.
  SlotFrame frame(*this, fn);
  const size_t n = c.args.size();
  for (size_t i = 0; i < n; ++i) {
    auto v = eval(c.args[i].value);
    if (!v) return kStop;
    slots_[frame.base() + i].value = std::move(*v);
  }
  // Depth is checked only after every argument has its value; enter then makes the parameter slots
  // the names in force.
  CallFrame depth(*this, span);
  if (!depth) return kStop;
  frame.enter();
  auto flow = exec_fn_block(fn.body);
  if (!flow) return kStop;
  // The same result function_result gives for a Return with no declared type, taken here without
  // the extra call.
  if (*flow == Flow::Return && !fn.ret) [[likely]] return std::move(returned_.value);
  return function_result(fn, *flow);
}

Result<Value> Evaluator::call_function(const ast::FnItem& fn, const ast::CallExpr& c, Span span,
                                       bool plain_arguments) {
  Result<Flow> flow;
  if (plain_arguments) {
    // As call_in_slots, for a body whose names are not laid out in slots:
    // the arguments wait until the frame of names is made.
    const size_t n = c.args.size();
    // Fixed storage on this stack frame, so a plain call allocates nothing to hold its arguments.
    PlainArguments values;
    for (size_t i = 0; i < n; ++i) {
      auto v = eval(c.args[i].value);
      if (!v) return kStop;
      values.add(std::move(*v));
    }
    CallFrame frame(*this, span);
    if (!frame) return kStop;
    ScopeSwap swap(*this, true);
    for (size_t i = 0; i < n; ++i) {
      // Parameter i takes argument i; bind_new skips the duplicate lookup, relying on the fresh
      // scope and on distinct parameter names.
      scopes_.bind_new(fn.params[i].name.name, std::move(values[i]), false);
    }
    flow = exec_fn_block(fn.body);
  } else {
    // General path: bind handles named arguments, defaults and parameter types while the caller's
    // names are still in force.
    auto scope = bind("function", fn.name.name, fn.params, c.args, span);
    if (!scope) return kStop;
    CallFrame frame(*this, span);
    if (!frame) return kStop;
    if (fn.frame_slots != ast::kNoSlot) {
      // A bound scope holds every parameter once.
      SlotFrame slots(*this, fn);
      for (size_t i = 0; i < fn.params.size(); ++i) {
        // take moves each parameter's value out of the waiting scope into its slot; the emptied
        // bindings go when the scope is destroyed.
        slots_[slots.base() + i] = scope->take(fn.params[i].name.name);
      }
      slots.enter();
      flow = exec_fn_block(fn.body);
    } else {
      ScopeSwap swap(*this, std::move(*scope), true);
      flow = exec_fn_block(fn.body);
    }
  }
  if (!flow) return kStop;
  return function_result(fn, *flow);
}

Result<Value> Evaluator::function_result(const ast::FnItem& fn, Flow flow) {
  // With no declared type, a returned value passes unchecked, and falling off the end yields a
  // default Value.
  if (flow == Flow::Return && !fn.ret) return std::move(returned_.value);
  Value result;
  Span result_span = fn.name.span;
  if (flow == Flow::Return) {
    result = std::move(returned_.value);
    result_span = returned_.span;
  }
  if (!fn.ret) return result;
  // With a declared type, a Nothing result means a path without a return, such as a body that
  // returns only inside an if whose condition was false.
  if (result.is(Tag::Nothing)) {
    return err("T3009", fn.name.span,
               fmt::format("function '{}' must return a {} on every path", fn.name.name,
                           fn.ret->name.name));
  }
  // The type error points at the return statement, or at the function's name when the body fell
  // through.
  return check_type(*fn.ret, result, result_span);
}

Result<Scope> Evaluator::bind(std::string_view kind_word, std::string_view callee,
                              const ast::NodeList<ast::Param>& params,
                              const ast::NodeList<ast::Arg>& args, Span call_span) {
  // Parameters collect in a waiting Scope that lookups do not see, so argument expressions still
  // resolve against the caller's names and never against earlier parameters.
  Scope scope(scopes_);
  bool seen_named = false;
  size_t positional = 0;
  for (const ast::Arg& a : args) {
    auto v = eval(a.value);
    if (!v) return kStop;
    const ast::Param* param = nullptr;
    if (!a.name) {
      if (seen_named) {
        return err("S2005", a.span, "positional arguments must come before named ones");
      }
      // For params (a, b) and f(1, 2, 3), the third argument finds positional == 2 and reports
      // that 2 arguments are taken but 3 were given.
      if (positional >= params.size()) {
        return err("S2005", a.span,
                   fmt::format("{} '{}' takes {} argument{}, but {} were given", kind_word, callee,
                               params.size(), params.size() == 1 ? "" : "s", args.size()));
      }
      param = &params[positional++];
    } else {
      seen_named = true;
      // Named arguments match against every parameter, filled by position or not; the duplicate
      // check below then rejects f(1, a = 2) when a is the first parameter.
      for (const ast::Param& p : params) {
        if (p.name.name == a.name->name) param = &p;
      }
      if (!param) {
        std::vector<std::string_view> names;
        for (const ast::Param& p : params) names.push_back(p.name.name);
        return unknown("S2005", fmt::format("parameter of {} '{}'", kind_word, callee),
                       a.name->name, a.name->span, names);
      }
    }
    if (scope.contains(param->name.name)) {
      return err("S2005", a.span, fmt::format("parameter '{}' is given twice", param->name.name));
    }
    if (param->ty) {
      v = check_type(*param->ty, *v, a.value.span);
      if (!v) return kStop;
    }
    scope.add(param->name.name, Var{std::move(*v), false});
  }
  // Every parameter has its argument when as many were given by position.
  if (positional == params.size()) return scope;
  for (const ast::Param& p : params) {
    if (scope.contains(p.name.name)) continue;
    if (!p.default_value) {
      return err(
          "S2005", call_span,
          fmt::format("{} '{}' is missing its argument '{}'", kind_word, callee, p.name.name));
    }
    Result<Value> v;
    {
      // Defaults see the top-level definitions, never the caller's names or
      // the other parameters.
      ScopeSwap swap(*this, Scope{}, false);
      v = eval(*p.default_value);
    }
    if (!v) return kStop;
    if (p.ty) {
      v = check_type(*p.ty, *v, p.default_value->span);
      if (!v) return kStop;
    }
    scope.add(p.name.name, Var{std::move(*v), false});
  }
  return scope;
}

Result<bool> Evaluator::truth(const ast::Expr& e) {
  auto v = eval(e);
  if (!v) return kStop;
  if (v->is(Tag::Bool)) return v->as_bool();
  return err_hint("T3011", e.span,
                  fmt::format("a condition must be a Bool, found {}", v->type_name()),
                  "compare explicitly, for example: x > 0");
}

Result<uint64_t> Evaluator::count(const ast::Expr& e) {
  auto v = eval(e);
  if (!v) return kStop;
  // Only an integer value of zero or more is a count: 3 gives 3, while -1 gives T3001.
  if (auto n = value::integer_value(*v); n && *n >= 0) return static_cast<uint64_t>(*n);
  return err("T3001", e.span,
             fmt::format("a repeat count is a non-negative integer, found {}", v->message_display()));
}

Result<value::SharedList> Evaluator::iterable(const ast::Expr& e) {
  auto v = eval(e);
  if (!v) return kStop;
  // Only a value tagged List is accepted, and its items come back as a SharedList.
  if (v->is(Tag::List)) return v->shared_items();
  return err_hint("T3012", e.span,
                  fmt::format("'for' iterates over a list or a range, found {}", v->type_name()),
                  "for example: for i in 0..4 { … }");
}

}  // namespace tonvel_semantics::eval
