#include "tonvel_ui/models/score/score_workspace.hpp"

#include <QPointer>

#include "assign.hpp"
#include "tonvel_base/atomic_file.hpp"
#include "tonvel_ui/core/file_names.hpp"
#include "tonvel_ui/core/score/score_workspace_texts.hpp"
#include "tonvel_ui/models/compile_cycle.hpp"
#include "tonvel_ui/models/document_model.hpp"
#include "tonvel_ui/models/preview_export.hpp"
#include "tonvel_ui/models/settings_store.hpp"

namespace tonvel_ui::models {

namespace score = core::score;

ScoreWorkspace::ScoreWorkspace(DocumentModel& model, SettingsStore& settings, PdfMaker pdf, QObject* parent)
    : QObject(parent), model_(model), settings_(settings), pdf_(std::move(pdf)) {
  connect(&model_.compile_cycle(), &CompileCycle::compiledRevisionChanged, this, &ScoreWorkspace::reload);
  reload();
}

void ScoreWorkspace::set_selected(std::optional<std::uint64_t> note) {
  detail::assign(this, selected_, note, &ScoreWorkspace::selectedChanged);
}

std::string ScoreWorkspace::paper_name() const {
  // A stored name of no paper is none, and lays out on the default paper.
  return settings_.picked(core::settings::kScorePaper).value_or(QString()).toStdString();
}

void ScoreWorkspace::choose_paper(const std::string& name) {
  if (name == paper_name()) return;
  settings_.write(core::settings::kScorePaper, QString::fromStdString(name));
  emit paperChanged();
  // Score, selection and zoom stay; only the layout follows the paper.
  if (score_) lay_out();
}

double ScoreWorkspace::zoom() const { return settings_.read(core::settings::kScoreZoom); }

void ScoreWorkspace::set_zoom(double zoom) {
  if (zoom == this->zoom()) return;
  settings_.write(core::settings::kScoreZoom, zoom);
  emit zoomChanged();
}

void ScoreWorkspace::reload() {
  const CompileCycle& cycle = model_.compile_cycle();
  if (!cycle.timeline()) return;
  const std::int64_t revision = cycle.compiled_revision();
  if (revision == loaded_revision_ || loading_ == revision) return;
  loading_ = revision;
  QPointer<ScoreWorkspace> self(this);
  model_.compile_cycle().load_score([self, revision](CompileCycle::ScoreAnswer answer) {
    // Only the load asked for last applies; an older one is dropped whole.
    if (!self || self->loading_ != revision) return;
    self->loading_.reset();
    if (!answer) {
      // The revision stays unloaded: the next showing or compile retries.
      if (self->score_) {
        self->score_.reset();
        emit self->scoreChanged();
      }
      if (self->layout_) {
        self->layout_.reset();
        emit self->layoutChanged();
      }
      detail::assign(self.data(), self->failure_, std::optional(answer.error().description()),
                     &ScoreWorkspace::failureChanged);
      return;
    }
    self->score_ = std::make_shared<const score::ScoreDocument>(std::move(*answer));
    detail::assign(self.data(), self->failure_, std::optional<std::string>(), &ScoreWorkspace::failureChanged);
    self->loaded_revision_ = revision;
    emit self->scoreChanged();
    self->lay_out();
  });
}

void ScoreWorkspace::lay_out() {
  layout_ = std::make_shared<const score::ScoreLayout>(score::ScoreLayout::make(*score_, paper(), score::ScoreStyle{}));
  emit layoutChanged();
}

void ScoreWorkspace::set_export_message(std::string message) {
  detail::assign(this, export_message_, std::optional(std::move(message)), &ScoreWorkspace::exportMessageChanged);
}

namespace {

// An untitled piece proposes "Untitled" rather than a hidden file.
std::string proposed_file_name(const std::string& title, std::string_view extension) {
  return core::suggested_file_name(title.empty() ? std::string_view("Untitled") : std::string_view(title), extension);
}

}  // namespace

std::string ScoreWorkspace::pdf_file_name() const {
  return proposed_file_name(score_ ? score_->title : std::string(), "pdf");
}

std::string ScoreWorkspace::export_file_name(const std::string& extension) const {
  return proposed_file_name(model_.compile_cycle().title(), extension);
}

void ScoreWorkspace::export_pdf(const std::filesystem::path& destination) {
  if (!score_ || !layout_) return;
  const std::string bytes = pdf_ ? pdf_(*score_, *layout_) : std::string();
  // No PDF is no file: an empty one must not be written and called done.
  if (bytes.empty()) return set_export_message("The PDF could not be made.");
  auto written = tonvel_base::write_atomic(destination, bytes, true);
  if (!written) {
    const std::string reason =
        written.error().reason.empty() ? std::string("the path names no file") : written.error().reason;
    return set_export_message("The PDF could not be written to " + destination.filename().string() + ": " + reason + ".");
  }
  set_export_message(score::pdf_written_text(layout_->pages.size()));
}

void ScoreWorkspace::export_file(const std::string& format, const std::filesystem::path& destination) {
  QPointer<ScoreWorkspace> self(this);
  const std::string file_name = destination.filename().string();
  model_.preview_export().export_file(format, destination, [self, file_name](PreviewExport::ExportAnswer answer) {
    if (!self) return;
    if (!answer) return self->set_export_message(answer.error().description());
    self->set_export_message(score::exported_text(file_name, answer->warnings));
  });
}

}  // namespace tonvel_ui::models

// Compiled here, not in the target's shared moc unit, so that a change to
// this header rebuilds only what includes it.
#include "tonvel_ui/models/score/moc_score_workspace.cpp"
