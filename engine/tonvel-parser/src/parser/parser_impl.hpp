#pragma once
// The parser's working state for one parse and the grammar's operations.
// The cursor and reporting operations live in cursor.cpp, expressions in
// expressions.cpp, the file and its items in items.cpp, blocks and
// statements in statements.cpp, and the small grammars inside statements
// (play modifiers, point lists, automation targets, effect chains) in
// music.cpp.

#include <chrono>
#include <cstddef>
#include <iterator>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "tonvel_ir/diag/diagnostic.hpp"
#include "tonvel_lexer/lexer.hpp"
#include "tonvel_lexer/scanner.hpp"
#include "tonvel_parser/ast.hpp"

namespace tonvel_parser::parser {

using tonvel_ir::diag::Diagnostic;
using tonvel_lexer::Token;
using tonvel_lexer::TokenKind;

// The items of a list being parsed gather on a stack shared by every list
// of their type (a list nested inside an item pushes above it and takes its
// items off again before that item goes on), then move into the tree's
// arena side by side: no allocation of its own per list and no unused
// capacity.
template <typename T>
class Gather {
 public:
  Gather(std::vector<T>& stack, ast::NodeArena& arena)
      : stack_(stack), arena_(arena), base_(stack.size()) {}
  ~Gather() { stack_.erase(stack_.begin() + static_cast<std::ptrdiff_t>(base_), stack_.end()); }
  Gather(const Gather&) = delete;
  Gather& operator=(const Gather&) = delete;

  void push_back(T&& item) { stack_.push_back(std::move(item)); }
  ast::NodeList<T> take() {
    ast::NodeList<T> out = arena_.hold_list(stack_.data() + base_, stack_.size() - base_);
    stack_.erase(stack_.begin() + static_cast<std::ptrdiff_t>(base_), stack_.end());
    return out;
  }

 private:
  std::vector<T>& stack_;
  ast::NodeArena& arena_;
  size_t base_;
};

class Parser {
 public:
  // Parses `text`, which must outlive the parser, scanning it as it goes.
  Parser(std::string_view text, uint32_t file);

  // The version line and the top-level items up to the end of file.
  ast::File parse_file();
  std::vector<Diagnostic> take_diagnostics() { return std::move(diags_); }
  // What the scanner met, once the file is parsed.
  std::vector<Diagnostic> take_lexer_diagnostics() { return scanner_.take_diagnostics(); }
  std::vector<tonvel_lexer::Comment> take_comments() { return scanner_.take_comments(); }
  // The time spent scanning tokens.
  std::chrono::nanoseconds lex_time() const { return lex_time_; }

 private:
  // ---- cursor (cursor.cpp) ----
  const Token& peek() const { return ring_[pos_ % kRingSize]; }
  // The token after the current one; the current one when that is Eof.
  const Token& peek_at() const {
    return at_eof() ? peek() : ring_[(pos_ + 1) % kRingSize];
  }
  // Consumes the current token and returns it; at Eof, stays there.
  const Token& bump();
  bool at(TokenKind kind) const { return peek().kind == kind; }
  bool at_word(std::string_view word) const;
  bool at_ident() const { return peek().kind == TokenKind::Ident; }
  bool at_eof() const { return peek().kind == TokenKind::Eof; }
  bool eat(TokenKind kind);
  bool eat_word(std::string_view word);
  bool same_line() const;
  // True when the token after the current one is `kind` and on the same line.
  bool next_on_line_is(TokenKind kind) const;
  // End offset of the last consumed token (0 before the first).
  uint32_t prev_end() const { return prev_end_; }
  ast::Span span_from(uint32_t start) const;
  ast::Span empty_span(uint32_t at) const { return ast::Span{file_, at, at}; }
  std::string_view source_text(const Token& t) const;
  std::optional<uint32_t> small_int();

  // ---- reporting ----
  void report(Diagnostic d) { diags_.push_back(std::move(d)); }
  size_t diag_count() const { return diags_.size(); }
  bool expect(TokenKind kind);
  bool expect_word(std::string_view word);
  std::optional<ast::Ident> any_word();
  std::optional<ast::Ident> any_word_or_err(std::string_view what);
  std::optional<ast::Ident> ident(std::string_view what);
  void err(ast::Span span, std::string message);
  void close_brace(ast::Span open);
  void sync();
  // Enters one nesting level; false (after reporting P1004 once per parse)
  // when the limit is exceeded. Every enter is matched by a leave, also on
  // failure: use Level.
  bool enter();
  void leave() { --depth_; }
  struct Level {
    explicit Level(Parser& p) : p(p), ok(p.enter()) {}
    ~Level() { p.leave(); }
    Level(const Level&) = delete;
    Level& operator=(const Level&) = delete;
    Parser& p;
    bool ok;
  };
  ast::Expr error_expr(ast::Span span) { return ast::Expr(ast::ErrorExpr{}, span); }
  // Moves a node into the tree's arena, as an out-of-line child.
  ast::ExprPtr boxed(ast::Expr e) { return arena_->hold(std::move(e)); }
  template <typename T>
  ast::NodePtr<T> hold(T&& node) {
    return arena_->hold(std::move(node));
  }
  // A list built in a local vector, moved into the arena.
  template <typename T>
  ast::NodeList<T> list(std::vector<T>&& items) {
    return arena_->hold_list(items.data(), items.size());
  }
  // An optional child: in the arena when present, null otherwise.
  template <typename T>
  ast::NodePtr<T> hold(std::optional<T>&& node) {
    return node ? arena_->hold(std::move(*node)) : ast::NodePtr<T>();
  }
  // A name's or string's text, kept by the tree's arena.
  std::string_view keep(std::string_view text) { return arena_->keep_text(text); }
  // An `error` expression at the current token, after a failed level entry.
  ast::Expr failed_entry();

