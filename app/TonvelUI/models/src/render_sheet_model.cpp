#include "tonvel_ui/models/render_sheet_model.hpp"

#include <algorithm>
#include <array>

#include "tonvel_ui/core/file_names.hpp"
#include "tonvel_ui/models/compile_cycle.hpp"
#include "tonvel_ui/models/document_model.hpp"
#include "tonvel_ui/models/preview_export.hpp"

namespace tonvel_ui::models {
namespace {

bool one_of(const std::string& value, std::initializer_list<const char*> allowed) {
  return std::any_of(allowed.begin(), allowed.end(), [&](const char* a) { return value == a; });
}

std::optional<std::string> stored_text(const SettingsStore& store, const char* key) {
  auto value = store.value(QString::fromLatin1(key));
  if (!value || !value->canConvert<QString>()) return std::nullopt;
  return value->toString().toStdString();
}

}  // namespace

RunState DocumentRenderPort::run_state() const { return model_.compile_cycle().run_state(); }

std::optional<std::int64_t> DocumentRenderPort::project_rate() const {
  const auto& timeline = model_.compile_cycle().timeline();
  if (!timeline) return std::nullopt;
  return timeline->master.sample_rate;
}

void DocumentRenderPort::render(tonvel_bridge::RenderOptions options,
                                std::shared_ptr<tonvel_bridge::RenderCancellation> cancellation,
                                std::function<void(Answer)> done) {
  model_.preview_export().render(std::move(options), std::move(cancellation), std::move(done));
}

RenderSheetModel::RenderSheetModel(SettingsStore& settings, RenderPort& port, std::string suggested_name,
                                   QObject* parent)
    : QObject(parent), store_(settings), port_(port), suggested_name_(std::move(suggested_name)) {
  // Stored values are taken as they are when they are among the choices;
  // anything else falls back to the default.
  if (auto format = stored_text(store_, kFormatKey); format && one_of(*format, {"wav", "aiff", "flac"})) {
    settings_.format = *format;
  }
  if (auto depth = store_.number(kDepthKey); depth && (*depth == 16 || *depth == 24 || *depth == 32)) {
    settings_.depth = static_cast<std::int64_t>(*depth);
  }
  settings_.floating_point = store_.boolean(kFloatKey).value_or(false);
  constexpr std::array<std::int64_t, 7> kRates{0, 44100, 48000, 88200, 96000, 176400, 192000};
  if (auto rate = store_.number(kRateKey);
      rate && std::find(kRates.begin(), kRates.end(), static_cast<std::int64_t>(*rate)) != kRates.end() &&
      *rate == static_cast<double>(static_cast<std::int64_t>(*rate))) {
    settings_.rate = static_cast<std::int64_t>(*rate);
  }
  settings_.tail = store_.boolean(kTailKey).value_or(true);
  settings_.dither = store_.boolean(kDitherKey).value_or(true);
  if (auto mode = stored_text(store_, kNormalizeKey); mode && one_of(*mode, {"none", "peak", "lufs"})) {
    settings_.normalize = *mode;
  }
  settings_.stems = store_.boolean(kStemsKey).value_or(false);
  target_ = core::render_target_for(settings_.normalize);
}

RenderSheetModel::~RenderSheetModel() {
  if (cancellation_ && is_rendering()) cancellation_->cancel();
}

void RenderSheetModel::store() {
  store_.set_value(kFormatKey, QString::fromStdString(settings_.format));
  store_.set_value(kDepthKey, static_cast<qlonglong>(settings_.depth));
  store_.set_value(kFloatKey, settings_.floating_point);
  store_.set_value(kRateKey, static_cast<qlonglong>(settings_.rate));
  store_.set_value(kTailKey, settings_.tail);
  store_.set_value(kDitherKey, settings_.dither);
  store_.set_value(kNormalizeKey, QString::fromStdString(settings_.normalize));
  store_.set_value(kStemsKey, settings_.stems);
  emit changed();
}

void RenderSheetModel::choose_format(const std::string& format) {
  core::format_chosen(settings_, format);
  store();
}

void RenderSheetModel::choose_depth(const std::string& value) {
  core::choose_render_depth(settings_, value);
  store();
}

void RenderSheetModel::choose_rate(std::int64_t rate) {
  settings_.rate = rate;
  store();
}

void RenderSheetModel::set_tail(bool on) {
  settings_.tail = on;
  store();
}

void RenderSheetModel::set_dither(bool on) {
  settings_.dither = on;
  store();
}

void RenderSheetModel::choose_normalize(const std::string& mode) {
  settings_.normalize = mode;
  target_ = core::render_target_for(mode);
  store();
}

void RenderSheetModel::set_target(double target) {
  target_ = target;
  emit changed();
}

void RenderSheetModel::set_stems(bool on) {
  settings_.stems = on;
  store();
}

std::string RenderSheetModel::suggested_file_name() const {
  // A composition without a title still gets a visible name.
  return core::suggested_file_name(suggested_name_.empty() ? "Untitled" : suggested_name_, settings_.format);
}

void RenderSheetModel::start(const std::filesystem::path& path) {
  if (is_rendering()) return;
  cancellation_ = std::make_shared<tonvel_bridge::RenderCancellation>();
  result_.reset();
  failure_.reset();
  std::weak_ptr<bool> alive = alive_;
  port_.render(core::render_options(settings_, target_, path.string()), cancellation_,
               [this, alive](RenderPort::Answer answer) {
                 if (alive.expired()) return;
                 if (answer && (answer->ok || answer->cancelled)) {
                   result_ = std::move(*answer);
                 } else if (answer) {
                   failure_ = answer->error.value_or("The render failed.");
                 } else {
                   const std::string& text = answer.error().description();
                   failure_ = text.empty() ? std::string("The render failed.") : text;
                 }
                 emit changed();
               });
  // The port is rendering now (or has answered already).
  emit changed();
}

void RenderSheetModel::cancel() {
  if (cancellation_) cancellation_->cancel();
}

std::optional<std::filesystem::path> RenderSheetModel::result_folder() const {
  if (!result_ || result_->files.empty()) return std::nullopt;
  return std::filesystem::path(result_->files.front().path).parent_path();
}

void RenderSheetModel::port_changed() { emit changed(); }

}  // namespace tonvel_ui::models
