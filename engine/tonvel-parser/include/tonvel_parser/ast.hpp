#pragma once
// The syntax tree of one Tonvel source file.
//
// Plain data: the parser builds it, everything else only reads it. Each node
// owns its children (no parent links, no sharing), except the nodes that
// live in the file's NodeArena and are reached through NodePtr links: child
// expressions inside expressions, optional children (null when absent), the
// large expression kinds (calls, members), every statement, item and
// instrument member kind, and the elements of every list but the file's
// items (reached through NodeList). Lists keep source order.
// Tagged kinds are std::variant in the declaration order of their tags, so
// `kind.index()` is the tag's position. A kind held in the arena appears in
// its variant as NodePtr<Kind>; read tagged kinds through ast::get_if,
// ast::get, ast::holds and ast::visit, which look through the link.
// Names and string values are views of texts the arena keeps (NodeArena::
// keep_text): valid as long as the tree, whatever becomes of the source text.
//
// A large file's tree is several times the size of its text, so the common
// nodes are kept small: a node's span lies in the tail padding of its tagged
// kind, after the tag, or of the list before it ([[no_unique_address]]; the
// sizes are checked below).

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <type_traits>
#include <utility>
#include <variant>
#include <vector>

#include "tonvel_ir/diag/span.hpp"
#include "tonvel_lexer/token.hpp"
#include "tonvel_parser/node_arena.hpp"

namespace tonvel_parser::ast {

using tonvel_ir::diag::Span;
using tonvel_lexer::NoteLit;
using tonvel_lexer::NumLit;
using tonvel_lexer::PitchClassLit;
using tonvel_lexer::UnitSuffix;

struct Expr;
struct Stmt;
struct Arg;

// ---- Reading tagged kinds ---------------------------------------------------

template <typename T>
inline constexpr bool kIsNodePtr = false;
template <typename T>
inline constexpr bool kIsNodePtr<NodePtr<T>> = true;

template <typename K, typename V>
inline constexpr bool kHoldsInline = false;
template <typename K, typename... Ts>
inline constexpr bool kHoldsInline<K, std::variant<Ts...>> = (std::is_same_v<K, Ts> || ...);

// The kind K of a tagged kind, held inline or in the arena; null when the
// variant holds another kind.
template <typename K, typename V>
const K* get_if(const V* v) {
  if constexpr (kHoldsInline<K, V>) {
    return std::get_if<K>(v);
  } else {
    const NodePtr<K>* p = std::get_if<NodePtr<K>>(v);
    return p != nullptr ? p->get() : nullptr;
  }
}
template <typename K, typename V>
K* get_if(V* v) {
  return const_cast<K*>(ast::get_if<K>(static_cast<const V*>(v)));
}

// The kind K of a tagged kind; std::bad_variant_access when it holds another.
template <typename K, typename V>
const K& get(const V& v) {
  if constexpr (kHoldsInline<K, V>) {
    return std::get<K>(v);
  } else {
    return *std::get<NodePtr<K>>(v);
  }
}

template <typename K, typename V>
bool holds(const V& v) {
  return ast::get_if<K>(&v) != nullptr;
}

// The position of kind K (held inline or in the arena) among the
// alternatives of V: what `v.index()` is when v holds a K, for a switch.
template <typename K, typename V>
inline constexpr size_t kIndexOf = std::variant_npos;
template <typename K, typename... Ts>
inline constexpr size_t kIndexOf<K, std::variant<Ts...>> = [] {
  constexpr bool kInline[] = {std::is_same_v<K, Ts>...};
  constexpr bool kLinked[] = {std::is_same_v<NodePtr<K>, Ts>...};
  for (size_t i = 0; i < sizeof...(Ts); ++i) {
    if (kInline[i] || kLinked[i]) return i;
  }
  throw "not a kind of this variant";
}();

// The kind K of a tagged kind known to hold one (its index is kIndexOf<K>).
template <typename K, typename V>
const K& get_known(const V& v) {
  if constexpr (kHoldsInline<K, V>) {
    return *std::get_if<K>(&v);
  } else {
    return **std::get_if<NodePtr<K>>(&v);
  }
}

// std::visit over a tagged kind, handing the visitor the kind itself where
// the variant holds a link to it.
template <typename F, typename V>
decltype(auto) visit(F&& f, const V& v) {
  return std::visit(
      [&f](const auto& alt) -> decltype(auto) {
        if constexpr (kIsNodePtr<std::remove_cvref_t<decltype(alt)>>) {
          return f(*alt);
        } else {
          return f(alt);
        }
      },
      v);
}

// Where a local variable of a function lives in the function's frame: set
// on the nodes of function bodies after parsing (frame_slots.hpp), kNoSlot
// elsewhere and for names that are no local variable where they stand.
inline constexpr uint32_t kNoSlot = UINT32_MAX;

// A name as written.
struct Ident {
  std::string_view name;
  Span span;
};

// A string literal: its value after escapes; the span includes the quotes.
struct StrLit {
  std::string_view value;
  Span span;
};

// A written type such as `Number` or `List<Pitch>`.
struct TypeExpr {
  Ident name;
  [[no_unique_address]] NodeList<TypeExpr> args;
  Span span;
};

// ---- Expressions ----------------------------------------------------------

enum class UnaryOp : uint8_t { Neg, Not };

enum class BinOp : uint8_t { Or, And, Eq, Ne, Lt, Le, Gt, Ge, Add, Sub, Mul, Div, Rem };

struct NumberExpr {
  NumLit value;
  std::optional<UnitSuffix> unit;
};
struct StrExpr {
  std::string_view value;
};
struct BoolExpr {
  bool value = false;
};
struct NoteExpr {
  NoteLit note;
};
struct PitchClassExpr {
  PitchClassLit pitch_class;
};
struct IdentExpr {
  std::string_view name;
  uint32_t slot = kNoSlot;  // the local variable it reads
};
struct ListExpr {
  NodeList<Expr> items;
};
struct RangeExpr {
  ExprPtr start;
  ExprPtr end;
  bool inclusive = false;
};
struct UnaryExpr {
  UnaryOp op;
  ExprPtr operand;
};
struct BinaryExpr {
  BinOp op;
  ExprPtr left;
  ExprPtr right;
};
// Only a plain name can be called.
struct CallExpr {
  Ident callee;
  NodeList<Arg> args;
};
struct IndexExpr {
  ExprPtr base;
  ExprPtr index;
};
struct MemberExpr {
  ExprPtr base;
  Ident name;
};
struct IfElseExpr {
  ExprPtr cond;
  ExprPtr then;
  ExprPtr otherwise;
};
// Parentheses written in the source; nothing else adds or removes them.
struct ParenExpr {
  ExprPtr inner;
};
// Left by recovery where no valid expression was found.
struct ErrorExpr {};

// Calls and members, the largest kinds, are held out of line.
using ExprKind =
    std::variant<NumberExpr, StrExpr, BoolExpr, NoteExpr, PitchClassExpr, IdentExpr, ListExpr,
                 RangeExpr, UnaryExpr, BinaryExpr, NodePtr<CallExpr>, IndexExpr,
                 NodePtr<MemberExpr>, IfElseExpr, ParenExpr, ErrorExpr>;

struct Expr {
  [[no_unique_address]] ExprKind kind;
  Span span;

