#include "tonvel_ui/models/wavelab/harmonic_lab_model.hpp"

#include <utility>
#include <vector>

#include "tonvel_bridge/analysis.hpp"
#include "tonvel_ui/core/wavelab/harmonic_lab_picture.hpp"
#include "tonvel_ui/core/wavelab/lab_signal_port.hpp"
#include "tonvel_ui/models/executor.hpp"

namespace tonvel_ui::models {

namespace {

// What one measurement hands back to the main thread.
struct HarmonicLabResult {
  std::optional<tonvel_bridge::Measurement> measurement;
  double rate = 0;
  std::int64_t frames = 0;
};

}  // namespace

HarmonicLabModel::HarmonicLabModel(core::LabSignalPort& signal, Scheduler& scheduler, Executor& executor,
                                   QObject* parent)
    : QObject(parent), signal_(signal), scheduler_(scheduler), executor_(executor) {}

HarmonicLabModel::~HarmonicLabModel() { inbox_.close(); }

void HarmonicLabModel::set_shown(bool shown) {
  if (shown == this->shown()) return;
  if (!shown) {
    timer_.reset();
    return;
  }
  timer_ = scheduler_.every(core::kHarmonicLabPeriod, [this] { measure(); });
  measure();
}

void HarmonicLabModel::measure() {
  if (busy_) return;
  // A held source keeps the last result on screen.
  if (signal_.hold() && measurement_) return;
  std::optional<core::LabWindow> window = signal_.window(core::kHarmonicLabFrames);
  emit ticked();
  if (!window) {
    if (!measurement_) return;
    measurement_.reset();
    emit changed();
    return;
  }
  const bool silent = window->is_silent();
  if (silent != silent_) {
    silent_ = silent;
    emit changed();
  }
  // The stored result stays, hidden behind the silence, until signal returns.
  if (silent_) return;

  busy_ = true;
  emit changed();
  auto deliver = inbox_.reply<HarmonicLabResult>(
      [this](HarmonicLabResult r) { finish(std::move(r.measurement), r.rate, r.frames); });
  executor_.post([mono = window->mono(), rate = window->sample_rate, deliver = std::move(deliver)] {
    HarmonicLabResult r;
    r.measurement = tonvel_bridge::TonvelAnalysis::measure(mono, rate);
    r.rate = rate;
    r.frames = static_cast<std::int64_t>(mono.size());
    deliver(std::move(r));
  });
}

void HarmonicLabModel::finish(std::optional<tonvel_bridge::Measurement> result, double rate, std::int64_t frames) {
  // In this order, so that the rate and length always describe the result.
  measurement_ = std::move(result);
  rate_ = rate;
  frames_ = frames;
  busy_ = false;
  emit changed();
}

}  // namespace tonvel_ui::models
