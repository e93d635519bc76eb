#pragma once
// The model behind the wave lab's filter lab: which effect is measured with
// which values, the last measured response, the response held as "before"
// and the last failure's text. The effect, the impulse level, the FFT size
// and the frequency axis are stored settings shared by every window; the
// values, choices, response, reference and error live as long as the model.
//
// Every change of the measurement's key waits 40 ms on the scheduler (a
// burst of slider moves makes one run), then runs the engine on the
// executor. A change during the wait ends the run before it reaches the
// engine; an engine run cannot be stopped, so runs may overlap, and only
// the run started for the current key writes its outcome. Main thread only.

#include <QObject>
#include <cstdint>
#include <expected>
#include <functional>
#include <map>
#include <optional>
#include <string>

#include "tonvel_bridge/lab.hpp"
#include "tonvel_ui/core/lab_registry.hpp"
#include "tonvel_ui/core/wavelab/filter_lab.hpp"
#include "tonvel_ui/models/inbox.hpp"
#include "tonvel_ui/models/scheduler.hpp"

namespace tonvel_ui::models {

class Executor;
class SettingsStore;

class FilterLabModel final : public QObject {
  Q_OBJECT

 public:
  static constexpr double kWait = 0.040;

  using Measure = std::function<std::expected<tonvel_bridge::EffectResponse, tonvel_bridge::TonvelError>(
      const std::string& kind, const std::map<std::string, tonvel_bridge::LabParam>& parameters, double sample_rate,
      std::int64_t fft_size, double amplitude)>;

  struct Services {
    SettingsStore& settings;
    Scheduler& scheduler;
    Executor& executor;
    // Runs on the executor; none calls the engine library.
    Measure measure = nullptr;
  };

  explicit FilterLabModel(Services services, QObject* parent = nullptr);
  ~FilterLabModel() override;

  const core::FilterLabSettings& settings() const { return settings_; }
  std::string key() const { return core::filter_lab_key(settings_); }
  bool log_axis() const;
  const std::optional<tonvel_bridge::EffectResponse>& response() const { return response_; }
  const std::optional<tonvel_bridge::EffectResponse>& reference() const { return reference_; }
  const std::optional<std::string>& error() const { return error_; }

  // Starts the first measurement (when the tool comes on screen); later
  // changes measure by themselves.
  void start();

  // Stores the effect; another one empties the values, the choices and the
  // reference, and keeps the response until the new one arrives.
  void set_kind(const std::string& kind);
  void set_value(const std::string& name, double value);
  // Back to the effect's default: the name is no longer sent.
  void reset_value(const std::string& name);
  void set_choice(const std::string& name, const std::string& choice);
  // The preset's values and choices replace all of the user's.
  void apply_preset(const core::LabPreset& preset);
  void use_defaults();
  void set_amplitude_db(double db);
  void set_fft_size(std::int64_t size);
  void set_log_axis(bool on);
  // Holds the response as "before", or lets the held one go; nothing is
  // held while there is no response.
  void toggle_reference();

 signals:
  // The effect, a value, a choice, the level or the size.
  void settingsChanged();
  void logAxisChanged();
  void responseChanged();
  void referenceChanged();
  void errorChanged();

 private:
  using Outcome = std::expected<tonvel_bridge::EffectResponse, tonvel_bridge::TonvelError>;

  // Reads the stored settings into the measurement's.
  void read_stored();
  void stored_changed(const QString& key);
  // Measures again when the key moved since the last run started.
  void settings_moved();
  void schedule();
  void run(std::uint64_t generation);
  void land(std::uint64_t generation, Outcome outcome);
  void set_reference(std::optional<tonvel_bridge::EffectResponse> reference);

  SettingsStore& store_;
  Scheduler& scheduler_;
  Executor& executor_;
  Measure measure_;

  core::FilterLabSettings settings_;
  std::optional<tonvel_bridge::EffectResponse> response_;
  std::optional<tonvel_bridge::EffectResponse> reference_;
  std::optional<std::string> error_;

  bool started_ = false;
  // The key of the newest run, and the run's number: only that run lands.
  std::string run_key_;
  std::uint64_t generation_ = 0;
  TimerHandle wait_;
  Inbox inbox_;
};

}  // namespace tonvel_ui::models