  // ---- expressions (expressions.cpp) ----
  ast::Expr expr();
  ast::Expr binary(int min_level);
  ast::Expr unary();
  ast::Expr postfix(ast::Expr base);
  ast::Expr primary();
  ast::NodeList<ast::Arg> args();
  std::optional<ast::TypeExpr> type_expr();

  // ---- items (items.cpp) ----
  std::optional<ast::Version> version_line();
  std::optional<ast::Item> item();
  std::optional<ast::Item> import_item();
  std::optional<ast::Item> instrument_item();
  std::optional<ast::InstrMember> graph_member();
  std::optional<ast::LetDecl> let_decl();
  ast::NodeList<ast::Param> params();

  // ---- statements (statements.cpp) ----
  ast::Block block();
  std::optional<ast::Block> opt_block();
  // Dispatches on the statement's first word through the table of keyword
  // forms; each form below reads its statement from the keyword on.
  std::optional<ast::StmtKind> stmt_kind();
  // True when the rest of the line holds a value (not a line end, `}` or `;`).
  bool value_follows() const;
  std::optional<ast::StmtKind> let_stmt();
  std::optional<ast::StmtKind> tempo_stmt();
  std::optional<ast::StmtKind> key_stmt();
  std::optional<ast::StmtKind> signature_stmt();
  std::optional<ast::StmtKind> seed_stmt();
  std::optional<ast::StmtKind> tuning_stmt();
  std::optional<ast::StmtKind> swing_stmt();
  std::optional<ast::StmtKind> track_stmt();
  std::optional<ast::StmtKind> audio_stmt();
  std::optional<ast::StmtKind> bus_stmt();
  std::optional<ast::StmtKind> clip_stmt();
  std::optional<ast::StmtKind> master_stmt();
  std::optional<ast::StmtKind> marker_stmt();
  std::optional<ast::StmtKind> play_stmt();
  std::optional<ast::StmtKind> rest_stmt();
  std::optional<ast::StmtKind> sequence_stmt();
  std::optional<ast::StmtKind> voice_stmt();
  std::optional<ast::StmtKind> parallel_stmt();
  std::optional<ast::StmtKind> at_stmt();
  std::optional<ast::StmtKind> repeat_stmt();
  std::optional<ast::StmtKind> for_stmt();
  std::optional<ast::StmtKind> if_stmt();
  std::optional<ast::StmtKind> if_rest();
  std::optional<ast::StmtKind> tuplet_stmt();
  std::optional<ast::StmtKind> transpose_stmt();
  std::optional<ast::StmtKind> return_stmt();
  std::optional<ast::StmtKind> send_stmt();
  std::optional<ast::StmtKind> default_stmt();
  std::optional<ast::StmtKind> setting_stmt();

  // ---- inside statements (music.cpp) ----
  ast::NodeList<ast::Modifier> modifiers();
  ast::NodeList<ast::AutoPoint> points();
  std::optional<ast::StmtKind> automate_stmt();
  std::optional<ast::StmtKind> effects_stmt();

  // Tokens are scanned ahead in batches into a ring, each batch timed as
  // lexing, when fewer than two unread tokens are left. A token keeps its
  // place until a whole batch more has been scanned, far beyond the token or
  // two a rule holds on to while it reads on.
  static constexpr size_t kBatchSize = 256;
  static constexpr size_t kRingSize = 2 * kBatchSize;
  void scan_batch();

  std::string_view text_;
  uint32_t file_;
  tonvel_lexer::Scanner scanner_;
  std::vector<Token> ring_;
  size_t scanned_ = 0;  // tokens scanned so far
  bool eof_scanned_ = false;
  std::chrono::nanoseconds lex_time_{0};
  size_t pos_ = 0;  // tokens consumed so far: the current token's number
  std::unique_ptr<ast::NodeArena> arena_ = std::make_unique<ast::NodeArena>();
  // The stacks of Gather, one per list type.
  std::vector<ast::Stmt> stmt_stack_;
  std::vector<ast::Expr> expr_stack_;
  std::vector<ast::Arg> arg_stack_;
  std::vector<ast::Param> param_stack_;
  std::vector<ast::Modifier> modifier_stack_;
  std::vector<ast::InstrMember> member_stack_;
  std::vector<ast::AutoPoint> point_stack_;
  uint32_t prev_end_ = 0;
  uint32_t depth_ = 0;
  bool nesting_reported_ = false;
  std::vector<Diagnostic> diags_;
};

// The did-you-mean rule of item words and play modifiers: the limit is 1 for
// a word of at most 1 byte, 2 for 2 bytes and 3 otherwise; a candidate
// qualifies below the limit; the closest wins and ties go to the earlier one.
std::optional<std::string_view> closest_word(std::string_view word,
                                             const std::vector<std::string_view>& candidates);

}  // namespace tonvel_parser::parser
