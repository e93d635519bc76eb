/*
 * Walks a parsed file's syntax tree depth first and hands each span it finds to one callback, a
 * node's own span before those of its children. The overloads of walk recurse through files,
 * items, statements, blocks and expressions, while walk_opt, walk_all and walk_any unwrap
 * optionals, node pointers and node lists so each field reaches the right overload. Statement and
 * expression kinds are told apart at compile time inside ast::visit, and static_asserts list the
 * kinds that need no special handling. The callback is the only state, and the walk neither
 * changes the tree nor stops early.
 */
#pragma once
// Visits every span of a syntax tree, for the fuzz target's bounds check.
// Cheaper than writing the tree's document for each input.

#include <functional>

#include "tonvel_parser/ast.hpp"

namespace tonvel_parser::fuzzing {

using ast::Span;
using SpanFn = std::function<void(const Span&)>;

// Declared ahead because expressions, blocks and statements refer to one another and the templates
// below call these overloads before their bodies appear.
inline void walk(const ast::Expr& e, const SpanFn& f);
inline void walk(const ast::Block& b, const SpanFn& f);
inline void walk(const ast::Stmt& s, const SpanFn& f);

// A name carries only its own span, so it is the leaf the other overloads reach.
inline void walk(const ast::Ident& i, const SpanFn& f) { f(i.span); }

// A type's arguments are themselves types, so this recurses for generic types nested to any depth.
inline void walk(const ast::TypeExpr& t, const SpanFn& f) {
  f(t.span);
  walk(t.name, f);
  for (const auto& a : t.args) walk(a, f);
}

// The name is optional, so a positional argument yields only its own span and its value's spans.
inline void walk(const ast::Arg& a, const SpanFn& f) {
  f(a.span);
  if (a.name) walk(*a.name, f);
  walk(a.value, f);
}

inline void walk(const ast::AutoPoint& p, const SpanFn& f) {
  f(p.span);
  walk(p.at, f);
  walk(p.value, f);
  if (p.curve) walk(*p.curve, f);
}

// An empty optional yields no call to the callback.
template <class T>
void walk_opt(const std::optional<T>& v, const SpanFn& f) {
  if (v) walk(*v, f);
}

// A null node pointer is skipped in the same way, which lets fields that may be left unset share
// one call site.
template <class T>
void walk_opt(const ast::NodePtr<T>& v, const SpanFn& f) {
  if (v) walk(*v, f);
}

// Elements are visited in list order, so spans come out in the order the list holds them.
template <class T>
void walk_all(const ast::NodeList<T>& v, const SpanFn& f) {
  for (const auto& x : v) walk(x, f);
}

// For `a + b` the callback gets the binary expression's span, then the span of `a`, then the span
// of `b`, since children are visited after their parent.
inline void walk(const ast::Expr& e, const SpanFn& f) {
  f(e.span);
  ast::visit(
      [&](const auto& k) {
        using K = std::decay_t<decltype(k)>;
        if constexpr (std::is_same_v<K, ast::ListExpr>) {
          walk_all(k.items, f);
        } else if constexpr (std::is_same_v<K, ast::RangeExpr>) {
          // The range's bounds are dereferenced without a test, so this branch counts on both
          // being set.
          walk(*k.start, f);
          walk(*k.end, f);
        } else if constexpr (std::is_same_v<K, ast::UnaryExpr>) {
          walk(*k.operand, f);
        } else if constexpr (std::is_same_v<K, ast::BinaryExpr>) {
          walk(*k.left, f);
          walk(*k.right, f);
        } else if constexpr (std::is_same_v<K, ast::CallExpr>) {
          walk(k.callee, f);
          walk_all(k.args, f);
        } else if constexpr (std::is_same_v<K, ast::IndexExpr>) {
          walk(*k.base, f);
          walk(*k.index, f);
        } else if constexpr (std::is_same_v<K, ast::MemberExpr>) {
          walk(*k.base, f);
          walk(k.name, f);
        } else if constexpr (std::is_same_v<K, ast::IfElseExpr>) {
          walk(*k.cond, f);
          walk(*k.then, f);
          walk(*k.otherwise, f);
        } else if constexpr (std::is_same_v<K, ast::ParenExpr>) {
          walk(*k.inner, f);
        } else {
          // No child expression and no span beyond the expression's own.
          static_assert(ast::kIsOneOf<K, ast::NumberExpr, ast::StrExpr, ast::BoolExpr,
                                      ast::NoteExpr, ast::PitchClassExpr, ast::IdentExpr,
                                      ast::ErrorExpr>);
        }
      },
      e.kind);
}

// Declared here because the statement walk below calls it and it in turn calls the overloads
// defined after it.
template <class T>
void walk_any(const T& v, const SpanFn& f);

inline void walk(const ast::LetDecl& d, const SpanFn& f) {
  f(d.span);
  walk(d.name, f);
  walk_opt(d.ty, f);
  walk(d.value, f);
}

// The statement's span comes first, then the spans held by the fields of whichever kind the
// variant holds.
inline void walk(const ast::Stmt& s, const SpanFn& f) {
  f(s.span);
  ast::visit(
      [&](const auto& k) {
        using K = std::decay_t<decltype(k)>;
        // Every field that holds a span-carrying node, whatever the kind.
        if constexpr (std::is_same_v<K, ast::LetDecl>) {
          walk(k, f);
        } else if constexpr (std::is_same_v<K, ast::KeyStmt>) {
          // The tonic is no node of its own, only a span, so it goes straight to the callback.
          f(k.tonic_span);
          walk(k.mode, f);
        } else if constexpr (std::is_same_v<K, ast::ClipStmt>) {
          f(k.asset.span);
          for (const auto& o : k.options) {
            walk(o.name, f);
            walk(o.value, f);
          }
        } else if constexpr (std::is_same_v<K, ast::PlayStmt>) {
          walk(k.what, f);
          for (const auto& m : k.modifiers) {
            f(m.span);
            // Each modifier holds at most one of these kinds, so at most one of the four tests
            // reaches a child besides the modifier's own span.
            if (const auto* d = ast::get_if<ast::DurationMod>(&m.kind)) walk(d->value, f);
            if (const auto* v = ast::get_if<ast::VelocityMod>(&m.kind)) walk(v->value, f);
            if (const auto* a = ast::get_if<ast::ArticulationMod>(&m.kind)) walk(a->name, f);
            if (const auto* b = ast::get_if<ast::BendMod>(&m.kind)) walk_all(b->points, f);
          }
        } else if constexpr (std::is_same_v<K, ast::EffectsStmt>) {
          for (const auto& e : k.items) {
            f(e.span);
            walk(e.kind, f);
            walk_opt(e.preset, f);
            walk_all(e.args, f);
          }
        } else if constexpr (std::is_same_v<K, ast::AutomateStmt>) {
          f(k.target.span);
          walk(k.target.head, f);
          walk_opt(k.target.param, f);
          walk_all(k.points, f);
        } else {
          // The remaining kinds: names, expressions and blocks in fields.
          static_assert(ast::kIsOneOf<K, ast::AssignStmt, ast::TempoStmt, ast::SignatureStmt,
                                      ast::SeedStmt, ast::TuningStmt, ast::SwingStmt,
                                      ast::TrackStmt, ast::AudioTrackStmt, ast::BusStmt,
                                      ast::MasterStmt, ast::MarkerStmt, ast::RestStmt,
                                      ast::SequenceStmt, ast::VoiceStmt, ast::ParallelStmt,
                                      ast::AtStmt, ast::RepeatStmt, ast::ForStmt, ast::IfStmt,
                                      ast::TupletStmt, ast::TransposeStmt, ast::ReturnStmt,
                                      ast::SendStmt, ast::DefaultStmt, ast::SettingStmt,
                                      ast::ExprStmt>);
          // Each test compiles only for kinds that have the field, so a single branch covers every
          // listed kind; fields that may be absent go through walk_opt or walk_any.
          if constexpr (requires { k.name; }) walk_any(k.name, f);
          if constexpr (requires { k.target; }) walk(k.target, f);
          if constexpr (requires { k.value; }) walk_any(k.value, f);
          if constexpr (requires { k.ramp; }) walk_opt(k.ramp, f);
          if constexpr (requires { k.ratio; }) walk(k.ratio, f);
          if constexpr (requires { k.unit; }) walk_opt(k.unit, f);
          if constexpr (requires { k.ty; }) walk(k.ty, f);
          if constexpr (requires { k.at; }) walk_opt(k.at, f);
          if constexpr (requires { k.duration; }) walk(k.duration, f);
          if constexpr (requires { k.position; }) walk(k.position, f);
          if constexpr (requires { k.count; }) walk(k.count, f);
          if constexpr (requires { k.var; }) walk(k.var, f);
          if constexpr (requires { k.iter; }) walk(k.iter, f);
          if constexpr (requires { k.cond; }) walk(k.cond, f);
          if constexpr (requires { k.then; }) walk(k.then, f);
          if constexpr (requires { k.otherwise; }) walk_opt(k.otherwise, f);
          if constexpr (requires { k.n; }) walk(k.n, f);
          if constexpr (requires { k.m; }) walk(k.m, f);
          if constexpr (requires { k.interval; }) walk(k.interval, f);
          if constexpr (requires { k.bus; }) walk(k.bus, f);
          if constexpr (requires { k.gain; }) walk_opt(k.gain, f);
          if constexpr (requires { k.what; }) walk(k.what, f);
          if constexpr (requires { k.expr; }) walk(k.expr, f);
          // A body may be a block, an optional or a node pointer depending on the kind, and
          // walk_any picks the fitting call.
          if constexpr (requires { k.body; }) walk_any(k.body, f);
        }
      },
      s.kind);
}

// Node pointers and anything with has_value are unwrapped through walk_opt; everything else is
// passed straight to the matching walk overload.
template <class T>
void walk_any(const T& v, const SpanFn& f) {
  if constexpr (ast::kIsNodePtr<T> || requires { v.has_value(); }) {
    walk_opt(v, f);
  } else {
    walk(v, f);
  }
}

inline void walk(const ast::Block& b, const SpanFn& f) {
  f(b.span);
  walk_all(b.stmts, f);
}

// Entry point for a whole parse: the file's span, the optional version's span, then every item in
// order.
inline void walk(const ast::File& file, const SpanFn& f) {
  f(file.span);
  if (file.version) f(file.version->span);
  for (const auto& item : file.items) {
    ast::visit(
        [&](const auto& it) {
          using K = std::decay_t<decltype(it)>;
          // Every item kind has its own span, which is reported before the test on its kind.
          f(it.span);
          if constexpr (std::is_same_v<K, ast::Import>) {
            walk_all(it.path, f);
          } else if constexpr (std::is_same_v<K, ast::LetDecl>) {
            walk(it, f);
          } else if constexpr (std::is_same_v<K, ast::FnItem> || std::is_same_v<K, ast::PatternItem>) {
            walk(it.name, f);
            for (const auto& p : it.params) {
              f(p.span);
              walk(p.name, f);
              walk_opt(p.ty, f);
              walk_opt(p.default_value, f);
            }
            walk(it.body, f);
          } else if constexpr (std::is_same_v<K, ast::CompositionItem>) {
            f(it.title.span);
            walk(it.body, f);
          } else {
            // The item variant has no other kind left, so an added one fails to build until it
            // gets a branch.
            static_assert(std::is_same_v<K, ast::InstrumentItem>);
            walk(it.name, f);
            walk_opt(it.base, f);
            for (const auto& m : it.members) {
              f(m.span);
              ast::visit(
                  [&](const auto& mk) {
                    using M = std::decay_t<decltype(mk)>;
                    if constexpr (std::is_same_v<M, ast::SlotMember>) {
                      walk(mk.slot, f);
                      walk(mk.kind, f);
                      walk_all(mk.args, f);
                    } else if constexpr (std::is_same_v<M, ast::GraphMember>) {
                      // A graph member has a span of its own besides the member's span reported
                      // above, and both go to the callback.
                      f(mk.span);
                      for (const auto& n : mk.nodes) {
                        f(n.span);
                        walk(n.name, f);
                        walk(n.value, f);
                      }
                      walk_opt(mk.out, f);
                    } else {
                      static_assert(ast::kIsOneOf<M, ast::ModelMember, ast::PresetMember,
                                                  ast::ParamMember>);
                      walk(mk.name, f);
                      // Of the three kinds only a parameter member holds a value expression.
                      if constexpr (std::is_same_v<M, ast::ParamMember>) walk(mk.value, f);
                    }
                  },
                  m.kind);
            }
          }
        },
        item);
  }
}

}  // namespace tonvel_parser::fuzzing
