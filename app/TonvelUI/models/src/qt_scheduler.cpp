#include "tonvel_ui/models/qt_scheduler.hpp"

#include <QTimer>
#include <chrono>
#include <cmath>

namespace tonvel_ui::models {
namespace {

// Models drop a timer's handle from inside its own callback (a debounce
// that fires, a ticker that stops itself), so the QTimer is stopped and
// disconnected at once but deleted only when control is back in the loop.
class QtTimer final : public Timer {
 public:
  QtTimer(double seconds, bool repeat, std::function<void()> action) : timer_(new QTimer) {
    timer_->setTimerType(Qt::PreciseTimer);
    timer_->setSingleShot(!repeat);
    QObject::connect(timer_, &QTimer::timeout, timer_, std::move(action));
    const double ms = std::isfinite(seconds) && seconds > 0 ? std::ceil(seconds * 1000.0) : 0.0;
    timer_->start(std::chrono::milliseconds(static_cast<long long>(ms)));
  }
  ~QtTimer() override {
    timer_->stop();
    timer_->disconnect();
    timer_->deleteLater();
  }
  QtTimer(const QtTimer&) = delete;
  QtTimer& operator=(const QtTimer&) = delete;

 private:
  QTimer* timer_;
};

}  // namespace

double QtScheduler::now() const {
  using namespace std::chrono;
  return duration<double>(steady_clock::now().time_since_epoch()).count();
}

TimerHandle QtScheduler::after(double seconds, std::function<void()> action) {
  return std::make_unique<QtTimer>(seconds, false, std::move(action));
}

TimerHandle QtScheduler::every(double seconds, std::function<void()> action) {
  return std::make_unique<QtTimer>(seconds, true, std::move(action));
}

}  // namespace tonvel_ui::models
