#include "tonvel_ui/models/wavelab/lab_refresh.hpp"

#include <QMetaMethod>

#include "tonvel_ui/models/wavelab/lab_signal.hpp"

namespace tonvel_ui::models {

LabRefresh::LabRefresh(Scheduler& scheduler, const LabSignal& signal, double period, QObject* parent)
    : QObject(parent), scheduler_(scheduler), signal_(signal), period_(period) {}

LabRefresh::~LabRefresh() = default;

void LabRefresh::set_period(double seconds) {
  if (seconds == period_) return;
  period_ = seconds;
  if (timer_) start();
  emit periodChanged();
}

void LabRefresh::connectNotify(const QMetaMethod& signal) {
  // The clock runs from the first display that listens.
  if (signal == QMetaMethod::fromSignal(&LabRefresh::tick) && !timer_) start();
}

void LabRefresh::start() {
  timer_ = scheduler_.every(period_, [this] { fire(); });
}

void LabRefresh::fire() {
  // Stops when the last display has gone (a tool without a live display is
  // shown), and starts again with the next one.
  if (!isSignalConnected(QMetaMethod::fromSignal(&LabRefresh::tick))) {
    timer_.reset();
    return;
  }
  if (signal_.hold()) return;
  emit tick();
}

}  // namespace tonvel_ui::models

#include "tonvel_ui/models/wavelab/moc_lab_refresh.cpp"
