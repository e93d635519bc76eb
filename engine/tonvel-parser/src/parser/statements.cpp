// Blocks and statements: statement separation by line breaks or `;`, the
// statement forms, and `if` chains.

#include <fmt/format.h>

#include "parser/parser_impl.hpp"
#include "tonvel_parser/statement_words.hpp"

namespace tonvel_parser::parser {

using tonvel_ir::diag::with_fix;
using tonvel_ir::diag::with_suggestion;

namespace {

// Words that begin an item and no statement.
bool is_top_level_word(std::string_view w) { return places_of(w) == place_bit(Place::Top); }

// Words that begin a statement only inside an instrument definition.
bool is_instrument_word(std::string_view w) {
  // True when the word has at least one place and every place is Instrument or Graph. A word also
  // allowed at the top level or in blocks therefore does not count.
  const Places places = places_of(w);
  return places != 0 &&
         (places & ~(place_bit(Place::Instrument) | place_bit(Place::Graph))) == 0;
}

}  // namespace

// Parses `{ statements }`, where statements are separated by `;` or line breaks. Each statement
// that reports nothing must end its line, and failed ones are skipped with sync().
ast::Block Parser::block() {
  const ast::Span open = peek().span;
  // Without `{` nothing is consumed. The empty block sits at the current token, and expect() has
  // reported the problem.
  if (!expect(TokenKind::LBrace)) return ast::Block{{}, empty_span(peek().span.start)};
  // Level's destructor calls leave() on every return below, including the skip path.
  Level level(*this);
  if (!level.ok) {
    // Too deep to descend: skip to the matching brace.
    uint32_t braces = 1;
    while (!at_eof()) {
      const TokenKind k = bump().kind;
      if (k == TokenKind::LBrace) ++braces;
      if (k == TokenKind::RBrace && --braces == 0) break;
    }
    return ast::Block{{}, span_from(open.start)};
  }
  Gather<ast::Stmt> stmts(stmt_stack_, *arena_);
  for (;;) {
    // Empty statements, i.e. any run of `;`, are skipped.
    while (eat(TokenKind::Semicolon)) {
    }
    if (at(TokenKind::RBrace) || at_eof()) {
      close_brace(open);
      return ast::Block{stmts.take(), span_from(open.start)};
    }
    // These snapshots tell whether this statement reported anything and whether it consumed any
    // token.
    const size_t diags0 = diag_count();
    const size_t pos0 = pos_;
    const uint32_t start = peek().span.start;
    auto kind = stmt_kind();
    if (kind) {
      stmts.push_back(ast::Stmt{std::move(*kind), span_from(start)});
      // A statement that already reported gets no extra P1013. Leftovers on its line are skipped
      // only when something is actually there.
      if (diag_count() > diags0) {
        if (same_line() && !at(TokenKind::RBrace) && !at(TokenKind::Semicolon)) sync();
      } else if (same_line() && !at(TokenKind::RBrace) && !at(TokenKind::Semicolon)) {
        auto d = Diagnostic::error(
            "P1013", peek().span,
            fmt::format("expected a new line or ';' before {}", describe(peek())));
        // The fix inserts `;` right after the last token of the statement that was read, at
        // prev_end().
        report(with_fix(std::move(d), "insert ';'", empty_span(prev_end()), ";"));
      }
    } else {
      // A failed form may have consumed nothing, as at a non-word. One token is taken so that sync
      // and the loop make progress.
      if (pos_ == pos0) bump();
      sync();
    }
  }
}

std::optional<ast::Block> Parser::opt_block() {
  // There is no same_line check, so a `{` on the next line is still taken as the optional body.
  if (!at(TokenKind::LBrace)) return std::nullopt;
  return block();
}

// The checks run in this order: a non-word is an error, keywords dispatch through kForms,
// misplaced reserved words are reported, then `name =`, `name(` and finally a setting.
std::optional<ast::StmtKind> Parser::stmt_kind() {
  const Token& t = peek();
  if (t.kind != TokenKind::Ident) {
    auto d = Diagnostic::error("P1001", t.span,
                               fmt::format("expected a statement, found {}", describe(t)));
    report(with_suggestion(std::move(d), "to sound a note write: play D4 duration 1/4"));
    // Nothing is consumed here. block() takes the token before syncing.
    return std::nullopt;
  }
  // The statement forms that start with a keyword: one row per keyword.
  // Every other statement starts with a name: an assignment, a call or a
  // setting (below).
  struct Form {
    std::string_view keyword;
    std::optional<ast::StmtKind> (Parser::*parse)();
  };
  // Each handler is entered with its keyword still current. `const` shares let_stmt, `chord`
  // shares play_stmt, and inside a block `instrument` starts a track.
  static constexpr Form kForms[] = {
      {"let", &Parser::let_stmt},
      {"const", &Parser::let_stmt},
      {"tempo", &Parser::tempo_stmt},
      {"key", &Parser::key_stmt},
      {"signature", &Parser::signature_stmt},
      {"seed", &Parser::seed_stmt},
      {"tuning", &Parser::tuning_stmt},
      {"swing", &Parser::swing_stmt},
      {"instrument", &Parser::track_stmt},
      {"audio", &Parser::audio_stmt},
      {"bus", &Parser::bus_stmt},
      {"clip", &Parser::clip_stmt},
      {"master", &Parser::master_stmt},
      {"marker", &Parser::marker_stmt},
      {"play", &Parser::play_stmt},
      {"chord", &Parser::play_stmt},
      {"rest", &Parser::rest_stmt},
      {"sequence", &Parser::sequence_stmt},
      {"voice", &Parser::voice_stmt},
      {"parallel", &Parser::parallel_stmt},
      {"at", &Parser::at_stmt},
      {"repeat", &Parser::repeat_stmt},
      {"for", &Parser::for_stmt},
      {"if", &Parser::if_stmt},
      {"tuplet", &Parser::tuplet_stmt},
      {"transpose", &Parser::transpose_stmt},
      {"return", &Parser::return_stmt},
      {"effects", &Parser::effects_stmt},
      {"automate", &Parser::automate_stmt},
      {"send", &Parser::send_stmt},
      {"default", &Parser::default_stmt},
  };
  // Checked at compile time, so adding a row whose keyword lacks places in the statement words'
  // table fails the build.
  static_assert(
      [] {
        for (const Form& form : kForms) {
          if (places_of(form.keyword) == 0) return false;
        }
        return true;
      }(),
      "every statement keyword has its places in the statement words' table");
  const std::string_view w = t.text();
  for (const Form& form : kForms) {
    if (form.keyword == w) return (this->*form.parse)();
  }
  // Words limited to the top level or to instrument definitions get P1009. Any other reserved word
  // gets P1001. The word is consumed before the statement is abandoned.
  if (is_top_level_word(w) || is_instrument_word(w) || tonvel_lexer::is_keyword(w)) {
    std::string message =
        is_top_level_word(w)    ? fmt::format("'{}' is only allowed at the top level of a file", w)
        : is_instrument_word(w) ? fmt::format("'{}' is only allowed inside an instrument definition", w)
                                : fmt::format("'{}' cannot start a statement", w);
    report(Diagnostic::error(is_top_level_word(w) || is_instrument_word(w) ? "P1009" : "P1001",
                             t.span, std::move(message)));
    bump();
    return std::nullopt;
  }
  // Only `name =` on one line is an assignment. A name followed by `=` on the next line falls
  // through to a setting.
  if (next_on_line_is(TokenKind::Assign)) {
    auto target = ident("a variable name");
    bump();  // the `=`
    ast::Expr value = expr();
    return hold(ast::AssignStmt{std::move(*target), std::move(value)});
  }
  // The whole call is read as an expression starting from the name.
  if (next_on_line_is(TokenKind::LParen)) return hold(ast::ExprStmt{expr()});
  return setting_stmt();
}

// A line end, `}` or `;` all mean the statement carries no value.
bool Parser::value_follows() const {
  return same_line() && !at(TokenKind::RBrace) && !at(TokenKind::Semicolon);
}

std::optional<ast::StmtKind> Parser::let_stmt() {
  if (auto d = let_decl()) return hold(std::move(*d));
  return std::nullopt;
}

std::optional<ast::StmtKind> Parser::tempo_stmt() {
  bump();
  ast::Expr value = expr();
  std::optional<ast::Expr> ramp;
  // An optional `ramp` expression may follow on the same line.
  if (same_line() && eat_word("ramp")) ramp = expr();
  return hold(ast::TempoStmt{std::move(value), hold(std::move(ramp))});
}

std::optional<ast::StmtKind> Parser::key_stmt() {
  bump();
  if (!at(TokenKind::PitchClass)) {
    auto d = Diagnostic::error(
        "P1002", peek().span,
        fmt::format("expected a tonic such as D or Bb, found {}", describe(peek())));
    report(with_suggestion(std::move(d), "write: key D minor"));
    return std::nullopt;
  }
  const Token& tonic = bump();
  // The mode defaults to `major` with an empty span at the tonic's end, so `key D` and `key D
  // major` give the same tree apart from spans.
  ast::Ident mode{"major", empty_span(tonic.span.end)};
  if (at_ident() && same_line()) mode = *any_word();
  return hold(ast::KeyStmt{tonic.pitch_class(), tonic.span, std::move(mode)});
}

// `signature 7/8` yields 7 and 8. `signature 4` or `signature 4/x` leaves den empty and reports
// one P1006 spanning from the keyword to the last token read.
std::optional<ast::StmtKind> Parser::signature_stmt() {
  const uint32_t start = bump().span.start;
  std::optional<uint32_t> num = small_int();
  std::optional<uint32_t> den;
  if (num && eat(TokenKind::Slash)) den = small_int();
  if (!num || !den) {
    auto d = Diagnostic::error("P1006", span_from(start),
                               "a signature is written as two integers: signature 4/4");
    report(with_suggestion(std::move(d), "for example: signature 7/8"));
    return std::nullopt;
  }
  return hold(ast::SignatureStmt{*num, *den});
}

std::optional<ast::StmtKind> Parser::seed_stmt() {
  bump();
  return hold(ast::SeedStmt{expr()});
}

std::optional<ast::StmtKind> Parser::tuning_stmt() {
  bump();
  return hold(ast::TuningStmt{expr()});
}

std::optional<ast::StmtKind> Parser::swing_stmt() {
  bump();
  ast::Expr ratio = expr();
  std::optional<ast::Expr> unit;
  // Reads `swing ratio [of unit] [{ body }]`, and only `of` must be on the statement's line.
  if (same_line() && eat_word("of")) unit = expr();
  auto body = opt_block();
  return hold(ast::SwingStmt{std::move(ratio), hold(std::move(unit)), hold(std::move(body))});
}

std::optional<ast::StmtKind> Parser::track_stmt() {
  bump();
  auto name = ident("a track name");
  if (!name) return std::nullopt;
  // The colon must follow the name directly. Without it P1002 points just after the name, and the
  // statement is dropped, so block() syncs past the rest.
  if (!eat(TokenKind::Colon)) {
    auto d = Diagnostic::error("P1002", empty_span(name->span.end),
                               "expected ':' and an instrument type after the track name");
    report(with_suggestion(std::move(d), "write: instrument piano: GrandPiano { … }"));
    return std::nullopt;
  }
  auto ty = ident("an instrument type");
  if (!ty) return std::nullopt;
  ast::Block body = block();
  return hold(ast::TrackStmt{std::move(*name), std::move(*ty), std::move(body)});
}

std::optional<ast::StmtKind> Parser::audio_stmt() {
  bump();
  auto name = ident("a track name");
  if (!name) return std::nullopt;
  ast::Block body = block();
  return hold(ast::AudioTrackStmt{std::move(*name), std::move(body)});
}

std::optional<ast::StmtKind> Parser::bus_stmt() {
  bump();
  auto name = ident("a bus name");
  if (!name) return std::nullopt;
  ast::Block body = block();
  return hold(ast::BusStmt{std::move(*name), std::move(body)});
}

std::optional<ast::StmtKind> Parser::clip_stmt() {
  bump();
  // A missing path reports and drops the statement, and no option is read.
  if (!at(TokenKind::Str)) {
    err(peek().span,
        fmt::format("expected the asset path as a string, found {}", describe(peek())));
    return std::nullopt;
  }
  const Token& s = bump();
  ast::ClipStmt clip{ast::StrLit{keep(s.text()), s.span}, {}};
  std::vector<ast::ClipOption> options;
  // Options are word and value pairs on the path's line. `clip "b.wav" at 1bars` yields one option
  // named `at` with the value `1bars`.
  while (at_ident() && same_line()) {
    ast::Ident name = *any_word();
    ast::Expr value = expr();
    options.push_back(ast::ClipOption{std::move(name), std::move(value)});
  }
  clip.options = list(std::move(options));
  return hold(std::move(clip));
}

std::optional<ast::StmtKind> Parser::master_stmt() {
  bump();
  return hold(ast::MasterStmt{block()});
}

std::optional<ast::StmtKind> Parser::marker_stmt() {
  bump();
  ast::Expr name = expr();
  std::optional<ast::Expr> pos;
  if (same_line() && eat_word("at")) pos = expr();
  return hold(ast::MarkerStmt{std::move(name), hold(std::move(pos))});
}

// `play` and `chord`.
std::optional<ast::StmtKind> Parser::play_stmt() {
  // The keyword's text is read from the token bump() returns, before anything else is scanned.
  const bool is_chord = bump().text() == "chord";
  ast::Expr what = expr();
  auto mods = modifiers();
  return hold(ast::PlayStmt{is_chord, std::move(what), std::move(mods)});
}

std::optional<ast::StmtKind> Parser::rest_stmt() {
  bump();
  return hold(ast::RestStmt{expr()});
}

std::optional<ast::StmtKind> Parser::sequence_stmt() {
  bump();
  return hold(ast::SequenceStmt{block()});
}

std::optional<ast::StmtKind> Parser::voice_stmt() {
  bump();
  return hold(ast::VoiceStmt{block()});
}

std::optional<ast::StmtKind> Parser::parallel_stmt() {
  bump();
  return hold(ast::ParallelStmt{block()});
}

std::optional<ast::StmtKind> Parser::at_stmt() {
  bump();
  ast::Expr position = expr();
  ast::Block body = block();
  return hold(ast::AtStmt{std::move(position), std::move(body)});
}

std::optional<ast::StmtKind> Parser::repeat_stmt() {
  bump();
  ast::Expr count = expr();
  ast::Block body = block();
  return hold(ast::RepeatStmt{std::move(count), std::move(body)});
}

std::optional<ast::StmtKind> Parser::for_stmt() {
  bump();
  auto var = ident("a loop variable");
  if (!var) return std::nullopt;
  if (!expect_word("in")) return std::nullopt;
  ast::Expr iter = expr();
  ast::Block body = block();
  return hold(ast::ForStmt{std::move(*var), std::move(iter), std::move(body)});
}

std::optional<ast::StmtKind> Parser::if_stmt() {
  bump();
  return if_rest();
}

std::optional<ast::StmtKind> Parser::tuplet_stmt() {
  bump();
  ast::Expr n = expr();
  if (!expect_word("in")) return std::nullopt;
  ast::Expr m = expr();
  ast::Block body = block();
  return hold(ast::TupletStmt{std::move(n), std::move(m), std::move(body)});
}

std::optional<ast::StmtKind> Parser::transpose_stmt() {
  bump();
  ast::Expr interval = expr();
  auto body = opt_block();
  return hold(ast::TransposeStmt{std::move(interval), hold(std::move(body))});
}

std::optional<ast::StmtKind> Parser::return_stmt() {
  bump();
  std::optional<ast::Expr> value;
  // A bare `return`, or one followed by `}` or `;`, has a null value.
  if (value_follows()) value = expr();
  return hold(ast::ReturnStmt{hold(std::move(value))});
}

std::optional<ast::StmtKind> Parser::send_stmt() {
  bump();
  auto bus = ident("a bus name");
  if (!bus) return std::nullopt;
  ast::SendStmt send{std::move(*bus), {}, false};
  // The accepted forms are `send bus`, `send bus pre`, `send bus gain` and `send bus gain pre`.
  // `pre` is tested first so that it is not read as a gain expression.
  if (same_line() && eat_word("pre")) {
    send.pre_fader = true;
  } else if (value_follows()) {
    send.gain = boxed(expr());
    if (same_line() && eat_word("pre")) send.pre_fader = true;
  }
  return hold(std::move(send));
}

std::optional<ast::StmtKind> Parser::default_stmt() {
  bump();
  // Any word is accepted here, not only the two named in the message, and a value expression must
  // follow.
  auto what = any_word_or_err("'duration' or 'velocity'");
  if (!what) return std::nullopt;
  ast::Expr value = expr();
  return hold(ast::DefaultStmt{std::move(*what), std::move(value)});
}

std::optional<ast::StmtKind> Parser::setting_stmt() {
  auto name = ident("a setting name");
  std::optional<ast::Expr> value;
  if (name && name->name == "output" && same_line() && at_word("master")) {
    // `output master` routes the strip back to the master. `master` is a
    // reserved word, which no expression may be, so it is read here as the
    // plain name the setting expects.
    const Token& t = bump();
    value = ast::Expr(ast::IdentExpr{keep(t.text())}, t.span);
  } else if (value_follows()) {
    value = expr();
  }
  return hold(ast::SettingStmt{std::move(*name), hold(std::move(value))});
}

// Reads the condition and the block after `if`. `else` may follow on a later line, since eat_word
// has no line check.
std::optional<ast::StmtKind> Parser::if_rest() {
  ast::Expr cond = expr();
  ast::Block then = block();
  std::optional<ast::Block> otherwise;
  if (eat_word("else")) {
    if (at_word("if")) {
      // `start` is the inner `if`, so the wrapping block's span runs from that `if` to the end of
      // the chain.
      const uint32_t start = bump().span.start;
      Level level(*this);
      // Each `else if` enters one level, so a long chain counts toward the nesting limit. Past it
      // the whole statement is dropped.
      if (!level.ok) {
        sync();
        return std::nullopt;
      }
      auto nested = if_rest();
      if (!nested) return std::nullopt;
      // The chain's shape: a block whose only statement has the block's span.
      const ast::Span span = span_from(start);
      ast::Stmt only{std::move(*nested), span};
      // `if a {} else if b {}` stores, as the else branch, a block whose single statement is the
      // inner IfStmt, copied into the arena from the local.
      otherwise = ast::Block{arena_->hold_list(&only, 1), span};
    } else {
      otherwise = block();
    }
  }
  return hold(ast::IfStmt{std::move(cond), std::move(then), hold(std::move(otherwise))});
}

}  // namespace tonvel_parser::parser
