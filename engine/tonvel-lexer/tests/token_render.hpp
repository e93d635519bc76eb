#pragma once
// Compact text of tokens for table-driven expectations:
//   [^]<payload>@<start>-<end>
// where ^ marks newline_before and the payload is id:NAME, int:N, float:X,
// str:VALUE, note:L,A,O, pc:L,A, the punctuation text, or eof. A number's
// unit follows as /Name.

#include <charconv>
#include <string>
#include <vector>

#include "tonvel_lexer/lexer.hpp"

namespace tonvel_lexer::testing {

inline std::string token_text(const Token& t) {
  std::string s = t.newline_before ? "^" : "";
  switch (t.kind) {
    case TokenKind::Ident: s += "id:" + std::string(t.text()); break;
    case TokenKind::Str: s += "str:" + std::string(t.text()); break;
    case TokenKind::Number: {
      const NumLit number = t.number();
      if (number.is_int()) {
        s += "int:" + std::to_string(number.int_value);
      } else {
        char buf[64];
        auto r = std::to_chars(buf, buf + sizeof buf, number.float_value);
        s += "float:" + std::string(buf, r.ptr);
      }
      if (t.unit()) s += "/" + std::string(t.unit()->name());
      break;
    }
    case TokenKind::Note: {
      const NoteLit note = t.note();
      s += "note:" + std::to_string(note.letter) + "," + std::to_string(note.accidental) + "," +
           std::to_string(note.octave);
      break;
    }
    case TokenKind::PitchClass: {
      const PitchClassLit pc = t.pitch_class();
      s += "pc:" + std::to_string(pc.letter) + "," + std::to_string(pc.accidental);
      break;
    }
    case TokenKind::Eof: s += "eof"; break;
    default: s += std::string(punctuation_text(t.kind)); break;
  }
  return s + "@" + std::to_string(t.span.start) + "-" + std::to_string(t.span.end);
}

inline std::vector<std::string> token_texts(const Lexed& lexed) {
  std::vector<std::string> out;
  for (const Token& t : lexed.tokens) out.push_back(token_text(t));
  return out;
}

}  // namespace tonvel_lexer::testing
