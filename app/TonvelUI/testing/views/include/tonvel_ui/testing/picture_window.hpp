#pragma once
// The canvas of a picture test in one appearance: a view given the
// appearance's palette with its background filled, as a window of that
// appearance shows it; or an empty window so dressed whose layout holds
// several views edge to edge. Every picture of an appearance starts the same
// way, so that the pictures of one run can be set side by side.

#include <QWidget>
#include <memory>
#include <utility>

#include "tonvel_design/core/color.hpp"
#include "tonvel_design/widgets/theme.hpp"

namespace tonvel_ui::testing {

// Paints `view` as a window of appearance `ap` does.
inline void dress_for_picture(QWidget& view, tonvel_design::core::Appearance ap) {
  view.setAutoFillBackground(true);
  view.setPalette(tonvel_design::widgets::palette_for(ap));
}

// A window of appearance `ap` and its `Layout` (a box or grid layout), no
// margins, the views `spacing` points apart; the window owns the layout.
template <typename Layout>
std::pair<std::unique_ptr<QWidget>, Layout*> picture_window(tonvel_design::core::Appearance ap, int spacing) {
  auto root = std::make_unique<QWidget>();
  dress_for_picture(*root, ap);
  auto* layout = new Layout(root.get());
  layout->setContentsMargins(0, 0, 0, 0);
  layout->setSpacing(spacing);
  return {std::move(root), layout};
}

}  // namespace tonvel_ui::testing
