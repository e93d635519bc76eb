#include "tonvel_design/widgets/value_slider.hpp"

#include <cmath>

namespace tonvel_design::widgets {

ValueSlider::ValueSlider(Qt::Orientation orientation, QWidget* parent) : QSlider(orientation, parent) {}

void ValueSlider::accessible_adjust(bool increment) {
  triggerAction(increment ? SliderSingleStepAdd : SliderSingleStepSub);
}

AccessibleRange ValueSlider::accessible_range() const {
  const double low = number_at(minimum());
  const double high = number_at(maximum());
  // On a scale that is not linear the step is the one from here.
  const double step = std::abs(number_at(value() + singleStep()) - number_at(value()));
  return {std::fmin(low, high), std::fmax(low, high), step};
}

void ValueSlider::accessible_set(double number) {
  // Brought into the range first, so that position_of never sees a number
  // far outside it.
  const AccessibleRange range = accessible_range();
  setValue(position_of(std::fmax(range.minimum, std::fmin(number, range.maximum))));
}

}  // namespace tonvel_design::widgets
