// The call-site table: a miss looks the name up and keeps the answer.

#include "eval/call_sites.hpp"

#include <utility>

namespace tonvel_semantics::eval {

namespace ast = tonvel_parser::ast;

namespace {

// True only for exactly one positional argument per parameter, at most kMaxPlainArguments, no
// parameter stating a type and no repeated parameter name; with so few parameters the pairwise
// name check stays cheap.
bool binds_plainly(const ast::FnItem& fn, const ast::CallExpr& call) {
  const auto& params = fn.params;
  if (call.args.size() != params.size() || params.size() > kMaxPlainArguments) return false;
  for (const ast::Arg& a : call.args) {
    if (a.name) return false;
  }
  for (size_t i = 0; i < params.size(); ++i) {
    if (params[i].ty) return false;
    for (size_t j = 0; j < i; ++j) {
      if (params[j].name.name == params[i].name.name) return false;
    }
  }
  return true;
}

}  // namespace

// A callee that names no definition is kept too, with a null global, so later turns skip the name
// lookup.
const CallSite& CallSites::remember(const ast::CallExpr& call, const resolve::Globals& globals) {
  CallSite site;
  if (const auto found = globals.find(call.callee.name); found != globals.end()) {
    site.global = &found->second;
    site.plain_arguments = site.global->kind == Global::Kind::Function &&
                           binds_plainly(ast::get<ast::FnItem>(*site.global->item), call);
  }
  // Doubling keeps the table at most half full: 32 slots take 16 calls, and the 17th grows it to
  // 64, with shift_ one lower so slot_of yields one more bit.
  if (2 * (taken_ + 1) > slots_.size()) {
    std::vector<Slot> old = std::exchange(slots_, std::vector<Slot>(2 * slots_.size()));
    --shift_;
    for (const Slot& s : old) {
      if (s.call != nullptr) place(s);
    }
  }
  ++taken_;
  // The returned reference lives in the new table and holds until the next growth.
  return place(Slot{&call, site}).site;
}

CallSites::Slot& CallSites::place(const Slot& slot) {
  const size_t mask = slots_.size() - 1;
  size_t i = slot_of(slot.call);
  while (slots_[i].call != nullptr) i = (i + 1) & mask;
  slots_[i] = slot;
  return slots_[i];
}

}  // namespace tonvel_semantics::eval
