#pragma once
// The editor's colour themes: a light and a dark colour for every
// highlighting class of the engine, and one for text no token covers (also
// the colour of newly typed text). "aurora" is the default; pickers list the
// themes in the order of `all()`. Two themes are the same theme when their
// ids are equal, whatever their colours.

#include <array>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "tonvel_bridge/library.hpp"
#include "tonvel_design/core/color.hpp"

namespace tonvel_ui::core {

using tonvel_bridge::SyntaxClass;

inline constexpr std::size_t kSyntaxClassCount = 14;

struct SyntaxTheme {
  std::string id;
  std::string name;
  // Indexed by the class number; a class without a colour shows as text.
  std::array<std::optional<tonvel_design::core::DynamicColor>, kSyntaxClassCount> colors;
  tonvel_design::core::DynamicColor text;

  static const SyntaxTheme& aurora();
  static const SyntaxTheme& graphite();
  static const std::vector<SyntaxTheme>& all();
  // The first theme of `all()` with this id; aurora when none has it.
  static const SyntaxTheme& with_id(std::string_view id);

  tonvel_design::core::DynamicColor color(SyntaxClass kind) const;
  tonvel_design::core::DynamicColor text_color() const { return text; }

  friend bool operator==(const SyntaxTheme& a, const SyntaxTheme& b) { return a.id == b.id; }
};

}  // namespace tonvel_ui::core
