#pragma once
// The Score workspace of a document window: a bar (summary, notation
// warnings, the limits of the transcription, the last export's outcome,
// paper, zoom and the Export menu) over the engraved pages, or an empty
// state that says why there is no score.

#include <QWidget>
#include <filesystem>
#include <functional>
#include <optional>

class QComboBox;
class QLabel;
class QSlider;
class QStackedLayout;
class QToolButton;

namespace tonvel_ui::models {
class DocumentModel;
class ScoreWorkspace;
class SettingsStore;
}  // namespace tonvel_ui::models

namespace tonvel_ui::views {

class ScorePages;
class TokenLabel;

class ScoreSpace : public QWidget {
  Q_OBJECT

 public:
  // Asks where to save (the window's save panel): a dialog's title, the
  // proposed file name and the file type's filter; none when cancelled.
  // Without one, the exports ask nobody and write nothing.
  using SaveDialog = std::function<std::optional<std::filesystem::path>(QWidget* parent, const QString& title,
                                                                        const QString& proposed, const QString& filter)>;

  ScoreSpace(models::DocumentModel& model, models::SettingsStore& settings, SaveDialog save = {},
             QWidget* parent = nullptr);
  ~ScoreSpace() override;

  models::ScoreWorkspace& workspace() { return *workspace_; }
  // The pages, while a score with parts is shown.
  ScorePages* pages() const { return pages_; }

  // The export menu's actions, in order: PDF, MusicXML, MIDI.
  void export_pdf();
  void export_file(const QString& format, const QString& extension, const QString& filter);

 protected:
  void changeEvent(QEvent* event) override;

 private:
  void build_bar(QWidget* bar);
  // The bar's symbols in the appearance's colours.
  void apply_icons();
  void show_content();
  void sync_bar();
  void show_popover(QWidget* anchor, QWidget* content);

  models::DocumentModel& model_;
  std::unique_ptr<models::ScoreWorkspace> workspace_;
  SaveDialog save_;
  TokenLabel* summary_ = nullptr;
  QToolButton* warnings_ = nullptr;
  QToolButton* limits_ = nullptr;
  TokenLabel* message_ = nullptr;
  QComboBox* paper_ = nullptr;
  QSlider* zoom_ = nullptr;
  TokenLabel* zoom_readout_ = nullptr;
  QToolButton* export_ = nullptr;
  QWidget* content_ = nullptr;
  QStackedLayout* stack_ = nullptr;
  ScorePages* pages_ = nullptr;
};

}  // namespace tonvel_ui::views
