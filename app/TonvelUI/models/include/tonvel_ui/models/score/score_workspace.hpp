#pragma once
// The state of a window's score workspace while it is shown: the score of
// the last compile that produced a timeline, laid out for the chosen paper,
// or why it could not be loaded; the selected note; the paper and zoom
// settings; and the outcome of the last export (PDF drawn here, MusicXML
// and MIDI written by the engine).
//
// A load is started whenever the compiled revision changes (and when the
// workspace is made), and applies only while its revision is still the one
// asked for last: an older answer that comes back late is dropped whole.

#include <QObject>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "tonvel_ui/core/score/score_layout.hpp"

namespace tonvel_ui::models {

class DocumentModel;
class SettingsStore;

class ScoreWorkspace final : public QObject {
  Q_OBJECT

 public:
  // No compiled revision is ever this: nothing is loaded yet.
  static constexpr std::int64_t kNothingLoaded = -2;

  // The PDF bytes of a laid-out score; empty when they could not be made.
  using PdfMaker = std::function<std::string(const core::score::ScoreDocument&, const core::score::ScoreLayout&)>;

  // Loads at once when the model has a timeline.
  ScoreWorkspace(DocumentModel& model, SettingsStore& settings, PdfMaker pdf, QObject* parent = nullptr);

  const std::shared_ptr<const core::score::ScoreDocument>& score() const { return score_; }
  const std::shared_ptr<const core::score::ScoreLayout>& layout() const { return layout_; }
  const std::optional<std::string>& failure() const { return failure_; }
  std::int64_t loaded_revision() const { return loaded_revision_; }
  const std::optional<std::uint64_t>& selected() const { return selected_; }
  void set_selected(std::optional<std::uint64_t> note);
  const std::optional<std::string>& export_message() const { return export_message_; }

  // The stored paper name ("US Letter" when none; empty, so that the picker
  // marks nothing, for a name that is not a paper), and the paper it names
  // (US Letter for any other name).
  std::string paper_name() const;
  core::score::ScorePaper paper() const { return core::score::ScorePaper::named(paper_name()); }
  // The person chose a paper: stored, and a loaded score is laid out again.
  void choose_paper(const std::string& name);
  // The stored zoom within its setting's range, 0.25 to 8 (1.25 when none).
  double zoom() const;
  void set_zoom(double zoom);

  // Loads the score of the compiled revision unless it is loaded already or
  // nothing has compiled yet.
  void reload();

  // The names the save dialogs propose: the score's title for the PDF, the
  // document's title for MusicXML and MIDI.
  std::string pdf_file_name() const;
  std::string export_file_name(const std::string& extension) const;
  // Draws the PDF and writes it whole, or says why not.
  void export_pdf(const std::filesystem::path& destination);
  // Has the engine write "musicxml" or "midi"; the message follows when it
  // is done (dropped if the workspace is gone by then).
  void export_file(const std::string& format, const std::filesystem::path& destination);

 signals:
  void scoreChanged();
  void layoutChanged();
  void failureChanged();
  void selectedChanged();
  void exportMessageChanged();
  void paperChanged();
  void zoomChanged();

 private:
  void lay_out();
  void set_export_message(std::string message);

  DocumentModel& model_;
  SettingsStore& settings_;
  PdfMaker pdf_;
  std::shared_ptr<const core::score::ScoreDocument> score_;
  std::shared_ptr<const core::score::ScoreLayout> layout_;
  std::optional<std::string> failure_;
  std::int64_t loaded_revision_ = kNothingLoaded;
  // The revision of the load asked for last, while it is out.
  std::optional<std::int64_t> loading_;
  std::optional<std::uint64_t> selected_;
  std::optional<std::string> export_message_;
};

}  // namespace tonvel_ui::models
