#pragma once
// The syntax tree of one Tonvel source file.
//
// Plain data: the parser builds it, everything else only reads it. Each node
// owns its children (no parent links, no sharing), except that child
// expressions inside expressions live in the file's ExprArena and are
// reached through ExprPtr links; lists keep source order.
// Tagged kinds are std::variant in the declaration order of their tags, so
// `kind.index()` is the tag's position.

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <type_traits>
#include <utility>
#include <variant>
#include <vector>

#include "tonvel_ir/diag/span.hpp"
#include "tonvel_lexer/token.hpp"
#include "tonvel_parser/expr_arena.hpp"

namespace tonvel_parser::ast {

using tonvel_ir::diag::Span;
using tonvel_lexer::NoteLit;
using tonvel_lexer::NumLit;
using tonvel_lexer::PitchClassLit;
using tonvel_lexer::UnitSuffix;

struct Expr;
struct Stmt;
struct Arg;

// A name as written.
struct Ident {
  std::string name;
  Span span;
};

// A string literal: its value after escapes; the span includes the quotes.
struct StrLit {
  std::string value;
  Span span;
};

// A written type such as `Number` or `List<Pitch>`.
struct TypeExpr {
  Ident name;
  std::vector<TypeExpr> args;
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
  std::string value;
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
  std::string name;
};
struct ListExpr {
  std::vector<Expr> items;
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
  std::vector<Arg> args;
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

using ExprKind = std::variant<NumberExpr, StrExpr, BoolExpr, NoteExpr, PitchClassExpr, IdentExpr,
                              ListExpr, RangeExpr, UnaryExpr, BinaryExpr, CallExpr, IndexExpr,
                              MemberExpr, IfElseExpr, ParenExpr, ErrorExpr>;

struct Expr {
  ExprKind kind;
  Span span;

  Expr(ExprKind k, Span s);
  Expr(Expr&&) noexcept = default;
  Expr& operator=(Expr&&) noexcept = default;
};

// An argument of a call, an instrument slot or an effect entry.
struct Arg {
  std::optional<Ident> name;
  Expr value;
  Span span;
};

// Defined once every alternative of ExprKind is complete.
inline Expr::Expr(ExprKind k, Span s) : kind(std::move(k)), span(s) {}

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
  std::optional<TypeExpr> ty;
  Expr value;
  Span span;
};

// A parameter of a `fn` or `pattern` (`step: Duration = 1/8`).
struct Param {
  Ident name;
  std::optional<TypeExpr> ty;
  std::optional<Expr> default_value;  // "default" in the tree's JSON
  Span span;
};

struct Block {
  std::vector<Stmt> stmts;
  Span span;
};

// ---- Play modifiers, automation, effects ------------------------------------

// One point of an `automate` statement or a `bend` modifier.
struct AutoPoint {
  Expr at;
  Expr value;
  std::optional<Ident> curve;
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
  std::vector<AutoPoint> points;
};

using ModifierKind = std::variant<DurationMod, VelocityMod, ArticulationMod, TieMod, BendMod>;

struct Modifier {
  ModifierKind kind;
  Span span;
};

// The target of an `automate` statement: `gain`, `eq[1].gain`, `synth.filter.cutoff`.
struct AutoPath {
  Ident head;
  std::optional<uint32_t> index;
  std::optional<Ident> param;
  Span span;
};

// One entry of an `effects` block (`bypass reverb hall(mix: 0.2)`).
struct EffectItem {
  bool bypass = false;
  Ident kind;
  std::optional<Ident> preset;
  std::vector<Arg> args;
  Span span;
};

// ---- Statements -----------------------------------------------------------

struct AssignStmt {
  Ident target;
  Expr value;
};
struct TempoStmt {
  Expr value;
  std::optional<Expr> ramp;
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
  std::optional<Expr> unit;
  std::optional<Block> body;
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
  std::vector<ClipOption> options;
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
  std::optional<Expr> at;
};
// `play` (is_chord false) or `chord` (true).
struct PlayStmt {
  bool is_chord = false;
  Expr what;
  std::vector<Modifier> modifiers;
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
};
// An `else if` is stored as an `otherwise` block holding exactly that one
// `if` statement, with the block's span equal to the statement's span.
struct IfStmt {
  Expr cond;
  Block then;
  std::optional<Block> otherwise;
};
struct TupletStmt {
  Expr n;
  Expr m;
  Block body;
};
struct TransposeStmt {
  Expr interval;
  std::optional<Block> body;
};
struct ReturnStmt {
  std::optional<Expr> value;
};
struct EffectsStmt {
  std::vector<EffectItem> items;
};
struct AutomateStmt {
  AutoPath target;
  std::vector<AutoPoint> points;
};
struct SendStmt {
  Ident bus;
  std::optional<Expr> gain;
  bool pre_fader = false;
};
struct DefaultStmt {
  Ident what;
  Expr value;
};
// A named setting line in a track, bus or master body (`gain -3dB`).
struct SettingStmt {
  Ident name;
  std::optional<Expr> value;
};
struct ExprStmt {
  Expr expr;
};

using StmtKind =
    std::variant<LetDecl, AssignStmt, TempoStmt, KeyStmt, SignatureStmt, SeedStmt, TuningStmt,
                 SwingStmt, TrackStmt, AudioTrackStmt, ClipStmt, BusStmt, MasterStmt, MarkerStmt,
                 PlayStmt, RestStmt, SequenceStmt, VoiceStmt, ParallelStmt, AtStmt, RepeatStmt,
                 ForStmt, IfStmt, TupletStmt, TransposeStmt, ReturnStmt, EffectsStmt,
                 AutomateStmt, SendStmt, DefaultStmt, SettingStmt, ExprStmt>;

struct Stmt {
  StmtKind kind;
  Span span;
};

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
  std::vector<Arg> args;
};
struct GraphMember {
  std::vector<GraphNode> nodes;
  std::optional<Expr> out;
  Span span;  // the graph block; its end places the closing brace
};

using InstrMemberKind =
    std::variant<ModelMember, PresetMember, ParamMember, SlotMember, GraphMember>;

struct InstrMember {
  InstrMemberKind kind;
  Span span;
};

// ---- Items and the file -------------------------------------------------------

// `import std.music`
struct Import {
  std::vector<Ident> path;
  Span span;

  // The module name: the path's names joined by ".".
  std::string dotted() const;
};

struct FnItem {
  Ident name;
  std::vector<Param> params;
  std::optional<TypeExpr> ret;
  Block body;
  Span span;
};

struct PatternItem {
  Ident name;
  std::vector<Param> params;
  Block body;
  Span span;
};

struct InstrumentItem {
  Ident name;
  std::optional<Ident> base;
  std::vector<InstrMember> members;
  Span span;
};

struct CompositionItem {
  StrLit title;
  Block body;
  Span span;
};

using Item = std::variant<Import, LetDecl, FnItem, PatternItem, InstrumentItem, CompositionItem>;

// The span of any item (every variant carries one).
Span item_span(const Item& item);

// The version line, "tonvel 0.1".
struct Version {
  uint32_t major = 0;
  uint32_t minor = 0;
  Span span;
};

struct File {
  // The expressions the items' expressions point to. Declared first, so it
  // is destroyed last, after everything that points into it.
  std::unique_ptr<ExprArena> arena;
  std::optional<Version> version;
  std::vector<Item> items;
  Span span;
};

}  // namespace tonvel_parser::ast
