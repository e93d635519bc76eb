/*
 * Backs the render sheet. A port adapter passes run state, project rate and renders through to the
 * document model, and a sheet model holds the render settings and one render at a time. Each
 * choice edits the settings, writes every row to the settings store and emits `changed`. `start`
 * builds options from the settings, the loudness target and the chosen path, then sends them to
 * the port. The answer fills either `result_` or `failure_`. A weak pointer taken from `alive_`
 * keeps a late answer from touching a model that has been destroyed.
 */
#include "tonvel_ui/models/render_sheet_model.hpp"

#include "tonvel_ui/core/file_names.hpp"
#include "tonvel_ui/models/compile_cycle.hpp"
#include "tonvel_ui/models/document_model.hpp"
#include "tonvel_ui/models/preview_export.hpp"

namespace tonvel_ui::models {

RunState DocumentRenderPort::run_state() const { return model_.compile_cycle().run_state(); }

std::optional<std::int64_t> DocumentRenderPort::project_rate() const {
  const auto& timeline = model_.compile_cycle().timeline();
  // With no compiled timeline there is no project rate. Otherwise it is the master's sample rate.
  if (!timeline) return std::nullopt;
  return timeline->master.sample_rate;
}

void DocumentRenderPort::render(tonvel_bridge::RenderOptions options,
                                std::shared_ptr<tonvel_bridge::RenderCancellation> cancellation,
                                std::function<void(Answer)> done) {
  // The preview export compiles first when the program is stale and refuses when that compile
  // fails.
  model_.preview_export().render(std::move(options), std::move(cancellation), std::move(done));
}

RenderSheetModel::RenderSheetModel(SettingsStore& settings, RenderPort& port, std::string suggested_name,
                                   QObject* parent)
    : QObject(parent), store_(settings), port_(port), suggested_name_(std::move(suggested_name)) {
  // Stored values are taken as they are when they are among the choices;
  // anything else reads as the default.
  namespace rows = core::settings;
  settings_.format = store_.read(rows::kRenderFormat).toStdString();
  settings_.depth = static_cast<std::int64_t>(store_.read(rows::kRenderDepth));
  settings_.floating_point = store_.read(rows::kRenderFloat);
  settings_.rate = static_cast<std::int64_t>(store_.read(rows::kRenderRate));
  settings_.tail = store_.read(rows::kRenderTail);
  settings_.dither = store_.read(rows::kRenderDither);
  settings_.normalize = store_.read(rows::kRenderNormalize).toStdString();
  settings_.stems = store_.read(rows::kRenderStems);
  // The target is not stored. It is always derived from the stored normalize mode, so a value from
  // `set_target` is lost when the sheet is made again.
  target_ = core::render_target_for(settings_.normalize);
}

RenderSheetModel::~RenderSheetModel() {
  // Only a render still running is stopped. Its answer is then ignored, since `alive_` goes with
  // this model.
  if (cancellation_ && is_rendering()) cancellation_->cancel();
}

void RenderSheetModel::store() {
  namespace rows = core::settings;
  // Every row is rewritten, not only the changed one. `changed` is emitted once, after all the
  // writes.
  store_.write(rows::kRenderFormat, QString::fromStdString(settings_.format));
  store_.write(rows::kRenderDepth, static_cast<double>(settings_.depth));
  store_.write(rows::kRenderFloat, settings_.floating_point);
  store_.write(rows::kRenderRate, static_cast<double>(settings_.rate));
  store_.write(rows::kRenderTail, settings_.tail);
  store_.write(rows::kRenderDither, settings_.dither);
  store_.write(rows::kRenderNormalize, QString::fromStdString(settings_.normalize));
  store_.write(rows::kRenderStems, settings_.stems);
  emit changed();
}

void RenderSheetModel::choose_format(const std::string& format) {
  // The format rule gets the whole settings struct, so it may adjust more than the format.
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
  // A new mode resets the target to that mode's default, discarding any value from `set_target`.
  target_ = core::render_target_for(mode);
  store();
}

void RenderSheetModel::set_target(double target) {
  // Changes only the shown target; nothing is written to the store.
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
  // A second start while rendering is ignored.
  if (is_rendering()) return;
  cancellation_ = std::make_shared<tonvel_bridge::RenderCancellation>();
  // Cleared so that an earlier outcome does not show during the new render.
  result_.reset();
  failure_.reset();
  std::weak_ptr<bool> alive = alive_;
  port_.render(core::render_options(settings_, target_, path.string()), cancellation_,
               [this, alive](RenderPort::Answer answer) {
                 if (alive.expired()) return;
                 // A cancelled render is kept as a result, not shown as a failure.
                 if (answer && (answer->ok || answer->cancelled)) {
                   result_ = std::move(*answer);
                 } else if (answer) {
                   // An answer without error text gets the generic message.
                   failure_ = answer->error.value_or("The render failed.");
                 } else {
                   // A transport error with an empty description falls back to the same generic
                   // message.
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
  // No result, or a result that wrote no files, gives no folder. Otherwise it is the first file's
  // parent folder.
  if (!result_ || result_->files.empty()) return std::nullopt;
  return std::filesystem::path(result_->files.front().path).parent_path();
}

// Lets views re-read what the port reports, such as its run state and project rate.
void RenderSheetModel::port_changed() { emit changed(); }

}  // namespace tonvel_ui::models
