// Hover: a short Markdown description of the note, pitch class or word
// under the cursor. Registry entries are described where the block makes
// them meaningful; everything else through the symbol index, then the
// built-in functions, constants and type names.

#include <fmt/format.h>

#include <algorithm>
#include <cmath>
#include <string>

#include "services/tokens.hpp"
#include "tonvel_base/number_text.hpp"
#include "tonvel_compiler/services/context.hpp"
#include "tonvel_compiler/services/registry_text.hpp"
#include "tonvel_compiler/services/services.hpp"
#include "tonvel_parser/expr_text.hpp"
#include "tonvel_semantics/builtins.hpp"
#include "tonvel_semantics/types.hpp"

namespace tonvel_compiler::services {
namespace {

using detail::is_ident;
using tonvel_base::message_number_text;
using tonvel_lexer::Token;
using tonvel_lexer::TokenKind;

// Semitones above C of the letters C D E F G A B.
constexpr int kLetterSteps[7] = {0, 2, 4, 5, 7, 9, 11};

// Builds the MIDI number as 12 × (octave + 1), plus the letter's semitones above C, plus the
// accidental as a semitone offset. For example, A4 is 12 × 5 + 9 = 69, and C4 is 60. The `% 7`
// keeps the table index inside its seven entries.
std::string note_hover(const tonvel_lexer::NoteLit& note) {
  const int midi =
      12 * (note.octave + 1) + kLetterSteps[note.letter % 7] + note.accidental;
  // Equal temperament around A4: each semitone away from MIDI 69 multiplies 440 Hz by 2^(1/12).
  // For C4 this gives 440 × 2^(−9/12) ≈ 261.63 Hz.
  const double hz = 440.0 * std::pow(2.0, (midi - 69) / 12.0);
  return fmt::format("**{}** — MIDI {}, {:.2f} Hz (A4 = 440 Hz)",
                     tonvel_parser::format::note_text(note), midi, hz);
}

// Shows the written pitch class next to the number that PitchClassLit::pitch_class computes from
// its letter and accidental.
std::string pitch_class_hover(const tonvel_lexer::PitchClassLit& pc) {
  return fmt::format("**{}** — pitch class {}",
                     tonvel_parser::format::pitch_class_text(pc.letter, pc.accidental),
                     tonvel_lexer::PitchClassLit::pitch_class(pc.letter, pc.accidental));
}

// Fences the text with the `tonvel` language tag, so editors highlight it as source code.
std::string code_block(std::string_view code) { return fmt::format("```tonvel\n{}\n```", code); }

std::string param_hover(const tonvel_ir::registry::ParamDesc& p) {
  return fmt::format("`{}` — {}", p.name, param_detail(p));
}

// Linear search that returns the first parameter with that exact name, or nullptr when there is
// none.
const tonvel_ir::registry::ParamDesc* param_named(
    const std::vector<tonvel_ir::registry::ParamDesc>& params, std::string_view name) {
  auto it = std::find_if(params.begin(), params.end(), [&](const auto& p) { return p.name == name; });
  return it == params.end() ? nullptr : &*it;
}

std::string engine_hover(const tonvel_ir::registry::EngineDesc& e) {
  return fmt::format("**{}** — engine `{}` ({})\n\n{}\n\nMethod: {}. Range: MIDI {}–{}.", e.title,
                     e.model, e.family, e.doc, e.method, e.range[0], e.range[1]);
}

// Each parameter becomes one bullet line. The line feed goes only between bullets, so the `mix`
// bullet added after them follows the list directly.
std::string effect_hover(const tonvel_ir::registry::EffectDesc& e) {
  std::string lines;
  for (const auto& p : e.params) {
    if (!lines.empty()) lines += '\n';
    lines += fmt::format("- `{}`: {}", p.name, param_detail(p));
  }
  return fmt::format("**{}** — effect `{}` ({})\n\n{}\n\n{}\n- `mix`: dry/wet, default {}", e.title,
                     e.kind, e.category, e.doc, lines, message_number_text(e.default_mix));
}

std::string patch_node_hover(const tonvel_ir::registry::PatchNodeDesc& node) {
  std::string lines;
  for (const auto& port : node.ports) {
    if (!lines.empty()) lines += '\n';
    lines += fmt::format("- `{}`: {}", port.name, port_detail(port));
  }
  return fmt::format("**{}** — patch node `{}` ({})\n\n{}\n\n{}", node.title, node.kind,
                     node.category, node.doc, lines);
}

// The registry's description of word i, where the block gives it one.
std::optional<std::string> registry_hover(const tonvel_ir::registry::Registry& registry,
                                          const std::vector<Token>& tokens, std::size_t i,
                                          const Context& ctx) {
  const std::string_view word = tokens[i].text();
  // A word right after `model` is looked up as an engine name first, in any block. If that lookup
  // misses, the block's own rules still apply.
  if (i > 0 && is_ident(tokens[i - 1], "model")) {
    if (const auto* engine = registry.engine(word)) return engine_hover(*engine);
  }
  switch (ctx.block.kind) {
    case BlockKind::Effects:
      if (const auto* effect = registry.effect(word)) return effect_hover(*effect);
      // Inside a call, the word may be a parameter of the effect that the call's parenthesis
      // belongs to. ctx.call->second is the index of that parenthesis in the token list.
      if (ctx.call) {
        if (const auto* effect = effect_of_call(tokens, ctx.call->second, registry)) {
          if (const auto* p = param_named(effect->params, word)) return param_hover(*p);
        }
      }
      return std::nullopt;
    case BlockKind::Instrument:
      // An instrument block without a `model`, or with an unknown one, gives its words no registry
      // description.
      if (ctx.block.model) {
        if (const auto* engine = registry.engine(*ctx.block.model)) {
          if (const auto* p = param_named(engine->params, word)) return param_hover(*p);
        }
      }
      return std::nullopt;
    case BlockKind::Graph:
      if (const auto* node = registry.patch_node(word)) return patch_node_hover(*node);
      return std::nullopt;
    default:
      return std::nullopt;
  }
}

// Tries built-in functions, then built-in constants, then type names, and the first match wins.
// Returns nullopt when the word is none of these.
std::optional<std::string> builtin_hover(std::string_view word) {
  namespace builtins = tonvel_semantics::builtins;
  if (const auto* b = builtins::find(word)) {
    return fmt::format("{}\n\n{}", code_block(b->signature), b->doc);
  }
  if (auto value = builtins::constant(word)) {
    return fmt::format("`{}` — built-in constant ({})", word, value->type_name());
  }
  const auto& types = tonvel_semantics::eval::kTypeNames;
  if (std::find(types.begin(), types.end(), word) != types.end()) {
    return fmt::format("`{}` — type", word);
  }
  return std::nullopt;
}

}  // namespace

std::optional<Hover> Services::hover(std::string_view path, std::string_view text,
                                     std::uint32_t offset,
                                     tonvel_semantics::modules::SourceLoader& loader) const {
  // Holding the shared pointer keeps this Indexed alive while it is read, even if another query's
  // load replaces the cached one.
  const std::shared_ptr<const Indexed> held = index(path, text, loader);
  const Indexed& indexed = *held;
  const auto& tokens = indexed.tokens();
  // Spans are half-open, so a cursor exactly at a token's end belongs to the next token. A cursor
  // in whitespace finds no token.
  const auto it = std::find_if(tokens.begin(), tokens.end(), [&](const Token& t) {
    return t.span.start <= offset && offset < t.span.end;
  });
  if (it == tokens.end()) return std::nullopt;
  const Token& token = *it;
  // Whatever the description turns out to be, the highlighted range is the whole hovered token.
  Hover hover{"", token.span.start, token.span.end};

  switch (token.kind) {
    case TokenKind::Note: hover.markdown = note_hover(token.note()); return hover;
    case TokenKind::PitchClass: hover.markdown = pitch_class_hover(token.pitch_class()); return hover;
    case TokenKind::Ident: break;
    default: return std::nullopt;
  }

  const auto i = static_cast<std::size_t>(it - tokens.begin());
  // The context is taken at the token's end, so the whole hovered word lies before the point that
  // is analysed.
  const Context ctx = context(text, tokens, token.span.end);
  if (auto described = registry_hover(registry(), tokens, i, ctx)) {
    hover.markdown = std::move(*described);
    return hover;
  }
  // File 0 is the entry file, the text being hovered. So the definition is looked up at the
  // cursor's offset in that file.
  if (auto def = indexed.index.definition_at(0, offset)) {
    const auto& d = indexed.index.defs[*def];
    hover.markdown = code_block(d.detail);
    const std::uint32_t file = d.name_span.file;
    // The note is added only for definitions in another loaded file with a valid index. A
    // definition in the hovered file itself gets none.
    if (file != 0 && file < indexed.modules.files.size()) {
      hover.markdown += fmt::format("\n\nDefined in `{}`.", indexed.modules.files[file].name);
    }
    return hover;
  }
  // Built-ins come last, so a registry meaning or a user definition of the same word takes
  // precedence.
  if (auto described = builtin_hover(token.text())) {
    hover.markdown = std::move(*described);
    return hover;
  }
  return std::nullopt;
}

}  // namespace tonvel_compiler::services
