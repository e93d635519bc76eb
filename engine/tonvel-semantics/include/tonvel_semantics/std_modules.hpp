#pragma once
// The standard modules std.music, std.instruments and std.effects: Tonvel
// source texts held inside the library (embedded at build time from
// StandardLibrary/std) and loaded with every program.

#include <array>
#include <string_view>

namespace tonvel_semantics::modules {

struct StandardModule {
  std::string_view name;  // "std.music", "std.instruments", "std.effects"
  std::string_view text;
};

// The three modules in load order: std.music, std.instruments, std.effects.
const std::array<StandardModule, 3>& standard_modules();

}  // namespace tonvel_semantics::modules
