#include "tonvel_ui/core/code/editor_text_codec.hpp"

#include <bitset>

namespace tonvel_ui::core {
namespace {

// Stand-ins are taken downwards from the top of the private-use area,
// below U+F8FF (which several systems draw as a logo): characters that
// texts rarely hold.
constexpr char16_t kFirstStandIn = u'\uF8FE';
constexpr char16_t kLastStandIn = u'\uE000';

bool is_high_surrogate(char16_t u) { return u >= 0xD800 && u <= 0xDBFF; }
bool is_low_surrogate(char16_t u) { return u >= 0xDC00 && u <= 0xDFFF; }

}  // namespace

EditorTextCodec EditorTextCodec::for_text(std::u16string_view text) {
  std::bitset<kFirstStandIn - kLastStandIn + 1> used;
  for (char16_t u : text) {
    if (u >= kLastStandIn && u <= kFirstStandIn) used.set(u - kLastStandIn);
  }
  EditorTextCodec codec;
  char16_t candidate = kFirstStandIn;
  for (char16_t& stand_in : codec.stand_ins_) {
    while (candidate >= kLastStandIn && used.test(candidate - kLastStandIn)) --candidate;
    if (candidate < kLastStandIn) break;  // none left: the rest pass through
    stand_in = candidate--;
  }
  return codec;
}

void EditorTextCodec::encode(std::span<char16_t> text) const {
  for (std::size_t i = 0; i < text.size(); ++i) {
    char16_t& u = text[i];
    if (is_high_surrogate(u)) {
      if (i + 1 < text.size() && is_low_surrogate(text[i + 1])) {
        ++i;
      } else {
        u = u'\uFFFD';
      }
      continue;
    }
    // A pasted character that happens to be one of this text's stand-ins
    // would come out as the character it stands for.
    if (is_low_surrogate(u) || is_stand_in(u)) {
      u = u'\uFFFD';
      continue;
    }
    for (std::size_t k = 0; k < kSpecials.size(); ++k) {
      if (u == kSpecials[k]) {
        u = stand_ins_[k];
        break;
      }
    }
  }
}

void EditorTextCodec::decode(std::span<char16_t> raw) const {
  // Two passes the compiler can vectorise: block separators become line
  // feeds, and a check for anything in the stand-ins' range, which most
  // texts never hold.
  for (char16_t& u : raw) u = u == kBlockSeparator ? u'\n' : u;
  unsigned any = 0;
  for (const char16_t u : raw) {
    any |= static_cast<unsigned>(static_cast<char16_t>(u - kLastStandIn) <= kFirstStandIn - kLastStandIn);
  }
  if (any == 0) return;
  for (char16_t& u : raw) {
    if (u < kLastStandIn || u > kFirstStandIn) continue;
    for (std::size_t k = 0; k < kSpecials.size(); ++k) {
      if (u == stand_ins_[k]) {
        u = kSpecials[k];
        break;
      }
    }
  }
}

char16_t EditorTextCodec::stand_in(char16_t special) const {
  for (std::size_t k = 0; k < kSpecials.size(); ++k) {
    if (kSpecials[k] == special) return stand_ins_[k];
  }
  return special;
}

bool EditorTextCodec::is_stand_in(char16_t unit) const {
  for (std::size_t k = 0; k < kSpecials.size(); ++k) {
    if (unit == stand_ins_[k] && unit != kSpecials[k]) return true;
  }
  return false;
}

}  // namespace tonvel_ui::core
