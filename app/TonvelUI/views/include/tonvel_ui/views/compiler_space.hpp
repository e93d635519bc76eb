#pragma once
// The compiler workspace of a window: a top bar with the page picker (one
// choice for every window), the outcome of the last export and the "Export
// JSON…" button, above the page: the pipeline, the syntax tree, the program
// and the mixing graph as trees, the graph as a diagram, or the tempo map.
// It owns the window's CompilerInspector, which fetches the artefacts when
// the workspace opens and after every good compile; everything goes when
// the window shows another workspace.

#include <QWidget>
#include <array>
#include <filesystem>
#include <functional>
#include <optional>

#include "tonvel_ui/core/compiler_artefact.hpp"

class QButtonGroup;
class QToolButton;
class QVBoxLayout;

namespace tonvel_ui::models {
class CompilerInspector;
class DocumentModel;
class SharedSetting;
}  // namespace tonvel_ui::models

namespace tonvel_ui::views {

class GraphDiagram;
class JSONTreeView;
class TempoMapView;
class TokenLabel;

class CompilerSpace final : public QWidget {
  Q_OBJECT

 public:
  // The file an export goes to, chosen by the user from a suggested name
  // (the window's save panel); none when they cancel. Without one, Export
  // asks nobody and writes nothing.
  using SaveDialog = std::function<std::optional<std::filesystem::path>(QWidget* parent, const QString& suggested)>;

  CompilerSpace(models::DocumentModel& model, models::SharedSetting& page, SaveDialog save = {},
                QWidget* parent = nullptr);
  ~CompilerSpace() override;

  models::CompilerInspector& inspector() const { return *inspector_; }
  // The page shown: the stored choice, or the pipeline for a value that
  // names no page.
  core::CompilerArtefact page() const;
  QWidget* content() const { return content_; }
  QToolButton* export_button() const { return export_; }
  QWidget* picker() const { return picker_; }
  QString message_text() const;

  // What the "Export JSON…" button does.
  void export_current();

 protected:
  void paintEvent(QPaintEvent* event) override;

 private:
  void show_page();
  void artefacts_changed();
  void sync_bar();
  QWidget* page_widget();

  models::DocumentModel& model_;
  models::SharedSetting& page_;
  SaveDialog save_;
  models::CompilerInspector* inspector_;

  QWidget* bar_;
  QWidget* picker_;
  QButtonGroup* segments_;
  TokenLabel* message_;
  QToolButton* export_;
  QVBoxLayout* body_;
  QWidget* content_ = nullptr;
  // The page the content was built for (the shown one, resolved).
  std::optional<core::CompilerArtefact> built_;
};

}  // namespace tonvel_ui::views
