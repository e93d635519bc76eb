/*
 * Computes the frequency response of one effect kind on a worker thread, from settings split
 * across two places. Kind, test amplitude and FFT size live in the settings store and reach the
 * model only through stored_changed, while parameter values and choices live in the model itself.
 * Every change goes through settings_moved, which, once start() has run, schedules a run after a
 * wait. A generation number drops every outcome except the newest. A response can be frozen as a
 * reference to compare against.
 */
#include "tonvel_ui/models/wavelab/filter_lab_model.hpp"

#include <utility>

#include "tonvel_ui/core/settings_table.hpp"
#include "tonvel_ui/models/executor.hpp"
#include "tonvel_ui/models/settings_store.hpp"

namespace tonvel_ui::models {

namespace settings = core::settings;

FilterLabModel::FilterLabModel(Services services, QObject* parent)
    : QObject(parent),
      store_(services.settings),
      scheduler_(services.scheduler),
      executor_(services.executor),
      measure_(services.measure ? std::move(services.measure) : Measure(&tonvel_bridge::TonvelLab::effect_response)) {
  read_stored();
  connect(&store_, &SettingsStore::valueChanged, this, &FilterLabModel::stored_changed);
}

FilterLabModel::~FilterLabModel() { inbox_.close(); }

bool FilterLabModel::log_axis() const { return store_.read(settings::kFilterLabLog); }

void FilterLabModel::read_stored() {
  settings_.kind = store_.read(settings::kFilterLabKind).toStdString();
  settings_.amplitude_db = store_.read(settings::kFilterLabAmplitude);
  settings_.fft_size = static_cast<std::int64_t>(store_.read(settings::kFilterLabSize));
}

void FilterLabModel::stored_changed(const QString& key) {
  if (is_setting(key, settings::kFilterLabLog)) {
    emit logAxisChanged();
    return;
  }
  if (!is_setting(key, settings::kFilterLabKind) && !is_setting(key, settings::kFilterLabAmplitude) &&
      !is_setting(key, settings::kFilterLabSize)) {
    return;
  }
  // Kept for comparison after rereading, since read_stored overwrites the kind.
  const std::string kind = settings_.kind;
  read_stored();
  if (settings_.kind != kind) {
    // Another effect's parameters mean nothing to this one.
    settings_.values.clear();
    settings_.choices.clear();
    set_reference(std::nullopt);
  }
  settings_moved();
}

void FilterLabModel::start() {
  if (started_) return;
  started_ = true;
  schedule();
}

void FilterLabModel::settings_moved() {
  emit settingsChanged();
  // Comparing against the key of the last scheduled run stops a change that leaves the inputs as
  // they were from starting another run.
  if (started_ && key() != run_key_) schedule();
}

void FilterLabModel::schedule() {
  run_key_ = key();
  // Bumped here, not in run, so the result of a run already posted is dropped as soon as a newer
  // change is scheduled.
  const std::uint64_t generation = ++generation_;
  // Replacing the handle cancels the wait of the run before.
  wait_ = scheduler_.after(kWait, [this, generation] { run(generation); });
}

void FilterLabModel::run(std::uint64_t generation) {
  wait_.reset();
  auto reply = inbox_.reply<Outcome>([this, generation](Outcome outcome) { land(generation, std::move(outcome)); });
  // Everything the worker needs is captured by value, so the worker never reads the model.
  executor_.post([measure = measure_, kind = settings_.kind, parameters = core::filter_lab_parameters(settings_),
                  size = settings_.fft_size, amplitude = core::filter_lab_amplitude(settings_.amplitude_db),
                  reply = std::move(reply)] {
    reply(measure(kind, parameters, core::kFilterLabRate, size, amplitude));
  });
}

void FilterLabModel::land(std::uint64_t generation, Outcome outcome) {
  // Overtaken by a later change: its outcome is dropped whole.
  if (generation != generation_) return;
  if (outcome) {
    response_ = std::move(*outcome);
    // errorChanged fires only when an error was showing, so a series of successes emits just
    // responseChanged.
    const bool had_error = error_.has_value();
    error_.reset();
    emit responseChanged();
    if (had_error) emit errorChanged();
    return;
  }
  const bool had_response = response_.has_value();
  response_.reset();
  error_ = outcome.error().description();
  if (had_response) emit responseChanged();
  emit errorChanged();
}

void FilterLabModel::set_kind(const std::string& kind) {
  if (kind == settings_.kind) return;
  // The kind goes through the store; the model sees it only when stored_changed reads it back,
  // which also clears the parameters.
  store_.write(settings::kFilterLabKind, QString::fromStdString(kind));
}

void FilterLabModel::set_value(const std::string& name, double value) {
  settings_.values.insert_or_assign(name, value);
  settings_moved();
}

void FilterLabModel::reset_value(const std::string& name) {
  if (settings_.values.erase(name) == 0) return;
  settings_moved();
}

void FilterLabModel::set_choice(const std::string& name, const std::string& choice) {
  settings_.choices.insert_or_assign(name, choice);
  settings_moved();
}

void FilterLabModel::apply_preset(const core::LabPreset& preset) {
  settings_.values = preset.values;
  settings_.choices = preset.choices;
  settings_moved();
}

void FilterLabModel::use_defaults() {
  settings_.values.clear();
  settings_.choices.clear();
  settings_moved();
}

void FilterLabModel::set_amplitude_db(double db) { store_.write(settings::kFilterLabAmplitude, db); }

void FilterLabModel::set_fft_size(std::int64_t size) {
  // The store holds the size as a double; read_stored casts it back to an integer.
  store_.write(settings::kFilterLabSize, static_cast<double>(size));
}

void FilterLabModel::set_log_axis(bool on) { store_.write(settings::kFilterLabLog, on); }

void FilterLabModel::toggle_reference() {
  if (reference_) {
    set_reference(std::nullopt);
  } else if (response_) {
    set_reference(response_);
  }
}

void FilterLabModel::set_reference(std::optional<tonvel_bridge::EffectResponse> reference) {
  // Clearing an absent reference emits nothing.
  if (!reference && !reference_) return;
  reference_ = std::move(reference);
  emit referenceChanged();
}

}  // namespace tonvel_ui::models
