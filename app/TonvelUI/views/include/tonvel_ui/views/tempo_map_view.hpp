#pragma once
// The musical time of the last compile side by side: the tempo points, the
// time-signature changes and the markers, three tables in a splitter the
// user can drag. Without a timeline, the empty state.

#include <QWidget>
#include <optional>

#include "tonvel_bridge/timeline.hpp"

class QStackedLayout;
class QSplitter;

namespace tonvel_ui::views {

class TempoMapView final : public QWidget {
  Q_OBJECT

 public:
  explicit TempoMapView(const std::optional<tonvel_bridge::Timeline>& timeline, QWidget* parent = nullptr);
  void set_timeline(const std::optional<tonvel_bridge::Timeline>& timeline);

  // None while the empty state shows.
  QSplitter* splitter() const { return splitter_; }

 private:
  QStackedLayout* stack_;
  QSplitter* splitter_ = nullptr;
};

}  // namespace tonvel_ui::views
