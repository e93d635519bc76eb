#pragma once
// A window's document as the assistant's workspace, over the three parts it
// uses: the project's sources (instrument files are not sources) and the
// manifest's main path, the preview and its stems measured around a time,
// and the sources' undoable replacement. It is a part of the document
// model, so it goes with the window, and the agent then finds the document
// closed.

#include "tonvel_ui/models/assistant/assistant_workspace.hpp"

namespace tonvel_ui::models {

class DocumentProject;
class PreviewExport;
class SourceEdits;

class DocumentWorkspace final : public AssistantWorkspace {
  Q_OBJECT

 public:
  // Over parts that outlive it.
  DocumentWorkspace(const DocumentProject& project, SourceEdits& sources, const PreviewExport& preview,
                    QObject* parent = nullptr);

  core::SourceMap assistant_sources() const override;
  std::string assistant_main_path() const override;
  std::optional<std::string> assistant_spectrum(const std::optional<std::string>& track,
                                                double at_seconds) const override;
  void assistant_apply(const std::string& path, const std::string& text, const std::string& summary) override;

 private:
  const DocumentProject& project_;
  SourceEdits& sources_;
  const PreviewExport& preview_;
};

}  // namespace tonvel_ui::models
