/*
 * Works out what surrounds a cursor: the word being typed, how many tokens precede it, the
 * innermost block and named open call, and whether a statement begins there. One pass over the
 * tokens before the word keeps a stack of blocks and a stack of open parentheses. Braces and
 * parentheses push and pop these stacks, and each "{" takes its kind from the head of its
 * statement. A nested block inherits the enclosing block's record, including any model.
 */
#include "tonvel_compiler/services/context.hpp"

#include <algorithm>
#include <array>

#include "services/tokens.hpp"
#include "tonvel_base/utf8.hpp"

namespace tonvel_compiler::services {
namespace {

using detail::first_on_line;
using detail::is_ident;
using tonvel_lexer::Token;
using tonvel_lexer::TokenKind;

// The bytes of a word being typed: note names such as C# included.
bool is_word_byte(char c) {
  // '#' and the digits keep note names such as "C#" and "C4" in one word.
  return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '_' ||
         c == '#';
}

bool on_char_boundary(std::string_view text, std::size_t pos) {
  // A position at or past the end counts as a boundary. Otherwise the byte there must not be a
  // UTF-8 continuation byte.
  return pos >= text.size() || !tonvel_base::is_continuation_byte(text[pos]);
}

struct BlockWord {
  std::string_view word;
  BlockKind kind;
};

// The words that open a block of their own kind when they begin the
// statement of a "{" ("instrument" depends on where it stands).
constexpr std::array<BlockWord, 9> kBlockWords = {{
    {"fn", BlockKind::Fn},
    {"bus", BlockKind::Bus},
    {"audio", BlockKind::Audio},
    {"graph", BlockKind::Graph},
    {"master", BlockKind::Master},
    {"effects", BlockKind::Effects},
    {"pattern", BlockKind::Pattern},
    {"automate", BlockKind::Automate},
    {"composition", BlockKind::Composition},
}};

// The block a "{" at token j opens, decided by the first token of its
// statement; a "{" that begins a statement inherits the enclosing block.
Block opened_block(const std::vector<Token>& tokens, std::size_t j, const Block& top) {
  // Walks back to the statement's head: the line's first token, or the token right after a "{",
  // "}" or ";".
  std::size_t k = j;
  while (k > 0 && !first_on_line(tokens, k)) {
    const TokenKind before = tokens[k - 1].kind;
    if (before == TokenKind::LBrace || before == TokenKind::RBrace ||
        before == TokenKind::Semicolon) {
      break;
    }
    --k;
  }
  const Token& head = tokens[k];
  if (is_ident(head)) {
    if (head.text() == "instrument") {
      // `instrument` opens a Track inside a composition and an Instrument block anywhere else.
      return Block{top.kind == BlockKind::Composition ? BlockKind::Track : BlockKind::Instrument,
                   std::nullopt};
    }
    for (const BlockWord& w : kBlockWords) {
      if (head.text() == w.word) return Block{w.kind, std::nullopt};
    }
  }
  // A bend curve written with braces: `play C4 bend { ... }`.
  for (std::size_t i = k; i < j; ++i) {
    if (is_ident(tokens[i], "bend")) return Block{BlockKind::Automate, std::nullopt};
  }
  return top;
}

struct OpenCall {
  std::size_t paren = 0;
  // Left null when "(" starts a line or follows a non-identifier, as in grouping parentheses.
  const Token* callee = nullptr;  // the word before the "(", when it names the call
};

}  // namespace

Context context(std::string_view text, const std::vector<Token>& tokens, std::uint32_t offset) {
  Context c;
  // The offset is capped at the text's length, then the word is found by stepping back over word
  // bytes. Example: in "play C#" with the cursor at 7, start becomes 5 and the prefix is "C#".
  const std::size_t end = std::min<std::size_t>(offset, text.size());
  std::size_t start = end;
  while (start > 0 && is_word_byte(text[start - 1])) --start;
  c.prefix_start = static_cast<std::uint32_t>(start);
  // If either end falls inside a UTF-8 character, the prefix stays empty, but prefix_start is
  // still set.
  if (on_char_boundary(text, start) && on_char_boundary(text, end)) {
    c.prefix = std::string(text.substr(start, end - start));
  }

  std::size_t n = 0;
  while (n < tokens.size() && tokens[n].kind != TokenKind::Eof && tokens[n].span.end <= start) ++n;
  c.tokens_before = n;

  std::vector<Block> blocks{Block{}};
  std::vector<OpenCall> calls;
  for (std::size_t j = 0; j < n; ++j) {
    const Token& t = tokens[j];
    switch (t.kind) {
      case TokenKind::Ident:
        // `model X` directly inside an instrument block records X on that block. Blocks nested
        // inside it inherit the record.
        if (t.text() == "model" && j + 1 < n && is_ident(tokens[j + 1]) &&
            blocks.back().kind == BlockKind::Instrument) {
          blocks.back().model = std::string(tokens[j + 1].text());
        }
        break;
      case TokenKind::LParen: {
        OpenCall call{j, nullptr};
        if (j > 0 && !first_on_line(tokens, j) && is_ident(tokens[j - 1])) {
          call.callee = &tokens[j - 1];
        }
        calls.push_back(call);
        break;
      }
      case TokenKind::RParen:
        // A stray ")" or "}" is ignored, and the bottom block is never popped.
        if (!calls.empty()) calls.pop_back();
        break;
      case TokenKind::LBrace:
        blocks.push_back(opened_block(tokens, j, blocks.back()));
        break;
      case TokenKind::RBrace:
        if (blocks.size() >= 2) blocks.pop_back();
        break;
      default:
        break;
    }
  }

  c.block = blocks.back();
  // Takes the innermost open call that has a callee, so a grouping parenthesis does not hide its
  // enclosing call. For `f(a, (b`, the call is f.
  for (auto it = calls.rbegin(); it != calls.rend(); ++it) {
    if (it->callee) {
      c.call.emplace(std::string(it->callee->text()), it->paren);
      break;
    }
  }
  if (n == 0) {
    c.at_statement_start = true;
  } else {
    const Token& last = tokens[n - 1];
    const std::string_view gap =
        text.substr(std::min<std::size_t>(last.span.end, start),
                    start - std::min<std::size_t>(last.span.end, start));
    // The cursor starts a statement when a newline lies between the last token and the word, or
    // when that token is a brace or ";". With no tokens at all, it always starts one.
    c.at_statement_start = gap.find('\n') != std::string_view::npos ||
                           last.kind == TokenKind::LBrace || last.kind == TokenKind::RBrace ||
                           last.kind == TokenKind::Semicolon;
  }
  return c;
}

}  // namespace tonvel_compiler::services
