// Lexes arbitrary bytes and checks what every caller relies on: no crash,
// every span inside the text, exactly one end-of-file token and it is last,
// tokens in source order without overlap, texts that can be read (a view
// left dangling fails under AddressSanitizer).

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>

#include "tonvel_lexer/lexer.hpp"

namespace {

void require(bool ok) {
  if (!ok) std::abort();
}

void check_span(const tonvel_ir::diag::Span& span, size_t size, uint32_t file) {
  require(span.file == file);
  require(span.start <= span.end);
  require(span.end <= size);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string_view text(reinterpret_cast<const char*>(data), size);
  constexpr uint32_t kFile = 5;
  const tonvel_lexer::Lexed lexed = tonvel_lexer::lex(text, kFile);

  require(!lexed.tokens.empty());
  require(lexed.tokens.back().kind == tonvel_lexer::TokenKind::Eof);
  const uint32_t eof_at = size > tonvel_lexer::kMaxSourceBytes ? 0 : static_cast<uint32_t>(size);
  require(lexed.tokens.back().span.start == eof_at && lexed.tokens.back().span.end == eof_at);
  uint32_t previous_end = 0;
  for (size_t i = 0; i < lexed.tokens.size(); ++i) {
    const tonvel_lexer::Token& t = lexed.tokens[i];
    check_span(t.span, size, kFile);
    require((t.kind == tonvel_lexer::TokenKind::Eof) == (i + 1 == lexed.tokens.size()));
    require(t.span.start >= previous_end);
    // Only the end-of-file token is empty.
    require(t.span.end > t.span.start || t.kind == tonvel_lexer::TokenKind::Eof);
    previous_end = t.span.end;
    // A name is its bytes; a string's value is shorter than its span, which
    // holds at least the opening quote.
    if (t.kind == tonvel_lexer::TokenKind::Ident) {
      require(t.text() == text.substr(t.span.start, t.span.len()));
    } else if (t.kind == tonvel_lexer::TokenKind::Str) {
      const std::string value(t.text());
      require(value.size() < t.span.len());
    } else {
      require(t.text().empty());
    }
  }
  for (const tonvel_lexer::Comment& c : lexed.comments) {
    check_span(c.span, size, kFile);
    require(c.text.size() <= c.span.len());
  }
  for (const tonvel_ir::diag::Diagnostic& d : lexed.diagnostics) {
    check_span(d.span, size, kFile);
    require(d.is_error());
    if (d.fix) check_span(d.fix->span, size, kFile);
  }
  return 0;
}
