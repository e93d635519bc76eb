#pragma once
// The redraw clock of the wave lab's live displays (oscilloscope, vectorscope,
// spectrum, spectrogram, waterfall): a tick every refresh period while some
// display listens, none while the shared signal is held (the held windows
// would not change). The workspace sets the period from the stored rate and
// Reduce Motion; a display keeps its state across a change of period.

#include <QObject>

#include "tonvel_ui/models/scheduler.hpp"

namespace tonvel_ui::models {

class LabSignal;

class LabRefresh final : public QObject {
  Q_OBJECT

 public:
  LabRefresh(Scheduler& scheduler, const LabSignal& signal, double period, QObject* parent = nullptr);
  ~LabRefresh() override;

  // Seconds between ticks.
  double period() const { return period_; }
  void set_period(double seconds);

 signals:
  void tick();
  void periodChanged();

 protected:
  void connectNotify(const QMetaMethod& signal) override;

 private:
  void start();
  void fire();

  Scheduler& scheduler_;
  const LabSignal& signal_;
  double period_;
  TimerHandle timer_;
};

}  // namespace tonvel_ui::models