  Expr(ExprKind k, Span s);
  Expr(Expr&&) noexcept = default;
  Expr& operator=(Expr&&) noexcept = default;
};

// An argument of a call, an instrument slot or an effect entry.
struct Arg {
  NodePtr<Ident> name;
  Expr value;
  Span span;
};

// Defined once every alternative of ExprKind is complete.
inline Expr::Expr(ExprKind k, Span s) : kind(std::move(k)), span(s) {}

// Expressions are most of a tree: every kind held inline fits in three
// words, and the span lies in the tag's padding.
static_assert(sizeof(ExprKind) <= 32 && sizeof(Expr) <= 40);

// Visitors over a tagged kind end in a compile-time check, so a kind added
// to a variant without a case in every visitor does not compile: the last
// branch is `else { static_assert(kIsOneOf<K, ...>); }` naming the kinds the
// visitor skips on purpose (or `static_assert(std::is_same_v<K, Last>)`).
template <typename K, typename... Ks>
inline constexpr bool kIsOneOf = (std::is_same_v<K, Ks> || ...);

// The kinds with a left child (see left_spine_child).
template <typename K>
inline constexpr bool kIsLeftSpineKind = kIsOneOf<K, RangeExpr, BinaryExpr, IndexExpr, MemberExpr>;

// The left operand of a binary operator, the start of a range, or the base
// of a subscript or member; null for every other kind. Chains along these
// links grow with the length of the source, not with its nesting (`1 + 1 +
// ... + 1`, `a.b.c...`), so walks over the tree follow them with a loop.
const Expr* left_spine_child(const Expr& e);

// ---- Declarations -----------------------------------------------------------

// `let` or `const`, at top level or as a statement.
struct LetDecl {
  bool is_const = false;
  Ident name;
  NodePtr<TypeExpr> ty;
  Expr value;
  Span span;
  uint32_t slot = kNoSlot;  // the local variable it declares, in a function
};

// A parameter of a `fn` or `pattern` (`step: Duration = 1/8`).
struct Param {
  Ident name;
  NodePtr<TypeExpr> ty;
  ExprPtr default_value;  // "default" in the tree's JSON
  Span span;
};

struct Block {
  [[no_unique_address]] NodeList<Stmt> stmts;
  Span span;
};

// ---- Play modifiers, automation, effects ------------------------------------

// One point of an `automate` statement or a `bend` modifier.
struct AutoPoint {
  Expr at;
  Expr value;
  NodePtr<Ident> curve;
  Span span;
};

struct DurationMod {
  Expr value;
};
struct VelocityMod {
  Expr value;
};
struct ArticulationMod {
  Ident name;
};
struct TieMod {};
struct BendMod {
  NodeList<AutoPoint> points;
};

using ModifierKind = std::variant<DurationMod, VelocityMod, ArticulationMod, TieMod, BendMod>;

struct Modifier {
  [[no_unique_address]] ModifierKind kind;
  Span span;
};

// The target of an `automate` statement: `gain`, `eq[1].gain`, `synth.filter.cutoff`.
struct AutoPath {
  Ident head;
  std::optional<uint32_t> index;
  NodePtr<Ident> param;
  Span span;
};

// One entry of an `effects` block (`bypass reverb hall(mix: 0.2)`).
struct EffectItem {
  bool bypass = false;
  Ident kind;
  NodePtr<Ident> preset;
  [[no_unique_address]] NodeList<Arg> args;
  Span span;
};

// ---- Statements -----------------------------------------------------------

struct AssignStmt {
  Ident target;
  Expr value;
  uint32_t slot = kNoSlot;  // the local variable it assigns
};
struct TempoStmt {
  Expr value;
  ExprPtr ramp;
};
struct KeyStmt {
  PitchClassLit tonic;
  Span tonic_span;
  Ident mode;
};
struct SignatureStmt {
  uint32_t numerator = 0;
  uint32_t denominator = 0;
};
struct SeedStmt {
  Expr value;
};
struct TuningStmt {
  Expr value;
};
struct SwingStmt {
  Expr ratio;
  ExprPtr unit;
  NodePtr<Block> body;
};
// `instrument piano: GrandPiano { ... }` inside a composition.
struct TrackStmt {
  Ident name;
  Ident ty;
  Block body;
};
struct AudioTrackStmt {
  Ident name;
  Block body;
};
struct ClipOption {
  Ident name;
  Expr value;
};
struct ClipStmt {
  StrLit asset;
  NodeList<ClipOption> options;
};
struct BusStmt {
  Ident name;
  Block body;
};
struct MasterStmt {
  Block body;
};
struct MarkerStmt {
  Expr name;
  ExprPtr at;
};
// `play` (is_chord false) or `chord` (true).
struct PlayStmt {
  bool is_chord = false;
  Expr what;
  NodeList<Modifier> modifiers;
};
struct RestStmt {
  Expr duration;
};
struct SequenceStmt {
  Block body;
};
struct VoiceStmt {
  Block body;
};
struct ParallelStmt {
  Block body;
};
struct AtStmt {
  Expr position;
  Block body;
};
struct RepeatStmt {
  Expr count;
  Block body;
};
struct ForStmt {
  Ident var;
  Expr iter;
  Block body;
  uint32_t slot = kNoSlot;  // the loop variable's, in a function
};
// An `else if` is stored as an `otherwise` block holding exactly that one
// `if` statement, with the block's span equal to the statement's span.
struct IfStmt {
  Expr cond;
  Block then;
  NodePtr<Block> otherwise;
};
struct TupletStmt {
  Expr n;
  Expr m;
  Block body;
};
struct TransposeStmt {
  Expr interval;
  NodePtr<Block> body;
};
struct ReturnStmt {
  ExprPtr value;
};
struct EffectsStmt {
  NodeList<EffectItem> items;
};
struct AutomateStmt {
  AutoPath target;
  NodeList<AutoPoint> points;
};
struct SendStmt {
  Ident bus;
  ExprPtr gain;
  bool pre_fader = false;
};
struct DefaultStmt {
  Ident what;
  Expr value;
};
// A named setting line in a track, bus or master body (`gain -3dB`).
struct SettingStmt {
  Ident name;
  ExprPtr value;
};
struct ExprStmt {
  Expr expr;
};

// Every kind is held out of line, so a statement in a block's list is small
// whatever its kind.
using StmtKind = std::variant<
    NodePtr<LetDecl>, NodePtr<AssignStmt>, NodePtr<TempoStmt>, NodePtr<KeyStmt>,
    NodePtr<SignatureStmt>, NodePtr<SeedStmt>, NodePtr<TuningStmt>, NodePtr<SwingStmt>,
    NodePtr<TrackStmt>, NodePtr<AudioTrackStmt>, NodePtr<ClipStmt>, NodePtr<BusStmt>,
    NodePtr<MasterStmt>, NodePtr<MarkerStmt>, NodePtr<PlayStmt>, NodePtr<RestStmt>,
    NodePtr<SequenceStmt>, NodePtr<VoiceStmt>, NodePtr<ParallelStmt>, NodePtr<AtStmt>,
    NodePtr<RepeatStmt>, NodePtr<ForStmt>, NodePtr<IfStmt>, NodePtr<TupletStmt>,
    NodePtr<TransposeStmt>, NodePtr<ReturnStmt>, NodePtr<EffectsStmt>, NodePtr<AutomateStmt>,
    NodePtr<SendStmt>, NodePtr<DefaultStmt>, NodePtr<SettingStmt>, NodePtr<ExprStmt>>;

struct Stmt {
  [[no_unique_address]] StmtKind kind;
  Span span;
};

static_assert(sizeof(Stmt) <= 24 && sizeof(Block) <= 24);

// ---- Instruments ------------------------------------------------------------

// `node osc = saw(freq: note.freq)` inside an instrument graph.
struct GraphNode {
  Ident name;
  Expr value;
  Span span;
};

struct ModelMember {
  Ident name;
};
struct PresetMember {
  Ident name;
};
struct ParamMember {
  Ident name;  // dotted names joined with '.' (`filter.cutoff`)
  Expr value;
};
struct SlotMember {
  Ident slot;
  Ident kind;
  NodeList<Arg> args;
};
struct GraphMember {
  NodeList<GraphNode> nodes;
  ExprPtr out;
  Span span;  // the graph block; its end places the closing brace
};

// Held out of line, as statement kinds are.
using InstrMemberKind =
    std::variant<NodePtr<ModelMember>, NodePtr<PresetMember>, NodePtr<ParamMember>,
                 NodePtr<SlotMember>, NodePtr<GraphMember>>;

struct InstrMember {
  [[no_unique_address]] InstrMemberKind kind;
  Span span;
};

// ---- Items and the file -------------------------------------------------------

// `import std.music`
struct Import {
  [[no_unique_address]] NodeList<Ident> path;
  Span span;

