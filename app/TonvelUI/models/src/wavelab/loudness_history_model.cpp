/*
 * Polls the engine's statistics on a repeating scheduler timer and keeps a history of them for a
 * loudness view. A tick records and signals `changed` only while the lab signal is in the engine
 * and not held, but it signals `polled` every time. `reset` clears both the engine's statistics
 * and the recorded history.
 */
#include "tonvel_ui/models/wavelab/loudness_history_model.hpp"

#include "tonvel_ui/models/engine_port.hpp"
#include "tonvel_ui/models/wavelab/lab_signal.hpp"

namespace tonvel_ui::models {

LoudnessHistoryModel::LoudnessHistoryModel(LabSignal& signal, AudioPort& audio, Scheduler& scheduler, QObject* parent)
    : QObject(parent), signal_(signal), audio_(audio) {
  timer_ = scheduler.every(core::kLoudnessPollSeconds, [this] { poll(); });
}

LoudnessHistoryModel::~LoudnessHistoryModel() = default;

bool LoudnessHistoryModel::in_engine() const { return signal_.in_engine(); }

void LoudnessHistoryModel::poll() {
  if (in_engine() && !signal_.hold()) {
    // The engine the host plays now: it may have been rebuilt since the
    // last poll.
    latest_ = audio_.engine().statistics();
    history_.record(latest_);
    emit changed();
  }
  // Emitted even when the tick recorded nothing, so listeners see every poll and not only the ones
  // that changed data.
  emit polled();
}

void LoudnessHistoryModel::reset() {
  audio_.engine().reset_statistics();
  history_.clear();
  emit changed();
}

}  // namespace tonvel_ui::models
