#pragma once
// The rectangle of a plot inside its canvas, with the one frame, guide style
// and label style every plot of the labs draws, and the text of a frequency
// on an axis.

#include <optional>
#include <string>

#include "tonvel_design/core/display_list.hpp"
#include "tonvel_design/core/tokens.hpp"

namespace tonvel_ui::core {

// Room around a plot for the guide labels: the labels of horizontal guides
// sit left of it, those of vertical guides below it.
struct PlotInsets {
  double left = 46;
  double top = 6;
  double right = 8;
  double bottom = 20;
};

// The filter lab's response and impulse plots label no vertical guides
// below and keep their top margin level with the bottom one.
inline constexpr PlotInsets kFilterPlotInsets{46, 16, 8, 16};

struct PlotArea {
  // The 9-point labels of the guides; the UI face's digits are tabular.
  static constexpr tonvel_design::core::FontSpec kLabelFont = tonvel_design::core::fonts::micro;

  // In the canvas's coordinates, y growing downwards.
  tonvel_design::core::RectF rect;

  // The area of a canvas of that size: its insets taken off, never narrower
  // or lower than 1.
  static PlotArea inside(double width, double height, PlotInsets insets = {});

  // The area's background (the well colour at 0.35) and its 1-point outline.
  void frame(tonvel_design::core::DisplayList& list, tonvel_design::core::Appearance appearance) const;

  // A 1-point guide at fraction `t` of the width from the left (a vertical
  // line), or of the height from the bottom (a horizontal one), strong or
  // faint, with an optional label below it or left of it. Nothing outside
  // -0.001…1.001.
  void vertical_line(tonvel_design::core::DisplayList& list, tonvel_design::core::Appearance appearance, double t,
                     const std::optional<std::string>& label, bool strong) const;
  void horizontal_line(tonvel_design::core::DisplayList& list, tonvel_design::core::Appearance appearance,
                       double t, const std::optional<std::string>& label, bool strong) const;

  // A dashed line across the whole width at height `y` (canvas
  // coordinates): the one look of a level a plot marks on its data (a
  // trigger level, the integrated loudness), `dash` on and `gap` off.
  void dashed_level(tonvel_design::core::DisplayList& list, double y, tonvel_design::core::Rgba color, double dash,
                    double gap) const;

  // "440", "62" (truncated), "2k", "1.5k", "22.1k".
  static std::string hz_label(double hz);
};

}  // namespace tonvel_ui::core
