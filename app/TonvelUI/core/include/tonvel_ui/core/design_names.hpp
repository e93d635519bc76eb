#pragma once
// The short name under which the studio's code reaches the design system's
// vocabulary (tokens, display lists, formats): `td::color(…)`, `td::fonts::…`.

namespace tonvel_design::core {}

namespace tonvel_ui {
namespace td = tonvel_design::core;
}  // namespace tonvel_ui
