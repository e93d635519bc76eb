#pragma once
// The playhead drawn over a time view (the timeline's ruler and lanes, the
// piano roll): a 1.5-point line over the whole height, and on the ruler a
// downward triangle on top, in a 10-point column centred on the play
// position. It is drawn while its x lies within a point of the view.

#include <optional>

#include "tonvel_design/core/display_list.hpp"
#include "tonvel_ui/core/studio/time_axis.hpp"

namespace tonvel_ui::core {

struct Playhead {
  static constexpr double kColumnWidth = 10;
  static constexpr double kLineWidth = 1.5;
  static constexpr double kHeadHeight = 8;

  // The x of the play position, when the playhead shows in a view `width`
  // points wide.
  static std::optional<double> x(const TimeAxis& axis, double position, double width);

  // The column the playhead at `x` covers in a view `height` high: what a
  // view repaints when it moves.
  static tonvel_design::core::RectF column(double x, double height);

  // The playhead at `x` over a view `height` high, with or without its head.
  static tonvel_design::core::DisplayList display(double x, double height, bool head,
                                                 tonvel_design::core::Appearance appearance);
};

}  // namespace tonvel_ui::core
