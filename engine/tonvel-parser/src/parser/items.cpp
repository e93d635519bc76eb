// The file: the version line, the top-level items, declarations, parameter
// lists and instrument definitions.

#include <charconv>

#include <fmt/format.h>

#include "parser/parser_impl.hpp"
#include "tonvel_parser/statement_words.hpp"

namespace tonvel_parser::parser {

using tonvel_ir::diag::with_fix;
using tonvel_ir::diag::with_suggestion;

namespace {

// The words that begin a top-level item, in the order they are offered as
// suggestions.
const std::vector<std::string_view>& item_words() {
  // Built once, keeping the entries of kStatementWords whose places include the top level, in
  // table order.
  static const std::vector<std::string_view> kWords = [] {
    std::vector<std::string_view> out;
    for (const StatementWord& w : kStatementWords) {
      if ((w.places & place_bit(Place::Top)) != 0) out.push_back(w.word);
    }
    return out;
  }();
  return kWords;
}

// The whole string must be decimal digits that fit in 32 bits. Empty input, leftover characters or
// overflow give nullopt.
std::optional<uint32_t> parse_u32(std::string_view digits) {
  uint32_t v = 0;
  if (digits.empty()) return std::nullopt;
  auto [end, ec] = std::from_chars(digits.data(), digits.data() + digits.size(), v);
  if (ec != std::errc() || end != digits.data() + digits.size()) return std::nullopt;
  return v;
}

}  // namespace

// Stray semicolons between items are skipped. Each pass must consume something, so an item that
// consumed nothing forces a single bump.
ast::File Parser::parse_file() {
  ast::File file;
  file.version = version_line();
  while (!at_eof()) {
    if (eat(TokenKind::Semicolon)) continue;
    const size_t pos0 = pos_;
    const size_t diags0 = diag_count();
    if (auto it = item()) file.items.push_back(std::move(*it));
    // A stray closing brace after a broken item belongs to that item.
    if (diag_count() > diags0 && at(TokenKind::RBrace)) bump();
    if (pos_ == pos0) bump();
  }
  file.span = ast::Span{file_, 0, static_cast<uint32_t>(text_.size())};
  // After this move arena_ no longer holds the tree's arena; the file owns it.
  arena_->drop_text_index();
  file.arena = std::move(arena_);
  return file;
}

// A file without a leading `tonvel` simply has no version and gets no diagnostic.
std::optional<ast::Version> Parser::version_line() {
  if (!at_word("tonvel")) return std::nullopt;
  const uint32_t start = bump().span.start;
  const Token& t = peek();
  // The number must be unitless and free of '_'. Example: "0.1" splits at index 1 into major 0 and
  // minor 1, "2" gets minor 0, and "1." fails because its minor part is empty.
  if (t.kind == TokenKind::Number && !t.unit()) {
    const std::string_view src = source_text(t);
    if (src.find('_') == std::string_view::npos) {
      const size_t dot = src.find('.');
      const auto major = parse_u32(src.substr(0, dot));
      const auto minor = dot == std::string_view::npos ? std::optional<uint32_t>(0)
                                                       : parse_u32(src.substr(dot + 1));
      if (major && minor) {
        bump();
        return ast::Version{*major, *minor, span_from(start)};
      }
    }
  }
  // On failure the number is left unconsumed and sync() skips the rest of the line.
  report(with_suggestion(Diagnostic::error("P1008", t.span,
                                           "expected a language version after 'tonvel'"),
                         "write: tonvel 0.1"));
  sync();
  return std::nullopt;
}

// Dispatches on the leading word. It returns nullopt after reporting and recovering, and failed
// `let` declarations also yield nullopt.
std::optional<ast::Item> Parser::item() {
  const Token& t = peek();
  const uint32_t start = t.span.start;
  if (at_word("import")) return import_item();
  if (at_word("let") || at_word("const")) {
    if (auto decl = let_decl()) return hold(std::move(*decl));
    return std::nullopt;
  }
  if (at_word("fn")) {
    bump();
    auto name = ident("a function name");
    if (!name) {
      sync();
      return std::nullopt;
    }
    // Parameters are required for `fn`, and params() reports a missing '('. The `-> type` return
    // type is optional.
    auto ps = params();
    std::optional<ast::TypeExpr> ret;
    if (eat(TokenKind::Arrow)) ret = type_expr();
    ast::Block body = block();
    return hold(ast::FnItem{std::move(*name), std::move(ps), hold(std::move(ret)), std::move(body),
                            span_from(start)});
  }
  if (at_word("pattern")) {
    bump();
    auto name = ident("a pattern name");
    if (!name) {
      sync();
      return std::nullopt;
    }
    ast::NodeList<ast::Param> ps;
    // Patterns take parameters only when a '(' follows the name.
    if (at(TokenKind::LParen)) ps = params();
    ast::Block body = block();
    return hold(
        ast::PatternItem{std::move(*name), std::move(ps), std::move(body), span_from(start)});
  }
  if (at_word("composition")) {
    bump();
    ast::StrLit title;
    if (at(TokenKind::Str)) {
      const Token& s = bump();
      title = ast::StrLit{keep(s.text()), s.span};
    } else {
      auto d = Diagnostic::error(
          "P1002", peek().span,
          fmt::format("expected the composition title as a string, found {}", describe(peek())));
      report(with_suggestion(std::move(d), "write: composition \"Title\" { … }"));
      // A missing title is reported and replaced by an empty string at an empty span, and the body
      // is still parsed.
      title = ast::StrLit{"", empty_span(peek().span.start)};
    }
    ast::Block body = block();
    return hold(ast::CompositionItem{std::move(title), std::move(body), span_from(start)});
  }
  if (at_word("instrument")) return instrument_item();

  auto d = Diagnostic::error("P1001", t.span,
                             fmt::format("expected a top-level item, found {}", describe(t)));
  std::optional<std::string_view> close;
  // Only identifiers get a near-word suggestion; the fix replaces the whole token.
  if (t.kind == TokenKind::Ident) close = closest_word(t.text(), item_words());
  if (close) {
    d = with_suggestion(std::move(d), fmt::format("did you mean '{}'?", *close));
    d = with_fix(std::move(d), fmt::format("write '{}'", *close), t.span, std::string(*close));
  } else {
    d = with_suggestion(std::move(d),
                        "top-level items are import, const, let, fn, pattern, instrument and "
                        "composition; music statements go inside a composition");
  }
  report(std::move(d));
  // The bad token is bumped before sync(), because a token that starts a line would otherwise stop
  // sync() at once.
  bump();
  sync();
  return std::nullopt;
}

// Parses a dotted module path whose later parts must stay on the import's line. A trailing dot at
// the end of the line is reported as a missing module name.
std::optional<ast::Item> Parser::import_item() {
  const uint32_t start = bump().span.start;
  std::vector<ast::Ident> path;
  for (;;) {
    const Token& part = peek();
    if (part.kind != TokenKind::Ident || (!path.empty() && part.newline_before)) {
      err(part.span, fmt::format("expected a module name, found {}", describe(part)));
      break;
    }
    path.push_back(*any_word());
    if (!(at(TokenKind::Dot) && same_line())) break;
    bump();
  }
  // If even the first part was not an identifier, no item is produced and the token is left for
  // parse_file to skip.
  if (path.empty()) return std::nullopt;
  return hold(ast::Import{list(std::move(path)), span_from(start)});
}

// Handles both `let` and `const`, with an optional type. The '=' is required, and a missing name
// or '=' leads to sync() and nullopt.
std::optional<ast::LetDecl> Parser::let_decl() {
  const bool is_const = at_word("const");
  const uint32_t start = bump().span.start;
  auto name = ident("a variable name");
  if (!name) {
    sync();
    return std::nullopt;
  }
  std::optional<ast::TypeExpr> ty;
  if (eat(TokenKind::Colon)) ty = type_expr();
  if (!expect(TokenKind::Assign)) {
    sync();
    return std::nullopt;
  }
  ast::Expr value = expr();
  return ast::LetDecl{is_const, std::move(*name), hold(std::move(ty)), std::move(value),
                      span_from(start)};
}

ast::NodeList<ast::Param> Parser::params() {
  Gather<ast::Param> out(param_stack_, *arena_);
  if (!expect(TokenKind::LParen)) return out.take();
  while (!at(TokenKind::RParen) && !at_eof()) {
    auto name = ident("a parameter name");
    // A parameter whose name fails ends the list, and the closing-parenthesis check then reports
    // what follows.
    if (!name) break;
    const uint32_t start = name->span.start;
    std::optional<ast::TypeExpr> ty;
    if (eat(TokenKind::Colon)) ty = type_expr();
    std::optional<ast::Expr> default_value;
    if (eat(TokenKind::Assign)) default_value = expr();
    out.push_back(ast::Param{std::move(*name), hold(std::move(ty)), hold(std::move(default_value)),
                             span_from(start)});
    if (!eat(TokenKind::Comma)) break;
  }
  expect(TokenKind::RParen);
  return out.take();
}

std::optional<ast::Item> Parser::instrument_item() {
  const uint32_t start = bump().span.start;
  auto name = ident("an instrument name");
  if (!name) {
    sync();
    return std::nullopt;
  }
  std::optional<ast::Ident> base;
  if (eat(TokenKind::Colon)) base = ident("a base instrument name");
  const ast::Span open = peek().span;
  Gather<ast::InstrMember> members(member_stack_, *arena_);
  // Without a '{' the instrument is still returned, with no members, rather than dropped.
  if (!expect(TokenKind::LBrace)) {
    return hold(ast::InstrumentItem{std::move(*name), hold(std::move(base)), {}, span_from(start)});
  }
  while (!at(TokenKind::RBrace) && !at_eof()) {
    if (eat(TokenKind::Semicolon)) continue;
    const size_t pos0 = pos_;
    const Token& t = peek();
    const uint32_t mstart = t.span.start;
    bool failed = false;
    if (t.kind != TokenKind::Ident) {
      report(Diagnostic::error(
          "P1001", t.span,
          fmt::format(
              "expected an instrument member (model, preset, a parameter, a slot or graph), "
              "found {}",
              describe(t))));
      failed = true;
    } else if (t.text() == "model" || t.text() == "preset") {
      const bool is_model = t.text() == "model";
      bump();
      auto word = any_word_or_err(is_model ? "an engine model name" : "a preset name");
      if (!word) {
        failed = true;
      } else if (is_model) {
        members.push_back(
            ast::InstrMember{hold(ast::ModelMember{std::move(*word)}), span_from(mstart)});
      } else {
        members.push_back(
            ast::InstrMember{hold(ast::PresetMember{std::move(*word)}), span_from(mstart)});
      }
    } else if (t.text() == "graph") {
      if (auto g = graph_member()) members.push_back(std::move(*g));
    } else {
      // A parameter or slot name, dotted parts joined on one line.
      ast::Ident pname = *any_word();
      std::string dotted;
      while (at(TokenKind::Dot) && same_line()) {
        bump();
        if (!(at_ident() && same_line())) break;
        const Token& part = bump();
        if (dotted.empty()) dotted = pname.name;
        dotted += '.';
        dotted += part.text();
        pname.span = pname.span.to(part.span);
      }
      if (!dotted.empty()) pname.name = keep(dotted);
      // A name followed by an identifier and '(' on one line is a slot, as in `voice sine(gain:
      // 1)`. Any other same-line value makes a parameter, and nothing on the line is an error.
      if (at_ident() && same_line() && next_on_line_is(TokenKind::LParen)) {
        const Token& kind = bump();
        ast::Ident kind_ident{keep(kind.text()), kind.span};
        auto slot_args = args();
        members.push_back(ast::InstrMember{
            hold(ast::SlotMember{std::move(pname), std::move(kind_ident), std::move(slot_args)}),
            span_from(mstart)});
      } else if (same_line() && !at(TokenKind::RBrace) && !at(TokenKind::Semicolon)) {
        ast::Expr value = expr();
        members.push_back(ast::InstrMember{
            hold(ast::ParamMember{std::move(pname), std::move(value)}), span_from(mstart)});
      } else {
        report(Diagnostic::error("P1005", pname.span,
                                 fmt::format("parameter '{}' needs a value", pname.name)));
        failed = true;
      }
    }
    // A failed member consumes at least one token before syncing, so the member loop always
    // advances.
    if (failed) {
      if (pos_ == pos0) bump();
      sync();
    }
  }
  close_brace(open);
  return hold(ast::InstrumentItem{std::move(*name), hold(std::move(base)), members.take(),
                                  span_from(start)});
}

// Reads `node name = expr` and `out expr` lines inside braces. A second `out` is reported and then
// replaces the first. Without a '{' an empty graph member is returned.
std::optional<ast::InstrMember> Parser::graph_member() {
  const uint32_t start = bump().span.start;
  const ast::Span open = peek().span;
  std::vector<ast::GraphNode> nodes;
  std::optional<ast::Expr> out;
  if (expect(TokenKind::LBrace)) {
    while (!at(TokenKind::RBrace) && !at_eof()) {
      if (eat(TokenKind::Semicolon)) continue;
      const size_t pos0 = pos_;
      if (at_word("out")) {
        const ast::Span word = bump().span;
        if (out) {
          report(Diagnostic::error("P1012", word, "a graph has exactly one 'out'"));
        }
        out = expr();
      } else if (at_word("node")) {
        const uint32_t nstart = bump().span.start;
        auto name = ident("a node name");
        if (!name || !expect(TokenKind::Assign)) {
          if (pos_ == pos0) bump();
          sync();
        } else {
          ast::Expr value = expr();
          nodes.push_back(ast::GraphNode{std::move(*name), std::move(value), span_from(nstart)});
        }
      } else {
        auto d = Diagnostic::error(
            "P1001", peek().span,
            fmt::format("expected 'node' or 'out' inside graph, found {}", describe(peek())));
        report(with_suggestion(std::move(d),
                               "write: node name = kind(port: value)   or   out expression"));
        if (pos_ == pos0) bump();
        sync();
      }
      // Ensures progress even when a line parsed without consuming anything, so the loop cannot
      // stall.
      if (pos_ == pos0) bump();
    }
    close_brace(open);
  }
  const ast::Span span = span_from(start);
  return ast::InstrMember{hold(ast::GraphMember{list(std::move(nodes)), hold(std::move(out)), span}),
                          span};
}

}  // namespace tonvel_parser::parser
