#pragma once
// Local variables of functions laid out in slots, once, right after parsing.
//
// A function's body sees its parameters and the names it declares, never its
// caller's, and its scopes are its blocks: a `let` binds from where it stands
// to the end of its block (a second `let` of the same name in the same block
// rebinds that name), a `for` binds its variable in the scope of its body.
// Statements of a block run in their written order, so which declaration a
// name means is known from the text alone. Each declaration gets a slot in
// the call's frame, the parameters the first ones; every name read
// (`IdentExpr::slot`) or assigned (`AssignStmt::slot`) that means a local
// variable gets that variable's slot, every other one keeps kNoSlot. The
// evaluator then reads and writes a frame by index instead of looking names
// up.
//
// A function whose parameters repeat a name keeps frame_slots kNoSlot: its
// calls bind the names the general way.

#include <string_view>
#include <vector>

#include "tonvel_parser/ast.hpp"

namespace tonvel_parser::ast {

// Lays out the frame of every function of the file.
void lay_out_frames(File& file);

// The names of the local variables that `at`, an expression of the body of
// `fn`, sees (shadowed ones included): what a suggestion for an unknown name
// there chooses from. Empty when `at` is not in the body.
std::vector<std::string_view> locals_seen_at(const FnItem& fn, const Expr& at);

}  // namespace tonvel_parser::ast
