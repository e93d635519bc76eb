#include "tonvel_ui/core/code/editor_text_codec.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>

namespace tonvel_ui::core {
namespace {

// What the editor's document does with text it is given: every "\r\n", lone
// "\r", "\n", U+2029, U+FDD0 and U+FDD1 becomes a block separator.
std::u16string as_document_keeps_it(std::u16string_view text) {
  std::u16string raw;
  for (std::size_t i = 0; i < text.size(); ++i) {
    const char16_t c = text[i];
    if (c == u'\r' && i + 1 < text.size() && text[i + 1] == u'\n') continue;
    const bool breaks = c == u'\n' || c == u'\r' || c == u'\u2029' || c == u'\uFDD0' || c == u'\uFDD1';
    raw += breaks ? EditorTextCodec::kBlockSeparator : c;
  }
  return raw;
}

std::u16string round_trip(const EditorTextCodec& codec, std::u16string text) {
  codec.encode(text);
  std::u16string raw = as_document_keeps_it(text);
  codec.decode(raw);
  return raw;
}

TEST(EditorTextCodec, EveryCharacterTheDocumentWouldBreakComesBack) {
  // CRLF, a lone CR, U+00A0, U+2028, U+2029, a tab, an astral scalar, NUL
  // and the frame marks.
  const std::u16string text = std::u16string(u"a\r\nb\rc\u00A0d\u2028e\u2029f\tg\U0001F3B5h") + u'\0' +
                              u"i\uFDD0j\uFDD1k\n\r\n\r";
  const EditorTextCodec codec = EditorTextCodec::for_text(text);
  std::u16string encoded = text;
  codec.encode(encoded);
  ASSERT_EQ(encoded.size(), text.size());  // positions stay put
  for (char16_t special : EditorTextCodec::kSpecials) EXPECT_EQ(encoded.find(special), std::u16string::npos);
  EXPECT_EQ(round_trip(codec, text), text);
  EXPECT_TRUE(codec.is_carriage_return(encoded[1]));
  EXPECT_EQ(encoded[2], u'\n');
}

TEST(EditorTextCodec, StandInsAreCharactersTheTextDoesNotHold) {
  std::u16string text = u"\r\u2029";
  for (char16_t c = 0xF8F0; c <= 0xF8FE; ++c) text += c;  // the top of the private-use area
  const EditorTextCodec codec = EditorTextCodec::for_text(text);
  for (char16_t special : EditorTextCodec::kSpecials) {
    const char16_t stand_in = codec.stand_in(special);
    EXPECT_NE(stand_in, special);
    EXPECT_GE(stand_in, 0xE000);
    EXPECT_LE(stand_in, 0xF8FF);
    EXPECT_EQ(text.find(stand_in), std::u16string::npos);
  }
  EXPECT_EQ(round_trip(codec, text), text);
}

TEST(EditorTextCodec, UnpairedSurrogatesAndPastedStandInsBecomeReplacementCharacters) {
  const EditorTextCodec codec = EditorTextCodec::for_text(u"x");
  std::u16string pasted = u"a";
  pasted += static_cast<char16_t>(0xD800);  // high, unpaired
  pasted += u"b";
  pasted += static_cast<char16_t>(0xDC00);  // low, unpaired
  pasted += u"\U0001F3B5";                  // a pair stays
  pasted += codec.stand_in(u'\r');           // would come out as "\r"
  codec.encode(pasted);
  EXPECT_EQ(pasted, u"a\uFFFDb\uFFFD\U0001F3B5\uFFFD");
}

TEST(EditorTextCodec, WithNoFreeStandInTheCharactersPassThrough) {
  std::u16string crowded;
  for (char32_t c = 0xE000; c <= 0xF8FF; ++c) crowded += static_cast<char16_t>(c);
  crowded += u"a\rb";
  const EditorTextCodec codec = EditorTextCodec::for_text(crowded);
  EXPECT_EQ(codec.stand_in(u'\r'), u'\r');
  std::u16string encoded = crowded;
  codec.encode(encoded);
  EXPECT_EQ(encoded, crowded);  // nothing lost before the document sees it
}

}  // namespace
}  // namespace tonvel_ui::core
