// The small grammars inside statements: play modifiers, point lists,
// automation targets and effect chains. Modifiers, curve names, presets and
// argument lists stand on the line of what they belong to; the entries of a
// point list or an effects block may be spread over several lines.

#include <fmt/format.h>

#include "parser/parser_impl.hpp"

namespace tonvel_parser::parser {

using tonvel_ir::diag::with_fix;
using tonvel_ir::diag::with_suggestion;

namespace {

// The modifier words in the order they are offered as suggestions; the last
// nine are the articulations.
const std::vector<std::string_view>& modifier_words() {
  static const std::vector<std::string_view> kWords = {
      "duration", "velocity", "tie",     "bend",   "normal",    "legato",  "staccato",
      "staccatissimo", "tenuto", "marcato", "accent", "pizzicato", "tremolo"};
  return kWords;
}

bool is_articulation(std::string_view w) {
  const auto& words = modifier_words();
  for (size_t i = 4; i < words.size(); ++i) {
    if (words[i] == w) return true;
  }
  return false;
}

}  // namespace

// Reads modifiers after a `play` or `chord` value until the line ends, a non-word or reserved word
// appears, or an unknown word is reported. The items gather on modifier_stack_, so a nested `bend`
// list (on point_stack_) or a value expression cannot mix with them.
ast::NodeList<ast::Modifier> Parser::modifiers() {
  Gather<ast::Modifier> out(modifier_stack_, *arena_);
  while (same_line()) {
    const Token& t = peek();
    // A non-word or a reserved word ends the modifiers; the block reports
    // the missing line break if needed.
    if (t.kind != TokenKind::Ident || tonvel_lexer::is_keyword(t.text())) break;
    // The offset is copied out because `t` names a slot of the token ring, which a long value read
    // by expr() can refill.
    const uint32_t start = t.span.start;
    if (t.text() == "duration" || t.text() == "velocity") {
      // Decided while `t` is still current, for the same reason: after bump() and expr() the slot
      // may hold another token.
      const bool is_duration = t.text() == "duration";
      bump();
      ast::Expr value = expr();
      if (is_duration) {
        out.push_back(ast::Modifier{ast::DurationMod{std::move(value)}, span_from(start)});
      } else {
        out.push_back(ast::Modifier{ast::VelocityMod{std::move(value)}, span_from(start)});
      }
    } else if (t.text() == "tie") {
      bump();
      out.push_back(ast::Modifier{ast::TieMod{}, span_from(start)});
    } else if (t.text() == "bend") {
      bump();
      // `bend` takes a braced point list with the same grammar as automation, e.g. `bend { 0: 0,
      // 1/8: 2 }`.
      auto pts = points();
      out.push_back(ast::Modifier{ast::BendMod{std::move(pts)}, span_from(start)});
    } else if (is_articulation(t.text())) {
      // The current token was checked to be an Ident above, and any_word reads it as the
      // articulation's name.
      ast::Ident name = *any_word();
      out.push_back(ast::Modifier{ast::ArticulationMod{std::move(name)}, span_from(start)});
    } else {
      // For example, `stacato` is one edit from `staccato`, below the limit of 3, so the error
      // carries a suggestion and a fix that rewrites the word's span.
      auto d = Diagnostic::error("P1007", t.span,
                                 fmt::format("unknown play modifier '{}'", t.text()));
      if (auto close = closest_word(t.text(), modifier_words())) {
        d = with_suggestion(std::move(d), fmt::format("did you mean '{}'?", *close));
        d = with_fix(std::move(d), fmt::format("write '{}'", *close), t.span, std::string(*close));
      } else {
        d = with_suggestion(std::move(d),
                            "modifiers are duration, velocity, tie, bend and articulations such "
                            "as staccato or legato");
      }
      report(std::move(d));
      // After sync the list ends. Because a diagnostic was reported, block() does not add its own
      // P1013 for what is left on the line.
      sync();
      break;
    }
  }
  return out.take();
}

// Entries have the form `at: value [curve]`, e.g. `{ 0: 200, 4bars: 2000 exp }`. The span of `{`
// is kept for close_brace. Without `{`, expect() reports the problem and the list is empty.
ast::NodeList<ast::AutoPoint> Parser::points() {
  const ast::Span open = peek().span;
  Gather<ast::AutoPoint> out(point_stack_, *arena_);
  if (!expect(TokenKind::LBrace)) return out.take();
  for (;;) {
    // Any run of separators is skipped, including leading, trailing and repeated ones, so `{ , 0:
    // 1 ;; }` yields one point.
    if (eat(TokenKind::Comma) || eat(TokenKind::Semicolon)) continue;
    if (at(TokenKind::RBrace) || at_eof()) break;
    const size_t pos0 = pos_;
    const uint32_t start = peek().span.start;
    ast::Expr at_expr = expr();
    // Without a colon the entry is dropped. If expr() consumed nothing, one token is taken first
    // so that sync starts past the offending token.
    if (!expect(TokenKind::Colon)) {
      if (pos_ == pos0) bump();
      sync();
    } else {
      ast::Expr value = expr();
      std::optional<ast::Ident> curve;
      // The curve must be on the value's line. Otherwise the next entry's time, which may itself
      // be a name, would be taken as this entry's curve.
      if (at_ident() && same_line()) curve = any_word();
      out.push_back(ast::AutoPoint{std::move(at_expr), std::move(value), hold(std::move(curve)),
                                   span_from(start)});
    }
    // Each pass must consume at least one token. Otherwise a token that no separator, brace or
    // entry takes would loop forever.
    if (pos_ == pos0) bump();
  }
  close_brace(open);
  return out.take();
}

// Reads `automate target[index].param.param { points }`, with every part after the head word on
// the keyword's line. `start` is taken after the keyword, so the target's span covers only the
// path.
std::optional<ast::StmtKind> Parser::automate_stmt() {
  bump();
  const uint32_t start = peek().span.start;
  auto head = any_word_or_err("an automation target (gain, pan, instrument.param, effect.param)");
  if (!head) return std::nullopt;
  ast::AutoPath target{std::move(*head), std::nullopt, {}, {}};
  if (at(TokenKind::LBracket) && same_line()) {
    bump();
    // small_int() may yield nothing, for example on a non-integer. The index then stays absent,
    // and the `]` is still expected.
    target.index = small_int();
    expect(TokenKind::RBracket);
  }
  // A dot joins only when a word follows it. Checking peek_at() first makes the two bumps below
  // consume exactly `.` and a word.
  while (at(TokenKind::Dot) && same_line() && peek_at().kind == TokenKind::Ident) {
    bump();
    const Token& word = bump();
    if (!target.param) {
      target.param = hold(ast::Ident{keep(word.text()), word.span});
    } else {
      // `synth.filter.cutoff` becomes the param `filter.cutoff`. The joined text is kept anew by
      // the arena, and the span stretches from the first word to the last.
      std::string dotted(target.param->name);
      dotted += '.';
      dotted += word.text();
      target.param->name = keep(dotted);
      target.param->span = target.param->span.to(word.span);
    }
  }
  target.span = span_from(start);
  auto pts = points();
  return hold(ast::AutomateStmt{std::move(target), std::move(pts)});
}

// Entries have the form `[bypass] name [preset] [(args)]`, one per line or separated by `;` or
// `,`. A missing `{` still yields an (empty) effects statement after expect() reports.
std::optional<ast::StmtKind> Parser::effects_stmt() {
  bump();
  const ast::Span open = peek().span;
  ast::EffectsStmt effects;
  if (!expect(TokenKind::LBrace)) return hold(std::move(effects));
  std::vector<ast::EffectItem> items;
  for (;;) {
    if (eat(TokenKind::Comma) || eat(TokenKind::Semicolon)) continue;
    if (at(TokenKind::RBrace) || at_eof()) {
      close_brace(open);
      break;
    }
    const size_t pos0 = pos_;
    const uint32_t start = peek().span.start;
    bool bypass = false;
    // `bypass` is a flag only when another word follows on its line. So `bypass reverb` bypasses
    // reverb, while `bypass(mix: 1)` is an effect named bypass.
    if (at_word("bypass") && next_on_line_is(TokenKind::Ident)) {
      bump();
      bypass = true;
    }
    if (!at_ident()) {
      auto d = Diagnostic::error("P1001", peek().span,
                                 fmt::format("expected an effect name, found {}", describe(peek())));
      report(with_suggestion(std::move(d), "write: reverb hall(mix: 0.2)"));
      if (pos_ == pos0) bump();
      sync();
      continue;
    }
    ast::EffectItem entry{bypass, *any_word(), {}, {}, {}};
    // A second word on the line is the preset, as in `reverb hall`. `(` must also be on the line
    // to start the argument list.
    if (at_ident() && same_line()) entry.preset = hold(any_word());
    if (at(TokenKind::LParen) && same_line()) entry.args = args();
    entry.span = span_from(start);
    items.push_back(std::move(entry));
    // For example, `reverb hall delay` reads reverb with preset hall, then reports P1013 at
    // `delay` and skips the rest.
    if (same_line() && !at(TokenKind::RBrace) && !at(TokenKind::Semicolon) &&
        !at(TokenKind::Comma)) {
      report(Diagnostic::error(
          "P1013", peek().span,
          fmt::format("expected a new line or ';' before {}", describe(peek()))));
      sync();
    }
    if (pos_ == pos0) bump();
  }
  effects.items = list(std::move(items));
  return hold(std::move(effects));
}

}  // namespace tonvel_parser::parser
