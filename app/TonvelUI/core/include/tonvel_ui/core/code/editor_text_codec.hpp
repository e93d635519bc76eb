#pragma once
// The editor's text document turns "\r\n", a lone "\r", U+2029 and the two
// frame marks U+FDD0 and U+FDD1 into block breaks, so the text it gives
// back would lose them; the model needs its text back byte for byte. Before
// a text goes in, each of those characters is replaced by a stand-in: a
// private-use character of the Basic Multilingual Plane that the text does
// not hold, chosen per load. One unit for one unit, so positions in the
// document are positions in the model's text. Coming out, the document's
// block breaks become "\n" and the stand-ins their characters again.
//
// Text going in is also repaired: an unpaired surrogate (a paste can carry
// one) becomes U+FFFD, which is what its UTF-8 form holds as well, and so
// does a pasted character that is one of the stand-ins in use.

#include <array>
#include <cstdint>
#include <span>
#include <string_view>

namespace tonvel_ui::core {

class EditorTextCodec {
 public:
  // The characters the document would turn into block breaks.
  static constexpr std::array<char16_t, 4> kSpecials{u'\r', u'\u2029', u'\uFDD0', u'\uFDD1'};
  // How the document separates its blocks in its raw text.
  static constexpr char16_t kBlockSeparator = u'\u2029';

  // Stand-ins that `text` does not hold. When the text holds nearly every
  // private-use character, the specials without a free stand-in pass
  // through unchanged (and the document turns them into line breaks).
  static EditorTextCodec for_text(std::u16string_view text);

  // In place, for text going into the document.
  void encode(std::span<char16_t> text) const;
  // In place, for the document's raw text coming out.
  void decode(std::span<char16_t> raw) const;

  // The stand-in of a special character (the character itself without one).
  char16_t stand_in(char16_t special) const;
  // Whether `unit` is the stand-in of a carriage return.
  bool is_carriage_return(char16_t unit) const { return unit == stand_ins_[0] && unit != u'\r'; }
  bool is_stand_in(char16_t unit) const;

 private:
  std::array<char16_t, kSpecials.size()> stand_ins_ = kSpecials;
};

}  // namespace tonvel_ui::core
