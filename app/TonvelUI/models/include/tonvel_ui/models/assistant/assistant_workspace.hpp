#pragma once
// The open document as the assistant agent sees and changes it: its
// sources, its main source, a measurement of its preview audio, and one
// undoable replacement of a source's text. The agent holds it weakly (a
// QPointer): once the document is gone, every tool answers that it is
// closed. Main thread only.

#include <QObject>
#include <optional>
#include <string>

#include "tonvel_ui/core/assistant/tool_results.hpp"

namespace tonvel_ui::models {

class AssistantWorkspace : public QObject {
  Q_OBJECT

 public:
  using QObject::QObject;

  // Every source of the open project by its project-relative path, unsaved
  // edits included.
  virtual core::SourceMap assistant_sources() const = 0;
  // The path of the main source.
  virtual std::string assistant_main_path() const = 0;
  // The JSON text of a measurement of the rendered audio of a track (none:
  // the master) around a time; none when there is nothing to measure.
  virtual std::optional<std::string> assistant_spectrum(const std::optional<std::string>& track,
                                                        double at_seconds) const = 0;
  // Replaces the text of the source at `path` as one undoable edit named
  // "Assistant: " and the summary. Nothing happens when there is no such
  // source or the text is the same.
  virtual void assistant_apply(const std::string& path, const std::string& text, const std::string& summary) = 0;

 signals:
  // The sources may have changed (an edit, an undo, a redo).
  void sourcesChanged();
};

}  // namespace tonvel_ui::models
