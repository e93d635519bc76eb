#pragma once
// The ordered table of unit suffix texts. Several texts may name one unit
// (bars/bar, beats/beat); the did-you-mean search for unknown units walks it
// in this order.

#include <array>
#include <string_view>
#include <utility>

#include "tonvel_lexer/token.hpp"

namespace tonvel_lexer {

inline constexpr std::array<std::pair<std::string_view, UnitSuffix::Value>, 14> kSuffixTable = {{
    {"bpm", UnitSuffix::Bpm},     {"Hz", UnitSuffix::Hz},       {"kHz", UnitSuffix::KHz},
    {"dB", UnitSuffix::Db},       {"ms", UnitSuffix::Ms},       {"s", UnitSuffix::S},
    {"st", UnitSuffix::St},       {"cents", UnitSuffix::Cents}, {"%", UnitSuffix::Percent},
    {"bars", UnitSuffix::Bars},   {"bar", UnitSuffix::Bars},    {"beats", UnitSuffix::Beats},
    {"beat", UnitSuffix::Beats},  {"deg", UnitSuffix::Deg},
}};

}  // namespace tonvel_lexer
