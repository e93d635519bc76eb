#pragma once
// The lexer on demand: each call of next() reads the text up to the end of
// the next token, keeping the comments and diagnostics met on the way. The
// parser pulls its tokens from a Scanner as it goes, so no list of every
// token of a file is ever held; lex() runs one to the end.

#include <cstdint>
#include <memory>
#include <string_view>
#include <vector>

#include "tonvel_ir/diag/diagnostic.hpp"
#include "tonvel_lexer/lexer.hpp"
#include "tonvel_lexer/token.hpp"

namespace tonvel_lexer {

class Scanner {
 public:
  // Scans `text`, which must outlive the scanner; every span carries `file`.
  // A text over kMaxSourceBytes is refused with L0007 and yields only Eof.
  Scanner(std::string_view text, uint32_t file);
  ~Scanner();
  Scanner(Scanner&&) noexcept;
  Scanner& operator=(Scanner&&) noexcept;

  // Overwrites `token` with the next token. Its text views the source text
  // or a value kept by the scanner, valid while the scanner lives or, after
  // take_values(), while the store taken does. After the last token it
  // writes Eof, at the end of the text; call it no more after that.
  void next(Token& token);

  // The values of strings with escapes met so far, which the tokens view;
  // taken once, when scanning is done.
  TextStore take_values();

  // The comments and the diagnostics (L0001 to L0007) met so far, in the
  // order found; each is taken once, when scanning is done.
  std::vector<Comment> take_comments();
  std::vector<tonvel_ir::diag::Diagnostic> take_diagnostics();

 private:
  class Impl;
  std::unique_ptr<Impl> impl_;
};

}  // namespace tonvel_lexer
