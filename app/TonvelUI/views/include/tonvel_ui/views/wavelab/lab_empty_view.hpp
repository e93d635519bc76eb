#pragma once
// What a wave lab tool shows in place of its plot when it has nothing to
// draw: "Silence" when the samples are there but silent, otherwise "No
// signal" with the signal source's reason (or "Nothing to measure."). It
// never invents a picture.

#include "tonvel_design/widgets/indicators.hpp"

namespace tonvel_ui::models {
class LabSignal;
}

namespace tonvel_ui::views {

class LabEmptyView : public tonvel_design::widgets::EmptyState {
  Q_OBJECT

 public:
  explicit LabEmptyView(const models::LabSignal& signal, QWidget* parent = nullptr);

  // Reads the signal's reason again.
  void show_state(bool silent);
  bool silent() const { return silent_; }

 private:
  const models::LabSignal& signal_;
  bool silent_ = false;
};

}  // namespace tonvel_ui::views
