// The completion cases decided by the block and the position of the cursor,
// reached when the word before the cursor asks for nothing in particular.

#include <fmt/format.h>

#include <algorithm>
#include <string>

#include "services/callables.hpp"
#include "services/completer.hpp"
#include "services/completion_tables.hpp"
#include "services/tokens.hpp"
#include "tonvel_compiler/services/registry_text.hpp"
#include "tonvel_semantics/builtins.hpp"
#include "tonvel_semantics/types.hpp"

namespace tonvel_compiler::services::detail {
namespace {

using tonvel_semantics::resolve::DefKind;

}  // namespace

// Offers every name in the evaluator's type table, with "type" as both the kind and the detail.
void Completer::type_items() {
  for (std::string_view t : tonvel_semantics::eval::kTypeNames) add(t, "type", "type");
}

// A ":" that starts a type: after a parameter of a `fn` or `pattern`
// definition, or in `let name:` and `const name:`.
bool Completer::annotation_colon() const {
  // The parameter case: the innermost open call's "(" sits at index call->second, so the token two
  // before it is the word ahead of the callee, as in `fn name(`. The `>= 2` check keeps that index
  // in range.
  if (p2_ && ctx_.call && ctx_.call->second >= 2) {
    const auto& head = tokens_[ctx_.call->second - 2];
    if (is_ident(head, "fn") || is_ident(head, "pattern")) return true;
  }
  // This assumes the colon is the last token, which general_cases checks first. The name is then
  // at n_ - 2 and the keyword at n_ - 3, so at least three tokens are needed.
  return n_ >= 3 && (is_ident(tokens_[n_ - 3], "let") || is_ident(tokens_[n_ - 3], "const"));
}

void Completer::statement_items() {
  // Keywords are added first, in table order. The final filter keeps the first item of each label,
  // so a keyword wins over a pattern or parameter of the same name.
  for (std::string_view k : statement_keywords(ctx_.block.kind)) add(k, "keyword", "");
  const BlockKind b = ctx_.block.kind;
  if (b == BlockKind::Composition || b == BlockKind::Track || b == BlockKind::Pattern) {
    // Only blocks that hold track statements offer pattern definitions, each inserted as "name(".
    for (const auto& def : indexed_.index.defs) {
      if (def.kind == DefKind::Pattern) {
        add(def.name, "pattern", def.detail, fmt::format("{}(", def.name));
      }
    }
  }
  // When model_engine() yields an engine, its parameters are offered as statement words.
  if (const auto* engine = model_engine()) {
    // A dotted parameter's group ("osc" of "osc.wave") is offered once,
    // just before its first parameter.
    std::vector<std::string_view> groups;
    for (const auto& p : engine->params) {
      const std::string_view name = p.name;
      if (const auto dot = name.find('.'); dot != std::string_view::npos) {
        const std::string_view group = name.substr(0, dot);
        // A group is skipped when some parameter carries the group's own name, since that one is
        // offered anyway. For params "osc.wave" and "osc.tune", "osc" is added once before
        // "osc.wave", and `groups` stops it repeating at "osc.tune".
        const bool named = std::any_of(engine->params.begin(), engine->params.end(),
                                       [&](const auto& q) { return q.name == group; });
        if (!named && std::find(groups.begin(), groups.end(), group) == groups.end()) {
          groups.push_back(group);
          add(group, "parameter", "slot");
        }
      }
      add(p.name, "parameter", param_detail(p));
    }
  }
}

void Completer::argument_items() {
  // Reached only when ctx_.call is set, which general_cases checks, so this dereference holds.
  // callee is the call's name and paren is the index of its "(".
  const auto& [callee, paren] = *ctx_.call;
  switch (ctx_.block.kind) {
    case BlockKind::Effects:
      // Each effect parameter is inserted as "name: ". "mix" is appended only when the effect does
      // not declare it itself.
      if (const auto* effect = effect_of_call(tokens_, paren, registry_)) {
        bool has_mix = false;
        for (const auto& p : effect->params) {
          add(p.name, "parameter", param_detail(p), fmt::format("{}: ", p.name));
          has_mix = has_mix || p.name == "mix";
        }
        if (!has_mix) {
          add("mix", "parameter", mix_detail(*effect), "mix: ");
        }
      }
      break;
    case BlockKind::Graph:
      if (const auto* node = registry_.patch_node(callee)) {
        for (const auto& port : node->ports) {
          add(port.name, "parameter", fmt::format("{} — {}", unit_word(port.unit), port.doc),
              fmt::format("{}: ", port.name));
        }
      }
      break;
    case BlockKind::Instrument:
      // `osc(wave: ...)` inside an instrument: the parameters of group `osc`.
      if (const auto* engine = model_engine(); engine && paren >= 2 && is_ident(tokens_[paren - 2])) {
        const std::string group = std::string(tokens_[paren - 2].text()) + ".";
        for (const auto& p : engine->params) {
          if (!p.name.starts_with(group)) continue;
          const std::string rest = p.name.substr(group.size());
          add(rest, "parameter", param_detail(p), fmt::format("{}: ", rest));
        }
      }
      break;
    default:
      break;
  }
  // In every block, the parameters of each module callable that visit_callables matches to the
  // callee are added as named arguments.
  visit_callables(indexed_.modules, callee, [&](std::string_view, const auto& params) {
    for (const auto& param : params) {
      add(param.name.name, "parameter", "argument", fmt::format("{}: ", param.name.name));
    }
    return false;
  });
}

// Visible definitions, the most recent first.
void Completer::definition_items() {
  const auto& defs = indexed_.index.defs;
  // Clamped at zero so that a cursor at offset 0 does not wrap the unsigned subtraction.
  const std::uint32_t before = offset_ > 0 ? offset_ - 1 : 0;
  // The list is walked from last to first. Since the filter keeps the first label, a later
  // definition of a name hides an earlier one.
  for (auto it = defs.rbegin(); it != defs.rend(); ++it) {
    const auto& def = *it;
    // A scoped definition is skipped if its scope is in another file, if the scope ends at or
    // before `before`, or if its name ends past the word being typed. Example: with scope [10, 50)
    // and offset 30, before is 29 and max is 29 < 50, so it is visible. With offset 51, before is
    // 50 >= 50, so it is hidden. Unscoped definitions always pass.
    if (def.scope && (def.scope->file != 0 || std::max(def.scope->start, before) >= def.scope->end ||
                      def.name_span.end > ctx_.prefix_start)) {
      continue;
    }
    // Kinds not listed here, such as patterns and buses, are not offered as expression words.
    switch (def.kind) {
      case DefKind::Constant: add(def.name, "constant", def.detail); break;
      case DefKind::Variable:
      case DefKind::Parameter:
      case DefKind::Node: add(def.name, "variable", def.detail); break;
      case DefKind::Function:
        add(def.name, "function", def.detail, fmt::format("{}(", def.name));
        break;
      default: break;
    }
  }
}

void Completer::expression_items() {
  // Modifiers of a `play` or `chord` statement after its first word.
  std::size_t line_start = 0;
  // Steps back to the first token of the cursor's line. If no token qualifies, line_start stays 0.
  for (std::size_t i = n_; i-- > 0;) {
    if (first_on_line(tokens_, i)) {
      line_start = i;
      break;
    }
  }
  // Modifiers need the line to start with play or chord, at least one more token after it, and no
  // open call.
  if (n_ > 0 && line_start + 1 < n_ && !ctx_.call &&
      (is_ident(tokens_[line_start], "play") || is_ident(tokens_[line_start], "chord"))) {
    for (std::string_view m : play_modifiers()) add(m, "keyword", "play modifier");
    for (std::string_view a : articulations()) add(a, "keyword", "articulation");
  }
  if (ctx_.block.kind == BlockKind::Graph) {
    add("note", "value", "note.freq, note.pitch, note.velocity, note.gate, note.time");
    for (const auto& node : registry_.patch_nodes) {
      add(node.kind, "node", fmt::format("{} — {}", node.category, node.doc),
          fmt::format("{}(", node.kind));
    }
  }
  if (const auto* engine = model_engine(); engine && last_ && is_ident(*last_)) {
    // The values of a choice parameter after its (possibly dotted) name.
    std::string path(last_->text());
    std::size_t first = n_ - 1;
    // Gathers a dotted path by stepping back over "ident ." pairs on one line. With last_ = "wave"
    // after "osc .", the path becomes "osc.wave". `first >= 2` keeps the indices in range, and a
    // line break on either side of a dot stops the walk.
    while (first >= 2 && tokens_[first - 1].kind == TokenKind::Dot && is_ident(tokens_[first - 2]) &&
           !tokens_[first - 1].newline_before && !tokens_[first].newline_before) {
      path = std::string(tokens_[first - 2].text()) + "." + path;
      first -= 2;
    }
    for (const auto& p : engine->params) {
      // Only a Choice parameter whose full name equals the path contributes its choices.
      if (p.name != path || p.unit != tonvel_ir::registry::ParamUnit::Choice) continue;
      for (const auto& choice : p.choices) add(choice, "value", fmt::format("choice of {}", p.name));
    }
  }
  // Definitions come before built-ins and keywords, so a user name shadows a built-in with the
  // same label.
  definition_items();
  for (const auto& b : tonvel_semantics::builtins::table()) {
    add(b.name, "function", b.signature, fmt::format("{}(", b.name));
  }
  for (std::string_view c : tonvel_semantics::builtins::words()) add(c, "constant", "built-in");
  for (std::string_view k : expression_keywords()) add(k, "keyword", "");
}

void Completer::general_cases() {
  const BlockKind b = ctx_.block.kind;
  // Outside a call, an effects block offers only effect kinds, plus "bypass" at a statement start,
  // and nothing else.
  if (b == BlockKind::Effects && !ctx_.call) {
    if (ls_) add("bypass", "keyword", "declare the effect bypassed");
    for (const auto& e : registry_.effects) {
      add(e.kind, "effect", fmt::format("{} — {}", e.title, e.doc));
    }
    return;
  }
  // A return type follows "->".
  if (last_ && last_->kind == TokenKind::Arrow) {
    type_items();
    return;
  }
  if (last_ && last_->kind == TokenKind::Colon && annotation_colon()) {
    type_items();
    return;
  }
  // At a statement start, only Fn, Effects (inside a call here) and Automate blocks go on to
  // expressions. Every other block stops with its statement words.
  if (ls_) {
    statement_items();
    if (b != BlockKind::Fn && b != BlockKind::Effects && b != BlockKind::Automate) return;
  }
  // Named arguments are offered only right after "(" or "," of an open named call.
  if (last_ && ctx_.call &&
      (last_->kind == TokenKind::LParen || last_->kind == TokenKind::Comma)) {
    argument_items();
  }
  expression_items();
}

}  // namespace tonvel_compiler::services::detail