  // The module name: the path's names joined by ".".
  std::string dotted() const;
};

struct FnItem {
  Ident name;
  NodeList<Param> params;
  NodePtr<TypeExpr> ret;
  Block body;
  Span span;
  // The local variables of a call's frame, the parameters first in their
  // order; kNoSlot when the body's names are not laid out in slots.
  uint32_t frame_slots = kNoSlot;
};

struct PatternItem {
  Ident name;
  NodeList<Param> params;
  Block body;
  Span span;
};

struct InstrumentItem {
  Ident name;
  NodePtr<Ident> base;
  [[no_unique_address]] NodeList<InstrMember> members;
  Span span;
};

struct CompositionItem {
  StrLit title;
  Block body;
  Span span;
};

// Held out of line, as statement kinds are.
using Item = std::variant<NodePtr<Import>, NodePtr<LetDecl>, NodePtr<FnItem>, NodePtr<PatternItem>,
                          NodePtr<InstrumentItem>, NodePtr<CompositionItem>>;

// The span of any item (every variant carries one).
Span item_span(const Item& item);

// The version line, "tonvel 0.1".
struct Version {
  uint32_t major = 0;
  uint32_t minor = 0;
  Span span;
};

struct File {
  // The nodes the tree links to. Declared first, so it is destroyed last,
  // after everything that points into it.
  std::unique_ptr<NodeArena> arena;
  std::optional<Version> version;
  std::vector<Item> items;
  Span span;
};

}  // namespace tonvel_parser::ast
