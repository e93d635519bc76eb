// Signature help: the signature of the innermost named call around the
// cursor, looked up as user functions and patterns first, then the effect
// of an effects block, a patch node of a graph, and the built-ins.

#include <fmt/format.h>
#include <fmt/ranges.h>

#include <algorithm>
#include <optional>
#include <string>

#include "services/callables.hpp"
#include "services/tokens.hpp"
#include "tonvel_compiler/services/context.hpp"
#include "tonvel_compiler/services/registry_text.hpp"
#include "tonvel_compiler/services/services.hpp"
#include "tonvel_parser/expr_text.hpp"
#include "tonvel_semantics/builtins.hpp"

namespace tonvel_compiler::services {
namespace {

using tonvel_lexer::Token;
using tonvel_lexer::TokenKind;

// Where the cursor stands among the call's arguments: commas and `name:`
// count only directly inside the call's own parentheses.
struct ArgumentPosition {
  // Counts only commas at depth 0 inside the call's parentheses. This count picks the positional
  // parameter.
  std::uint32_t commas = 0;
  // The identifier before the latest depth-0 colon. It is cleared by each later depth-0 comma, and
  // by a colon that follows something other than an identifier.
  std::optional<std::string> name;
};

// First counts the tokens that end at or before the cursor, stopping at Eof. Then it scans from
// just after the call's parenthesis; all three kinds of bracket raise and lower the depth. For
// `f(a, g(b, c), d: |` the result is 2 commas and the name `d`.
ArgumentPosition argument_position(const std::vector<Token>& tokens, std::size_t paren,
                                   std::uint32_t offset) {
  std::size_t count = 0;
  while (count < tokens.size() && tokens[count].kind != TokenKind::Eof &&
         tokens[count].span.end <= offset) {
    ++count;
  }
  ArgumentPosition pos;
  int depth = 0;
  for (std::size_t i = paren + 1; i < count; ++i) {
    switch (tokens[i].kind) {
      case TokenKind::LParen:
      case TokenKind::LBracket:
      case TokenKind::LBrace: ++depth; break;
      case TokenKind::RParen:
      case TokenKind::RBracket:
      case TokenKind::RBrace: --depth; break;
      case TokenKind::Comma:
        if (depth == 0) {
          ++pos.commas;
          pos.name.reset();
        }
        break;
      case TokenKind::Colon:
        if (depth == 0) {
          // For something like `x[0]:`, the colon follows no identifier, so no name is set and the
          // comma count decides.
          if (detail::is_ident(tokens[i - 1])) {
            pos.name = tokens[i - 1].text();
          } else {
            pos.name.reset();
          }
        }
        break;
      default: break;
    }
  }
  return pos;
}

// The parameter a named argument means (`name`, `name: Type`, `name ...`),
// else the one at the comma count.
std::uint32_t active_parameter(const std::vector<ParameterInfo>& params,
                               const ArgumentPosition& pos) {
  if (pos.name) {
    const std::string& n = *pos.name;
    for (std::size_t i = 0; i < params.size(); ++i) {
      const std::string& label = params[i].label;
      if (label == n || (label.size() > n.size() && label.starts_with(n) &&
                         (label[n.size()] == ':' || label[n.size()] == ' '))) {
        return static_cast<std::uint32_t>(i);
      }
    }
  }
  return pos.commas;
}

std::string joined_labels(const std::vector<ParameterInfo>& params) {
  std::vector<std::string_view> labels;
  for (const auto& p : params) labels.push_back(p.label);
  return fmt::format("{}", fmt::join(labels, ", "));
}

// Each parameter's label is written as `name`, `name: Type` or `name = default`. The whole label
// reads `word callee(labels)`, where `word` is what visit_callables passes. `found` holds the help
// of the last callable the visitor reports.
std::optional<SignatureHelp> user_signature(const tonvel_semantics::modules::ModuleSet& modules,
                                            std::string_view name) {
  auto help_of = [](std::string_view word, std::string_view callee,
                    const tonvel_parser::ast::NodeList<tonvel_parser::ast::Param>& params) {
    SignatureHelp help;
    for (const auto& p : params) {
      std::string label = std::string(p.name.name);
      if (p.ty) label += ": " + tonvel_parser::format::type_text(*p.ty);
      if (p.default_value) label += " = " + tonvel_parser::format::expr_text(*p.default_value);
      help.parameters.push_back(ParameterInfo{std::move(label), ""});
    }
    help.label = fmt::format("{} {}({})", word, callee, joined_labels(help.parameters));
    return help;
  };
  std::optional<SignatureHelp> found;
  detail::visit_callables(modules, name, [&](std::string_view word, const auto& params) {
    found = help_of(word, name, params);
    return true;
  });
  return found;
}

// Adds a `mix` parameter, described from the effect's default mix, only when the registry does not
// already list one.
SignatureHelp effect_signature(const tonvel_ir::registry::EffectDesc& effect) {
  SignatureHelp help;
  bool has_mix = false;
  for (const auto& p : effect.params) {
    help.parameters.push_back(ParameterInfo{p.name, param_detail(p)});
    has_mix = has_mix || p.name == "mix";
  }
  if (!has_mix) {
    help.parameters.push_back(ParameterInfo{"mix", mix_detail(effect)});
  }
  help.label = fmt::format("{}({})", effect.kind, joined_labels(help.parameters));
  help.doc = effect.doc;
  return help;
}

SignatureHelp patch_node_signature(const tonvel_ir::registry::PatchNodeDesc& node) {
  SignatureHelp help;
  for (const auto& port : node.ports) {
    help.parameters.push_back(ParameterInfo{port.name, port_detail(port)});
  }
  help.label = fmt::format("{}({})", node.kind, joined_labels(help.parameters));
  help.doc = node.doc;
  return help;
}

// A built-in's parameters are the pieces of its written signature; they
// carry no names to match, and the active one never passes the last.
SignatureHelp builtin_signature(const tonvel_semantics::builtins::Builtin& b,
                                std::uint32_t commas) {
  SignatureHelp help;
  const std::string_view sig = b.signature;
  const auto open = sig.find('(');
  const auto close = sig.rfind(')');
  if (open != std::string_view::npos && close != std::string_view::npos && close > open) {
    std::string_view inner = sig.substr(open + 1, close - open - 1);
    while (true) {
      const auto comma = inner.find(',');
      std::string_view piece = inner.substr(0, comma);
      const auto first = piece.find_first_not_of(" \t\n\r");
      if (first != std::string_view::npos) {
        piece = piece.substr(first, piece.find_last_not_of(" \t\n\r") - first + 1);
        help.parameters.push_back(ParameterInfo{std::string(piece), ""});
      }
      if (comma == std::string_view::npos) break;
      inner.remove_prefix(comma + 1);
    }
  }
  help.label = std::string(sig);
  help.doc = std::string(b.doc);
  const auto count = static_cast<std::uint32_t>(help.parameters.size());
  // The active index is clamped to the last parameter. For `clamp(x, lo, hi)` with 5 commas it is
  // 2. With no parameters it is 0.
  help.active_parameter = count == 0 ? 0 : std::min(commas, count - 1);
  return help;
}

}  // namespace

std::optional<SignatureHelp> Services::signature_help(
    std::string_view path, std::string_view text, std::uint32_t offset,
    tonvel_semantics::modules::SourceLoader& loader) const {
  const std::shared_ptr<const Indexed> held = index(path, text, loader);
  const Indexed& indexed = *held;
  const auto& tokens = indexed.tokens();
  // A cursor past the end of the text still finds the call that is open at the end.
  const std::uint32_t clamped = detail::clamp_offset(text, offset);
  const Context ctx = context(text, tokens, clamped);
  if (!ctx.call) return std::nullopt;
  const auto& [callee, paren] = *ctx.call;
  const ArgumentPosition pos = argument_position(tokens, paren, clamped);

  // User functions and patterns come first, then the called effect in an effects block, then the
  // patch node in a graph. These three resolve `name:` arguments by their labels. Built-ins are
  // tried last and use only the comma count.
  std::optional<SignatureHelp> help = user_signature(indexed.modules, callee);
  if (!help && ctx.block.kind == BlockKind::Effects) {
    if (const auto* effect = effect_of_call(tokens, paren, registry())) {
      help = effect_signature(*effect);
    }
  }
  if (!help && ctx.block.kind == BlockKind::Graph) {
    if (const auto* node = registry().patch_node(callee)) help = patch_node_signature(*node);
  }
  if (help) {
    help->active_parameter = active_parameter(help->parameters, pos);
    return help;
  }
  if (const auto* b = tonvel_semantics::builtins::find(callee)) {
    return builtin_signature(*b, pos.commas);
  }
  return std::nullopt;
}

}  // namespace tonvel_compiler::services
