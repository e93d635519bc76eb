#pragma once
// The signal graph of a patch instrument: `node` lines and one `out` line
// evaluated into patch nodes wired port to port. Constant parts of an
// expression are folded to numbers; signal parts become nodes, references
// to named nodes (resolved once every line is known, so a line may name a
// node defined further down) or values of the playing note.

#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

#include "instr/resolver.hpp"
#include "tonvel_ir/patch/patch_spec.hpp"
#include "tonvel_ir/registry.hpp"

namespace tonvel_semantics::instr {

namespace ast = tonvel_parser::ast;
using tonvel_ir::diag::Span;
using tonvel_ir::patch::NoteControl;
using tonvel_ir::patch::PatchNode;
using tonvel_ir::patch::PatchSpec;

// The value of a graph expression.
struct GV {
  struct Constant {
    double value = 0.0;
  };
  // A node of the build's node list.
  struct NodeRef {
    uint32_t index = 0;
  };
  // A declared node name, resolved after all lines are evaluated.
  struct NameRef {
    uint32_t index = 0;
  };
  struct NoteRef {
    NoteControl control = NoteControl::Freq;
  };
  std::variant<Constant, NodeRef, NameRef, NoteRef> v;
};

// A patch node under construction.
struct TmpNode {
  // The node line's name, or "_" and the index for an intermediate node.
  std::string name;
  std::string kind;
  std::map<std::string, GV> inputs;  // only the ports the source gives
  Span span;
  bool math = false;      // its rate follows its inputs
  bool envelope = false;  // it may shape the voice's amplitude
  bool control = false;   // the kind's own output runs at control rate
};

struct GraphBuild {
  struct Declared {
    std::string name;
    Span span;
  };
  std::vector<Declared> declared;
  std::vector<std::optional<GV>> values;  // one per declared name
  std::vector<TmpNode> nodes;

  // Appends the node, naming an unnamed one after its index.
  GV push(TmpNode node);
  // The index of a declared name.
  std::optional<uint32_t> find(std::string_view name) const;
};

// The graph member of an instrument whose engine is `model`: its patch, or
// nothing after reporting. `member_span` is the whole member.
std::optional<PatchSpec> build_graph(Resolver& r, std::string_view model, const ast::GraphMember& g,
                                     Span member_span);

std::optional<GV> graph_expr(Resolver& r, const ast::Expr& e, GraphBuild& b);
std::optional<double> graph_const(eval::Evaluator& a, const ast::Expr& e);
bool graph_dependent(const eval::Evaluator& a, const ast::Expr& e, const GraphBuild& b);
// "add", "sub" or "mul" of two values: folded when both are constants,
// otherwise a node of that registry kind.
std::optional<GV> math(Resolver& r, std::string_view op, GV x, GV y, Span span, GraphBuild& b);

// The node that shapes the amplitude: the node itself when it is an
// envelope, else searched through `mul` nodes (inputs with lower indices,
// in port-name order) down to depth 16.
std::optional<uint32_t> find_env(const std::vector<PatchNode>& nodes,
                                 const std::vector<bool>& envelope, uint32_t index,
                                 uint32_t depth);

}  // namespace tonvel_semantics::instr
