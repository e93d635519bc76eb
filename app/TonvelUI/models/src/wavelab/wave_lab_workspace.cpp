/*
 * Builds the wave lab's signal and refresh driver for one visit, and ties the chosen tool, refresh
 * rate and source to stored settings. Tool and rate are read from settings at construction. After
 * that they change only when the store reports their key: `choose_tool` and `set_rate` just write
 * settings, and `stored_changed` updates state and emits. The source goes both ways: each change
 * of the signal's source is stored, and the stored text is applied when the lab is shown or a new
 * preview revision arrives. `WaveLabVisit` creates one workspace lazily and, on reset, cuts it off
 * from settings and preview before deferring its deletion.
 */
#include "tonvel_ui/models/wavelab/wave_lab_workspace.hpp"

#include <algorithm>
#include <cmath>

#include "tonvel_ui/core/wavelab/lab_source.hpp"
#include "tonvel_ui/models/compile_cycle.hpp"
#include "tonvel_ui/models/document_model.hpp"
#include "tonvel_ui/models/preview_export.hpp"
#include "tonvel_ui/models/settings_store.hpp"
#include "tonvel_ui/models/wavelab/lab_refresh.hpp"
#include "tonvel_ui/models/wavelab/lab_signal.hpp"

namespace tonvel_ui::models {

namespace {

namespace ts = core::settings;

core::WaveLabTool stored_tool(const SettingsStore& settings) {
  return core::wave_lab_tool_from_raw(settings.read(ts::kWaveLabTool).toStdString());
}

std::int64_t stored_rate(const SettingsStore& settings) {
  // The rate is stored as a number and cast to whole frames per second.
  return static_cast<std::int64_t>(settings.read(ts::kWaveLabRate));
}

}  // namespace

WaveLabWorkspace::WaveLabWorkspace(DocumentModel& model, SettingsStore& settings, bool reduce_motion, QObject* parent)
    : QObject(parent),
      model_(model),
      settings_(settings),
      reduce_motion_(reduce_motion),
      signal_(new LabSignal(model, this)),
      tool_(stored_tool(settings)),
      rate_(stored_rate(settings)) {
  // Created in the body because `refresh_period` reads `rate_` and `reduce_motion_`, which are
  // initialised by now.
  refresh_ = new LabRefresh(model.scheduler(), *signal_, refresh_period(), this);
  connect(&settings_, &SettingsStore::valueChanged, this, &WaveLabWorkspace::stored_changed);
  // Whoever changed the source (the menu, an import, a fallback), its text
  // is stored.
  connect(signal_, &LabSignal::sourceChanged, this, [this] {
    settings_.write(ts::kWaveLabSource, QString::fromStdString(core::source_raw(signal_->source())));
  });
  // A new preview revision may bring the timeline or stems a stored source needs, so the stored
  // text is tried again.
  connect(&model_.preview_export(), &PreviewExport::previewRevisionChanged, this, &WaveLabWorkspace::apply_source_raw);
}

WaveLabWorkspace::~WaveLabWorkspace() = default;

core::WaveLabTool WaveLabWorkspace::tool() const { return tool_; }

void WaveLabWorkspace::choose_tool(std::optional<core::WaveLabTool> tool) {
  // No tool means spectrum. Only the raw text is written; `tool_` follows when the store reports
  // the key to `stored_changed`.
  const core::WaveLabToolRow& row = core::wave_lab_tool_row(tool.value_or(core::WaveLabTool::spectrum));
  settings_.write(ts::kWaveLabTool, QString::fromUtf8(row.raw.data(), static_cast<qsizetype>(row.raw.size())));
}

std::int64_t WaveLabWorkspace::rate() const { return rate_; }

void WaveLabWorkspace::set_rate(std::int64_t fps) { settings_.write(ts::kWaveLabRate, static_cast<double>(fps)); }

// The period follows from the frame rate and the reduce-motion flag.
double WaveLabWorkspace::refresh_period() const { return core::wave_lab_refresh_period(rate_, reduce_motion_); }

void WaveLabWorkspace::shown() { apply_source_raw(); }

void WaveLabWorkspace::apply_source_raw() {
  // Gathers what `source_to_apply` weighs: the compiled timeline if there is one, a stem lookup
  // and whether a file is held. The source is set only when a result comes back. The stem lookup
  // captures `stems` by reference and is used only within this call.
  const auto& timeline = model_.compile_cycle().timeline();
  const PreviewExport::Stems& stems = model_.preview_export().stems();
  core::SourceChoices choices;
  choices.timeline = timeline ? &*timeline : nullptr;
  choices.has_stem = [&stems](const std::string& name) { return stems.contains(name); };
  choices.file_held = signal_->file() != nullptr;
  const std::string text = settings_.read(ts::kWaveLabSource).toStdString();
  if (auto source = core::source_to_apply(text, signal_->source(), choices)) signal_->set_source(std::move(*source));
}

void WaveLabWorkspace::stored_changed(const QString& key) {
  if (is_setting(key, ts::kWaveLabTool)) {
    const core::WaveLabTool now = stored_tool(settings_);
    // A stored value equal to the current one emits nothing.
    if (now == tool_) return;
    tool_ = now;
    emit toolChanged();
  } else if (is_setting(key, ts::kWaveLabRate)) {
    const std::int64_t now = stored_rate(settings_);
    if (now == rate_) return;
    rate_ = now;
    // The refresh driver is retimed before views hear of the new rate.
    refresh_->set_period(refresh_period());
    emit rateChanged();
  }
}

WaveLabVisit::WaveLabVisit(DocumentModel& model, SettingsStore& settings, QObject* parent)
    : QObject(parent), model_(model), settings_(settings) {}

// A workspace still here is a child: it goes with the visit's holder.
WaveLabVisit::~WaveLabVisit() = default;

WaveLabWorkspace* WaveLabVisit::workspace() const { return workspace_.data(); }

WaveLabWorkspace& WaveLabVisit::start(bool reduce_motion) {
  // At most one workspace per visit; later calls return it and ignore `reduce_motion`.
  if (!workspace_) workspace_ = new WaveLabWorkspace(model_, settings_, reduce_motion, this);
  return *workspace_;
}

void WaveLabVisit::reset() {
  WaveLabWorkspace* ended = workspace_.data();
  if (!ended) return;
  // Cleared first, so `workspace()` returns null at once even though the object lives until
  // `deleteLater` runs.
  workspace_.clear();
  // Nothing that still arrives (a stored value, a new preview, a decoded
  // import) reaches the ended workspace or, through it, the settings.
  disconnect(&settings_, nullptr, ended, nullptr);
  disconnect(&model_.preview_export(), nullptr, ended, nullptr);
  // Blocking the signal stops `sourceChanged` from reaching the constructor's lambda, which would
  // otherwise write the source to settings.
  ended->signal().blockSignals(true);
  // The views over the workspace may be on their way out still (a view
  // goes after the next visit's is made): the workspace goes after them.
  ended->deleteLater();
}

}  // namespace tonvel_ui::models

#include "tonvel_ui/models/wavelab/moc_wave_lab_workspace.cpp"
